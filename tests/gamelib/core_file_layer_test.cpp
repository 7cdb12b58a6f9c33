/*
 * Tests the file layer on real files in a temporary folder, the name functions on fixed strings,
 * and the directory scans that combine a folder with a pattern. Handles are non-negative; a
 * failing call returns either a negated error code or -1 with the code left for GetLastGLError,
 * which has to be read before another call replaces it. The current folder, the program folder and
 * the separator _pSlash are shared by the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/core/crc32.h"
#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "platform/path_translation.h"
#include "support/named_pipe.h"
#include "support/temp_folder.h"

namespace {

class CoreFileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    // Logging is off because many of these tests provoke failures on purpose.
    GLErrLogLevel = 0;
  }
  std::string Path(const std::string& name) const { return folder_ / name; }

  TempFolder folder_;
};

TEST_F(CoreFileLayer, CreateWriteSeekReadRoundTrip) {
  const std::string name = Path("data.bin");
  const int32_t fd = PCreate(name.c_str(), 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(PWrite(fd, "abcdefgh", 8), 8);
  EXPECT_EQ(PSize(fd), 8);
  // The three origins are traced on 8 bytes: 2 from the start, 2 + 3 = 5 from the current
  // position, 8 - 2 = 6 from the end. From 6, a request for 8 bytes gets the 2 that remain; a
  // short count is no error.
  EXPECT_EQ(PLSeek(fd, 2, P_SEEK_SET), 2);
  EXPECT_EQ(PLSeek(fd, 3, P_SEEK_CUR), 5);
  EXPECT_EQ(PLSeek(fd, -2, P_SEEK_END), 6);
  char buf[8] = {};
  EXPECT_EQ(PRead(fd, buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "gh");
  EXPECT_EQ(PRead(fd, buf, 8), 0);  // end of file
  EXPECT_EQ(PClose(fd), 0);

  // PCreate empties an existing file.
  const int32_t again = PCreate(name.c_str(), 0);
  ASSERT_GE(again, 0);
  EXPECT_EQ(PSize(again), 0);
  PClose(again);
}

TEST_F(CoreFileLayer, FailuresReturnTheNegatedSystemCode) {
  // Two conventions meet here. PRead, PWrite, PClose, PDelete, PMakeDir and PRename return the
  // negated code itself, while PLSeek, POpen and PSize return a plain -1.
  const std::string name = Path("f.bin");
  WriteWholeFile(name, "1234");
  const int32_t fd = POpen(name.c_str(), P_OPEN_READ);
  ASSERT_GE(fd, 0);
  char buf[4];
  EXPECT_EQ(PRead(fd, buf, -1), -87);
  EXPECT_EQ(PLSeek(fd, -10, P_SEEK_SET), -1);
  EXPECT_EQ(GetLastGLError(), 0xC0000000u | 131);
  EXPECT_EQ(PWrite(fd, "x", 1), -5);  // opened for reading only
  ASSERT_EQ(PClose(fd), 0);

  EXPECT_EQ(PRead(fd, buf, 4), -6);  // closed handle
  EXPECT_EQ(GetLastGLError(), 0xC0000006u);
  EXPECT_EQ(PClose(fd), -6);
  EXPECT_EQ(PSize(fd), -1);

  EXPECT_EQ(PDelete(Path("absent").c_str()), -2);
  // A missing folder on the way gives 3, where a missing file in an existing folder gives 2.
  EXPECT_EQ(PDelete(Path("no-dir/absent").c_str()), -3);
  EXPECT_EQ(POpen(Path("no-dir/absent").c_str(), 0), -1);
  EXPECT_EQ(GetLastGLError(), 0xC0000003u);
  EXPECT_EQ(PMakeDir(Path("sub").c_str()), 0);
  EXPECT_EQ(PMakeDir(Path("sub").c_str()), -183);
  WriteWholeFile(Path("other.bin"), "");
  // Renaming does not replace an existing file. The source stays in place after the refusal, which
  // lets the next call move it into another folder.
  EXPECT_EQ(PRename(name.c_str(), Path("other.bin").c_str()), -183);
  EXPECT_EQ(PRename(name.c_str(), Path("sub/moved.bin").c_str()), 0);
  EXPECT_EQ(FileExists(Path("sub/moved.bin").c_str()), 1);
  EXPECT_EQ(FileExists(name.c_str()), 0);
  EXPECT_EQ(PDelete(Path("sub/moved.bin").c_str()), 0);
}

// Every reader of files by name refuses a pipe at once instead of waiting for a writer.
TEST_F(CoreFileLayer, ReadersByNameRefuseAPipeAtOnce) {
  const std::string pipe = Path("pipe.bin");
  ASSERT_TRUE(MakeNamedPipe(pipe));
  const struct {
    const char* reader;
    std::function<bool()> refuses;
  } readers[] = {
      {"POpen", [&] { return POpen(pipe.c_str(), P_OPEN_READ) == -1; }},
      {"FileExists", [&] { return FileExists(pipe.c_str()) == 0; }},
      {"BReadOpen", [&] { return BReadOpenFile(pipe.c_str()) == nullptr; }},
      {"BReadToHandle", [&] { return BReadToHandle(pipe.c_str(), BREAD_FILE_NAME, 0, 0) == nullptr; }},
      {"CalculateFileCRC_GL", [&] {
         int32_t error = 0;
         // Zero alone would not prove a refusal, since an empty file has that CRC too; error must
         // be 1 as well.
         return CalculateFileCRC_GL(pipe.c_str(), &error) == 0 && error == 1;
       }},
      {"CalculateFileCRC_Stdlib", [&] {
         int32_t error = 0;
         return CalculateFileCRC_Stdlib(pipe.c_str(), &error) == 0 && error == 1;
       }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    bool refused = false;
    // Returning in time and refusing are checked separately, because a reader could return quickly
    // and still have accepted the pipe. The flag starts as false for each reader, so no earlier
    // result carries over.
    EXPECT_TRUE(ReturnsPromptly(pipe, [&] { refused = r.refuses(); }));
    EXPECT_TRUE(refused);
  }
}

TEST_F(CoreFileLayer, OpenModesShareOnlyReading) {
  const std::string name = Path("shared.bin");
  WriteWholeFile(name, "x");
  const int32_t reader = POpen(name.c_str(), P_OPEN_READ);
  ASSERT_GE(reader, 0);
  const int32_t secondReader = POpen(name.c_str(), P_OPEN_READ | 0x8000);  // bit 15 ignored
  EXPECT_GE(secondReader, 0);
  // Readers share the file with each other but shut out a writer, which gets code 32. Both must be
  // closed before the write open below can succeed, and that writer in turn shuts out a reader.
  EXPECT_EQ(POpen(name.c_str(), P_OPEN_READ_WRITE), -1);
  EXPECT_EQ(GetLastGLError(), 0xC0000000u | 32);
  PClose(reader);
  PClose(secondReader);
  const int32_t writer = POpen(name.c_str(), P_OPEN_WRITE);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(POpen(name.c_str(), P_OPEN_READ), -1);
  PClose(writer);
}

TEST_F(CoreFileLayer, AttributesAndProgramFolder) {
  EXPECT_EQ(PGetAttrib(folder_.path().c_str()) & plat::FILE_ATTRIBUTE_DIRECTORY,
            static_cast<int32_t>(plat::FILE_ATTRIBUTE_DIRECTORY));
  const std::string name = Path("ro.bin");
  WriteWholeFile(name, "x");
  EXPECT_EQ(PSetAttrib(name.c_str(), plat::FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_NE(PGetAttrib(name.c_str()) & plat::FILE_ATTRIBUTE_READONLY, 0);
  // The read-only attribute blocks opening for writing. Setting NORMAL afterwards clears it again.
  EXPECT_EQ(POpen(name.c_str(), P_OPEN_READ_WRITE), -1);
  EXPECT_EQ(PSetAttrib(name.c_str(), plat::FILE_ATTRIBUTE_NORMAL), 0);
  EXPECT_EQ(PGetAttrib(Path("absent").c_str()), -1);

  // The slash at the end must be gone from the path handed back.
  plat::SetProgramFolder(folder_.path() + "/");
  char dir[GL_MAX_PATH];
  PGetApplicationPath(dir);
  EXPECT_EQ(std::string(dir), folder_.path());
  plat::SetProgramFolder("");
  PGetApplicationPath(dir);
  EXPECT_NE(dir[0], '\0');  // the test program's own folder
}

// A data file that comes with the program is read from the working folder (the player's) when it
// holds one, else from beside the program, which need not be the working folder.
TEST_F(CoreFileLayer, DataFilesComeFromTheWorkingFolderElseFromBesideTheProgram) {
  ASSERT_EQ(PMakeDir(Path("program").c_str()), 0);
  ASSERT_EQ(PMakeDir(Path("player").c_str()), 0);
  // The three names cover the lookup: shipped.dat lies in the program folder alone, both.dat in
  // both folders with different contents, and absent.dat in neither.
  WriteWholeFile(Path("program/shipped.dat"), "program");
  WriteWholeFile(Path("program/both.dat"), "program");
  WriteWholeFile(Path("player/both.dat"), "player");
  char cwd[GL_MAX_PATH];
  ASSERT_EQ(PGetDefDir(cwd), 0);
  ASSERT_EQ(PSetDefDir(Path("player").c_str()), 0);
  plat::SetProgramFolder(Path("program"));
  const auto readThrough = [](const char* name) {
    const int32_t fd = POpenData(name);
    if (fd < 0) return std::string("(none)");
    char buf[16] = {};
    const int32_t n = PRead(fd, buf, sizeof buf);
    PClose(fd);
    // PRead may return a negative code, which would turn into a huge length when cast to size_t.
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
  };
  char path[GL_MAX_PATH];
  PDataFilePath("shipped.dat", path);
  EXPECT_EQ(std::string(path), Path("program") + "/shipped.dat");
  EXPECT_EQ(readThrough("shipped.dat"), "program");
  PDataFilePath("both.dat", path);
  EXPECT_EQ(std::string(path), "both.dat");
  EXPECT_EQ(readThrough("both.dat"), "player");
  PDataFilePath("absent.dat", path);
  // A name found in neither folder comes back unchanged, so the open that follows fails on the
  // name the caller gave.
  EXPECT_EQ(std::string(path), "absent.dat");
  EXPECT_EQ(readThrough("absent.dat"), "(none)");
  plat::SetProgramFolder("");
  EXPECT_EQ(PSetDefDir(cwd), 0);
}

TEST_F(CoreFileLayer, DrivesAndDefaultDirectory) {
  EXPECT_GT(DiskFree(0), 0);
  EXPECT_EQ(GetDriveAttrib(3), static_cast<int32_t>(plat::DRIVE_FIXED));  // C:
  char cwd[GL_MAX_PATH];
  ASSERT_EQ(PGetDefDir(cwd), 0);
  ASSERT_EQ(PSetDefDir(folder_.path().c_str()), 0);
  char now[GL_MAX_PATH];
  ASSERT_EQ(PGetDefDir(now), 0);
  // canonical resolves symbolic links on both sides, since the system may report the temporary
  // folder by another path.
  EXPECT_EQ(std::filesystem::canonical(now), std::filesystem::canonical(folder_.path()));
  char full[GL_MAX_PATH];
  // Expansion works on the name alone: x.bin was not created in this folder, yet the call
  // succeeds.
  ASSERT_EQ(PExpand("x.bin", full), 0);
  EXPECT_EQ(std::filesystem::path(full).filename(), "x.bin");
  EXPECT_EQ(PSetDefDir(cwd), 0);
  EXPECT_LT(PSetDefDir(Path("absent").c_str()), 0);
}

TEST(CoreFileNames, DirNameBaseAndExtension) {
  // The folder loses its last separator except at a root, so C:\a\b gives C:\a but C:\a gives C:\.
  // After a drive letter, the colon is dropped as the separator. Base and extension split at the
  // first dot of the file part, which makes name.tar.gz into name and tar.gz; dots in folder names
  // do not count.
  const struct {
    const char* name;
    const char* dir;
    const char* file;
    const char* base;
    const char* ext;
  } cases[] = {
      {"C:\\a", "C:\\", "a", "a", ""},
      {"C:\\a\\b", "C:\\a", "b", "b", ""},
      {"name.tar.gz", "", "name.tar.gz", "name", "tar.gz"},
      {"\\top.x", "\\", "top.x", "top", "x"},
      {"c:\\dir.x\\name", "c:\\dir.x", "name", "name", ""},
      {"D:file.SAV", "D", "file.SAV", "file", "SAV"},
      {"saves\\", "saves", "", "", ""},
  };
  for (const auto& c : cases) {
    char out[GL_MAX_PATH];
    PGetDir(c.name, out);
    EXPECT_STREQ(out, c.dir) << c.name;
    PGetName(c.name, out);
    EXPECT_STREQ(out, c.file) << c.name;
    PGetBase(c.name, out);
    EXPECT_STREQ(out, c.base) << c.name;
    PGetExt(c.name, out);
    EXPECT_STREQ(out, c.ext) << c.name;
  }
}

TEST(CoreFileNames, SetExtension) {
  // PSetExt works on the last dot, unlike PGetBase and PGetExt: a.b.c becomes a.b.x. Without force
  // an existing extension is kept and 0 is returned; 1 means the name was changed.
  const struct {
    const char* name;
    const char* ext;
    int32_t force;
    const char* result;
    int32_t returned;
  } cases[] = {
      {"a.b", "x", 0, "a.b", 0},
      {"a.b", "x", 1, "a.x", 1},
      {"c:\\dir.x\\name", "x", 0, "c:\\dir.x\\name.x", 1},
      {"a.b.c", "x", 1, "a.b.x", 1},
      {"plain", "SAV", 0, "plain.SAV", 1},
  };
  for (const auto& c : cases) {
    char name[GL_MAX_PATH];
    // The name is edited in place and may grow, so the literal is copied into a full-size buffer
    // first.
    std::strcpy(name, c.name);
    EXPECT_EQ(PSetExt(name, c.ext, c.force), c.returned) << c.name;
    EXPECT_STREQ(name, c.result) << c.name;
  }
}

TEST(CoreFileNames, JoiningUsesTheSeparatorOfTheNamesSeen) {
  // Set explicitly because name functions can change this global, as PGetDir does further down.
  _pSlash = '\\';
  const struct {
    const char* dir;
    const char* name;
    const char* result;
  } joins[] = {
      {"", "x\\file", "file"},
      {"C:", "file", "C:file"},
      {"saves", "game.sav", "saves\\game.sav"},
      {"saves\\", "other\\game.sav", "saves\\game.sav"},
  };
  for (const auto& j : joins) {
    char dir[GL_MAX_PATH];
    std::strcpy(dir, j.dir);
    // The folder part of the second argument is discarded, so other\game.sav joins as game.sav. A
    // separator is inserted unless dir is empty or already ends in a colon or separator.
    PSetName(dir, j.name);
    EXPECT_STREQ(dir, j.result) << j.dir << " + " << j.name;
  }

  char name[GL_MAX_PATH] = "game.sav";
  PSetDir(name, "saves", 0);
  EXPECT_STREQ(name, "saves\\game.sav");
  PSetDir(name, "msaves", 0);  // has a folder already: kept
  EXPECT_STREQ(name, "saves\\game.sav");
  PSetDir(name, "msaves", 1);
  EXPECT_STREQ(name, "msaves\\game.sav");

  // A name whose last separator is a forward slash switches joining to forward slashes.
  char dir[GL_MAX_PATH];
  // PGetDir changes _pSlash as a side effect, and the PSetName call that follows depends on it to
  // join y with a forward slash.
  PGetDir("/home/player/x", dir);
  EXPECT_EQ(_pSlash, '/');
  PSetName(dir, "y");
  EXPECT_STREQ(dir, "/home/player/y");
  _pSlash = '\\';
}

TEST(CoreFileNames, Validity) {
  // The result has three values: 1 for a usable name, 2 for one with wildcards, 0 for a refused
  // one. Spaces, commas, the byte 0xE9, an empty file part and names made of dots alone are
  // refused, while a leading dot is accepted.
  const struct {
    const char* name;
    int32_t valid;
  } cases[] = {
      {"GAME.SAV", 1}, {"saves\\*.SAV", 2}, {"a?c", 2},      {"my game", 0},
      {"a,b", 0},      {"..", 0},           {"dir\\...", 0}, {"caf\xe9", 0},
      {"dir\\", 0},    {".hidden", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(PIsValid(c.name), c.valid) << c.name;
}

TEST(CoreFileNames, StarMatch) {
  // Letters match in either case, and ? needs a character to stand for, so AB fails against AB?. A
  // star may run across dots: for A.B.C and *.C it takes A.B. An empty pattern does not match ABC,
  // while * matches even an empty name.
  const struct {
    const char* name;
    const char* pattern;
    int32_t match;
  } cases[] = {
      {"GAME1.SAV", "*.SAV", 1},  {"game1.sav", "*.SAV", 1}, {"GAME1.SAVX", "*.SAV", 0},
      {"ABC", "A?C", 1},          {"AB", "A?C", 0},          {"AB", "AB?", 0},
      {"ABC.TXT", "A*.", 1},      {"ABC.TXT", "*.*", 1},     {"README.", "*.*", 1},
      {"X.SAV", "X.SAV", 1},      {"X.SA", "X.SAV", 0},      {"A.B.C", "*.C", 1},
      {"ABC", "", 0},             {"", "*", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PStarMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

class CoreDirectoryScan : public CoreFileLayer {
 protected:
  void SetUp() override {
    CoreFileLayer::SetUp();
    // Each file contains its own name, so its length is known: 5 for d.txt. The names are created
    // out of order to show that the sorting comes from the scan.
    for (const char* name : {"b.sav", "README", "A.SAV", "c.SAVX", "d.txt", "Zed.Sav"}) {
      WriteWholeFile(Path(name), name);
    }
    std::filesystem::create_directory(Path("Maps"));
  }
  std::vector<std::string> Scan(const std::string& pattern) {
    std::vector<std::string> names;
    RStarData scan;
    if (PStarInit(Path(pattern).c_str(), 0, &scan)) {
      while (const char* name = PStarNext(&scan)) names.emplace_back(name);
    }
    // The close also runs when PStarInit found nothing, so it must accept a scan that failed to
    // start.
    PStarClose(&scan);
    PStarClose(&scan);  // closing twice is allowed
    return names;
  }
};

TEST_F(CoreDirectoryScan, PatternWithExtensionMatchesAnyCase) {
  // Order ignores case as matching does; by plain byte values Zed.Sav would come before b.sav. The
  // extension must match in full, which leaves out c.SAVX.
  EXPECT_EQ(Scan("*.SAV"), (std::vector<std::string>{"A.SAV", "b.sav", "Zed.Sav"}));
  EXPECT_EQ(Scan("*.sav"), (std::vector<std::string>{"A.SAV", "b.sav", "Zed.Sav"}));
}

TEST_F(CoreDirectoryScan, PatternWithoutDotReturnsEverythingInNameOrder) {
  // A file without a dot is returned with one added, README as README., while the folder Maps
  // keeps its name as it is.
  EXPECT_EQ(Scan("*"), (std::vector<std::string>{"A.SAV", "b.sav", "c.SAVX", "d.txt", "Maps",
                                                 "README.", "Zed.Sav"}));
}

TEST_F(CoreDirectoryScan, EntryDetailsAndFailedStarts) {
  RStarData scan;
  ASSERT_EQ(PStarInit(Path("d.TXT").c_str(), 0, &scan), 1);
  // The name comes back as stored on disk, not as spelled in the pattern. Length, attributes and
  // time are read before the next PStarNext, while d.txt is the current entry.
  ASSERT_STREQ(PStarNext(&scan), "d.txt");
  EXPECT_EQ(PStarLength(&scan), 5u);
  EXPECT_EQ(PStarAttrib(&scan) & plat::FILE_ATTRIBUTE_DIRECTORY, 0);
  EXPECT_NE(PStarTime(&scan), 0u);
  EXPECT_EQ(PStarNext(&scan), nullptr);
  PStarClose(&scan);

  // No match and a missing folder both make PStarInit return 0. After the first of these,
  // PStarNext gives null at once.
  EXPECT_EQ(PStarInit(Path("*.none").c_str(), 0, &scan), 0);
  EXPECT_EQ(PStarNext(&scan), nullptr);
  PStarClose(&scan);
  EXPECT_EQ(PStarInit(Path("absent\\*.SAV").c_str(), 0, &scan), 0);
  PStarClose(&scan);
}

}  // namespace
