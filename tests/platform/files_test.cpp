/*
 * Exercises the Windows-style file calls against real files in a temporary folder: opening,
 * sharing, moving, deleting, attributes, folder scans and drives. The fixture turns short names
 * into full paths, and the tests then vary letter case and separators to check that names resolve
 * as on Windows. A refused call is mostly checked in two steps, its return value and then
 * GetLastError straight after, since a later call may replace the code. The write allowance, the
 * game data settings and the current folder outlast a test, so the tests that change them set them
 * again before they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/error_codes.h"
#include "platform/files.h"
#include "platform/path_translation.h"
#include "support/named_pipe.h"
#include "support/temp_folder.h"

namespace {

using namespace plat;

// The test framework builds a new fixture object for each test, so each one starts with its own
// folder_ and no files from another.
class PlatformFiles : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body, so no test runs with paths built on an empty
  // folder name.
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  std::string Path(const std::string& name) const { return folder_ / name; }
  // Opens a name inside the test folder. A share of 0 shuts out other opens until the handle is
  // closed, and a failure gives INVALID_HANDLE_VALUE.
  HANDLE Open(const std::string& name, uint32_t access, uint32_t share,
              uint32_t disposition = OPEN_EXISTING) {
    return CreateFileA(Path(name).c_str(), access, share, nullptr, disposition, 0,
                       INVALID_HANDLE_VALUE);
  }

  TempFolder folder_;
};

TEST_F(PlatformFiles, CreationDispositions) {
  HANDLE h = Open("a.bin", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  uint32_t n = 0;
  ASSERT_TRUE(WriteFile(h, "hello", 5, &n, nullptr));
  EXPECT_EQ(n, 5u);
  CloseHandle(h);

  // The file from the first step is there, so CREATE_NEW must refuse it and leave its 5 bytes,
  // which the next step measures.
  EXPECT_EQ(Open("a.bin", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  h = Open("A.BIN", GENERIC_READ, 0, OPEN_ALWAYS);  // existing file, any letter case
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The open succeeds and still sets a code: this is how a caller of OPEN_ALWAYS learns that the
  // file was not new.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  CloseHandle(h);

  h = Open("a.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // CREATE_ALWAYS empties an existing file, so the 5 bytes are gone.
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  CloseHandle(h);

  h = Open("New.Bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A file that is really new must reset the last error, or a code left by an earlier call would
  // read as "already exists".
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(h);
  EXPECT_TRUE(std::filesystem::exists(Path("New.Bin")));  // created as written

  EXPECT_EQ(Open("absent", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder on the way has a different code from a missing file in a folder that exists.
  EXPECT_EQ(Open("nodir/absent", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Open("", GENERIC_READ, 0), INVALID_HANDLE_VALUE);  // the folder itself
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("bad*name", GENERIC_READ, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(PlatformFiles, ReadWriteSeekAndTruncate) {
  HANDLE h = Open("f.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  uint32_t n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  // 3 back from the end of 10 bytes is offset 7, so the read that follows gets "789" although it
  // asks for 16.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "789");
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, nullptr));
  EXPECT_EQ(n, 0u);  // end of file is success with nothing read
  // The position is 10 after the reads, so moving by -20 would end at -10 and is refused.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  // The file is cut at the current position, which the seek before has set to 4.
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  // 7 is none of the three starting points, begin, current and end.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(CloseHandle(h));

  // A closed handle has to be recognised as stale, both for reading and for a second close.
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_FALSE(ReadFile(0, buf, 1, &n, nullptr));  // not a file this layer opened

  // The file can be written, but this handle was opened for reading only, and the handle's access
  // decides.
  h = Open("f.bin", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);
}

TEST_F(PlatformFiles, SharingRules) {
  WriteWholeFile(Path("s.bin"), "x");
  const struct {
    uint32_t firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // must share writing
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
  };
  // Sharing works in both directions: the first open must share what the second wants to do, and
  // the second must share what the first is already doing. In the fifth row the second open only
  // shares reading while the first is writing, so it fails; the sixth adds FILE_SHARE_WRITE and
  // succeeds.
  for (const auto& c : cases) {
    HANDLE first = Open("s.bin", c.firstAccess, c.firstShare);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The other letter case checks that sharing is tracked by file and not by the spelling of its
    // name.
    HANDLE second = Open("S.BIN", c.secondAccess, c.secondShare);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
        << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
        << c.secondShare;
    if (second != INVALID_HANDLE_VALUE) {
      CloseHandle(second);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    // Both handles must be closed before the next row, or their share modes would affect its
    // result.
    CloseHandle(first);
  }

  HANDLE open = Open("s.bin", GENERIC_READ, FILE_SHARE_READ);
  // Deleting and renaming need delete sharing from every open handle, and FILE_SHARE_READ does not
  // grant it.
  EXPECT_FALSE(DeleteFileA(Path("s.bin").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileA(Path("s.bin").c_str(), Path("t.bin").c_str()));
  CloseHandle(open);
  open = Open("s.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  // With delete sharing the file can go while the handle is still open, and the handle is closed
  // afterwards.
  EXPECT_TRUE(DeleteFileA(Path("s.bin").c_str()));
  CloseHandle(open);
}

TEST_F(PlatformFiles, DeleteMoveAndFolders) {
  WriteWholeFile(Path("one.txt"), "1");
  WriteWholeFile(Path("two.txt"), "2");
  // The target is matched without regard to case, so TWO.TXT counts as the existing two.txt.
  EXPECT_FALSE(MoveFileA(Path("one.txt").c_str(), Path("TWO.TXT").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Here the target matches the source itself, which must not count as a name already taken.
  EXPECT_TRUE(MoveFileA(Path("one.txt").c_str(), Path("One.TXT").c_str()));  // case change only
  EXPECT_TRUE(std::filesystem::exists(Path("One.TXT")));
  EXPECT_FALSE(std::filesystem::exists(Path("one.txt")));

  EXPECT_TRUE(CreateDirectoryA(Path("Sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(Path("sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last folder of a path is created; the missing parent x is an error.
  EXPECT_FALSE(CreateDirectoryA(Path("x/y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The backslash and the lower-case "sub" must both lead to the folder created as Sub.
  EXPECT_TRUE(MoveFileA(Path("two.txt").c_str(), Path("sub\\two.txt").c_str()));
  EXPECT_FALSE(DeleteFileA(Path("sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A folder that still holds a file is refused; it can be removed once two.txt is deleted below.
  EXPECT_FALSE(RemoveDirectoryA(Path("SUB").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFileA(Path("SUB\\TWO.TXT").c_str()));
  EXPECT_TRUE(RemoveDirectoryA(Path("SUB").c_str()));
  EXPECT_FALSE(DeleteFileA(Path("absent").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A replacing move swaps the file in whole; what must not be replaced is refused and left alone.
TEST_F(PlatformFiles, ReplacingMove) {
  WriteWholeFile(Path("new.bin"), "new");
  // The old content is longer than the new, so an overwrite in place would leave a tail that the
  // comparison with "new" would catch.
  WriteWholeFile(Path("old.bin"), "old-and-longer");
  EXPECT_TRUE(MoveFileExA(Path("new.bin").c_str(), Path("OLD.BIN").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadWholeFile(Path("old.bin")), "new");
  EXPECT_FALSE(std::filesystem::exists(Path("new.bin")));

  // Without the flag it is MoveFileA; a missing source is reported as one.
  WriteWholeFile(Path("a.bin"), "a");
  EXPECT_FALSE(MoveFileExA(Path("a.bin").c_str(), Path("old.bin").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(MoveFileExA(Path("gone.bin").c_str(), Path("old.bin").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // An unsupported flag is refused before anything moves; a.bin is still there for the next step.
  EXPECT_FALSE(MoveFileExA(Path("a.bin").c_str(), Path("old.bin").c_str(), 0x8));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // A case-only change of the same file keeps it.
  EXPECT_TRUE(MoveFileExA(Path("a.bin").c_str(), Path("A.bin").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadWholeFile(Path("A.bin")), "a");

  // A folder, a read-only file and a file open without delete sharing are not replaced.
  ASSERT_TRUE(CreateDirectoryA(Path("dir").c_str(), nullptr));
  EXPECT_FALSE(MoveFileExA(Path("A.bin").c_str(), Path("dir").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The handle shares reading but not deletion, and replacing a file removes the old one.
  HANDLE open = Open("old.bin", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MoveFileExA(Path("A.bin").c_str(), Path("old.bin").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(open);
  // Set only after the handle is closed, so the refusal below comes from the attribute: access
  // denied and not a sharing violation.
  ASSERT_TRUE(SetFileAttributesA(Path("old.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(MoveFileExA(Path("A.bin").c_str(), Path("old.bin").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // After all the refusals both source and target must still have their contents.
  EXPECT_EQ(ReadWholeFile(Path("old.bin")), "new");
  EXPECT_EQ(ReadWholeFile(Path("A.bin")), "a");
}

// The failing-write seam lets the allowance through, then fails every write with a full disk.
TEST_F(PlatformFiles, WritesFailAfterTheSeamsAllowance) {
  HANDLE h = Open("w.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The allowance is counted in bytes over all writes: 3 for "abc" leave 2 for "de".
  SetWriteFailureAfterForTesting(5);
  uint32_t n = 99;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
  EXPECT_EQ(n, 3u);
  EXPECT_FALSE(WriteFile(h, "defg", 4, &n, nullptr));  // crosses the limit: 2 bytes go through
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(n, 2u);
  EXPECT_FALSE(WriteFile(h, "h", 1, &n, nullptr));
  // The count is set to 0 on failure too and does not keep the 2 from the call before.
  EXPECT_EQ(n, 0u);
  // A negative value turns the seam off. The setting is not tied to this handle, so later writes
  // would fail without this.
  SetWriteFailureAfterForTesting(-1);
  EXPECT_TRUE(WriteFile(h, "!", 1, &n, nullptr));
  CloseHandle(h);
  // "abc", the "de" that got through and the final "!"; "fg" and "h" were never written.
  EXPECT_EQ(ReadWholeFile(Path("w.bin")), "abcde!");
}

// Only plain files open as files, in every access and disposition, and none of them waits.
TEST_F(PlatformFiles, WhatIsNotAPlainFileIsRefusedAtOnce) {
  ASSERT_TRUE(MakeNamedPipe(Path("pipe")));
  ASSERT_TRUE(CreateDirectoryA(Path("folder").c_str(), nullptr));
  // One each of a named pipe, a folder and a device.
  const std::string others[] = {Path("pipe"), Path("folder"), "/dev/null"};
  const struct {
    uint32_t access;
    uint32_t disposition;
  } opens[] = {
      {GENERIC_READ, OPEN_EXISTING},
      {GENERIC_WRITE, OPEN_EXISTING},
      {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
      {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS},
  };
  for (const std::string& name : others) {
    for (const auto& o : opens) {
      SCOPED_TRACE(name + " access " + std::to_string(o.access) + " disposition " +
                   std::to_string(o.disposition));
      // 0 differs from INVALID_HANDLE_VALUE, so the check below also fails if the open never ran.
      HANDLE h = 0;
      uint32_t error = 0;
      // On POSIX, opening a named pipe for reading or for writing alone normally blocks until
      // someone opens the other end. The open therefore runs under a check that it comes back.
      EXPECT_TRUE(ReturnsPromptly(Path("pipe"), [&] {
        h = CreateFileA(name.c_str(), o.access, FILE_SHARE_READ, nullptr, o.disposition, 0,
                        INVALID_HANDLE_VALUE);
        // Read inside the lambda, next to the call: the last error belongs to the thread that made
        // it.
        error = GetLastError();
      }));
      EXPECT_EQ(h, INVALID_HANDLE_VALUE);
      // A handle opened by mistake is closed so that it cannot disturb the following cases.
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    }
  }
  // Refusing to open the pipe does not hide it: its attributes can still be read.
  EXPECT_NE(GetFileAttributesA(Path("pipe").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Windows drops trailing dots and blanks of a name, also when only its letter case changes.
TEST_F(PlatformFiles, ACaseOnlyRenameDropsTrailingDotsAndBlanks) {
  WriteWholeFile(Path("save.sav"), "1");
  // The dot, the blank and the dot are stripped from the end, which leaves SAVE.SAV, a case-only
  // change of save.sav.
  EXPECT_TRUE(MoveFileA(Path("save.sav").c_str(), Path("SAVE.SAV. .").c_str()));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder_.path()))
    names.push_back(e.path().filename().string());
  // Comparing the whole listing proves that the old name is gone and that no file with the
  // trailing characters was left.
  EXPECT_EQ(names, std::vector<std::string>{"SAVE.SAV"});
  EXPECT_TRUE(MoveFileA(Path("SAVE.SAV").c_str(), Path("Save.Sav ").c_str()));
  EXPECT_EQ(ReadWholeFile(Path("Save.Sav")), "1");
}

TEST_F(PlatformFiles, ReadOnlyAttribute) {
  WriteWholeFile(Path("ro.txt"), "1");
  EXPECT_EQ(GetFileAttributesA(Path("ro.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(SetFileAttributesA(Path("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  // Only the read-only flag was set, yet the archive flag is reported as well, as for any plain
  // file here.
  EXPECT_EQ(GetFileAttributesA(Path("RO.TXT").c_str()),
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Open("ro.txt", GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA(Path("ro.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE h = Open("ro.txt", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // FILE_ATTRIBUTE_NORMAL clears the read-only flag, and then the deletion refused above succeeds.
  ASSERT_TRUE(SetFileAttributesA(Path("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(Path("ro.txt").c_str()));
  EXPECT_EQ(GetFileAttributesA(folder_.path().c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA(Path("absent").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PlatformFiles, DirectoryScansInNameOrder) {
  // Created out of order and in mixed case, so the sorted result cannot come from the order of
  // creation.
  for (const char* name : {"b.SAV", "a.sav", "C.sav", "z.txt", "readme"}) {
    WriteWholeFile(Path(name), "12345");
  }
  std::filesystem::create_directory(Path("Maps"));
  // Collects the names a pattern finds. FindFirstFileA already delivers the first match, so the
  // loop takes a name before it asks for the next. A null handle means no match and gives an empty
  // list with nothing to close.
  auto scan = [&](const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    FindHandle find = FindFirstFileA(pattern.c_str(), &data);
    if (find == nullptr) return names;
    do {
      names.emplace_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(find);
    return names;
  };
  // Both the match and the order ignore case: sorting by byte value would put "C.sav" first.
  EXPECT_EQ(scan(Path("*.sav")), (std::vector<std::string>{"a.sav", "b.SAV", "C.sav"}));
  EXPECT_EQ(scan(Path("*")),
            (std::vector<std::string>{"a.sav", "b.SAV", "C.sav", "Maps", "readme", "z.txt"}));
  // "*.*" also matches names without a dot, so readme and Maps count: five files and one folder.
  EXPECT_EQ(scan(folder_.path() + "\\*.*").size(), 6u);

  WIN32_FIND_DATAA data;
  // A pattern without wildcards looks up a single entry, again in any letter case.
  FindHandle find = FindFirstFileA(Path("MAPS").c_str(), &data);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  find = FindFirstFileA(Path("z.TXT").c_str(), &data);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  // Last-write time in 100 ns steps since 1601: later than 2020-01-01.
  const uint64_t written =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime;
  // A time still counted from 1970 would be about 1.7e16 in these steps, well below this bound of
  // 1.3e17, so a missing shift to 1601 would show.
  EXPECT_GT(written, 132223104000000000ull);
  FindClose(find);

  EXPECT_EQ(FindFirstFileA(Path("*.none").c_str(), &data), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA(Path("nodir\\*").c_str(), &data), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(PlatformFiles, DrivesAndTheGameDataFolder) {
  plat::SetGameDataFolder(folder_.path());
  plat::SetGameDataDriveLetter('e');
  // Bit 0 stands for A, so bit 2 is C and bit 4 is E; the lower-case letter given above works as
  // well.
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 4));
  EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("E:\\"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveTypeA("F:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_FIXED);
  uint32_t spc = 0, bps = 0, freeClusters = 0, total = 0;
  EXPECT_TRUE(GetDiskFreeSpaceA("E:\\", &spc, &bps, &freeClusters, &total));
  EXPECT_EQ(bps, 512u);
  EXPECT_GT(total, 0u);
  EXPECT_FALSE(GetDiskFreeSpaceA("Q:\\", &spc, &bps, &freeClusters, &total));

  WriteWholeFile(Path("CHAT.HDX"), "x");
  // The drive letter is replaced by the game data folder, and chat.hdx must find CHAT.HDX there.
  HANDLE h = CreateFileA("E:\\chat.hdx", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         INVALID_HANDLE_VALUE);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  plat::SetGameDataFolder(folder_ / "absent");
  EXPECT_EQ(GetLogicalDrives(), 1u << 2);  // no game data, no CD-ROM
  // Both settings outlast this test, so they are set again here for whatever runs after it in the
  // same process.
  plat::SetGameDataFolder("./gamedata");
  plat::SetGameDataDriveLetter('D');
}

TEST_F(PlatformFiles, FullPathAndCurrentFolder) {
  char before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(folder_.path().c_str()));
  char full[MAX_PATH];
  char* part = nullptr;
  // The file need not exist, since the path is only put together. On success n is the length
  // without the terminator, and part points at the last component inside full.
  const uint32_t n = GetFullPathNameA("saves\\x.sav", MAX_PATH, full, &part);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, static_cast<uint32_t>(MAX_PATH));
  // Two steps up from x.sav, past saves, is the current folder.
  EXPECT_EQ(std::filesystem::path(full).parent_path().parent_path(),
            std::filesystem::current_path());
  EXPECT_STREQ(part, "x.sav");
  char tiny[4];
  // A buffer that is too small gives the size needed, which is the length of the path plus 1 for
  // the terminator.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(tiny), tiny), std::strlen(before) > 0
                                                          ? std::filesystem::current_path().string().size() + 1
                                                          : 0u);
  // The current folder belongs to the whole process, so the old one is put back before the test
  // ends.
  ASSERT_TRUE(SetCurrentDirectoryA(before));
  EXPECT_FALSE(SetCurrentDirectoryA(Path("absent").c_str()));
}

}  // namespace
