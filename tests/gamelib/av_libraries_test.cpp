// FFmpeg's libraries loaded with the first movie: no test program names them (nor SDL2, loaded
// with the first display) among the libraries it loads at start, every function of the table resolves from them, a missing library is named,
// and without them a movie fails to open as a missing file does (no handle kept, none taken from
// the caller) while the writer says why; with them back the same movie plays.
#include <dirent.h>
#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gamelib/core/file_layer.h"
#include "gamelib/movie/av_libraries.h"
#include "movie_fixture.h"
#include "platform/sdl2/sdl2_library.h"

namespace av_libraries_test {

// `size` bytes of a file from `offset`; fewer when the file ends first.
std::string ReadPart(std::ifstream& in, uint64_t offset, uint64_t size) {
  std::string part(size, '\0');
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(part.data(), static_cast<std::streamsize>(size));
  part.resize(static_cast<size_t>(in.gcount()));
  return part;
}

// The libraries a program file asks the system's loader for at start (its DT_NEEDED entries).
std::vector<std::string> LibrariesNeededAtStart(const std::string& program) {
  std::ifstream in(program, std::ios::binary);
  std::vector<std::string> needed;
  Elf64_Ehdr header;
  const std::string head = ReadPart(in, 0, sizeof(header));
  if (head.size() != sizeof(header)) return needed;
  std::memcpy(&header, head.data(), sizeof(header));
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return needed;
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  const std::string table = ReadPart(in, header.e_phoff, segments.size() * sizeof(Elf64_Phdr));
  if (table.size() != segments.size() * sizeof(Elf64_Phdr)) return needed;
  std::memcpy(segments.data(), table.data(), table.size());
  // The file offset of an address of a loaded segment.
  const auto offsetOf = [&](uint64_t address) -> uint64_t {
    for (const Elf64_Phdr& s : segments) {
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
        return address - s.p_vaddr + s.p_offset;
    }
    return UINT64_MAX;
  };
  for (const Elf64_Phdr& s : segments) {
    if (s.p_type != PT_DYNAMIC) continue;
    const std::string dynamic = ReadPart(in, s.p_offset, s.p_filesz);
    std::vector<Elf64_Dyn> entries(dynamic.size() / sizeof(Elf64_Dyn));
    std::memcpy(entries.data(), dynamic.data(), entries.size() * sizeof(Elf64_Dyn));
    uint64_t strings = UINT64_MAX, stringsSize = 0;
    for (const Elf64_Dyn& e : entries) {
      if (e.d_tag == DT_STRTAB) strings = offsetOf(e.d_un.d_ptr);
      if (e.d_tag == DT_STRSZ) stringsSize = e.d_un.d_val;
    }
    if (strings == UINT64_MAX) continue;
    const std::string names = ReadPart(in, strings, stringsSize);
    for (const Elf64_Dyn& e : entries) {
      if (e.d_tag == DT_NEEDED && e.d_un.d_val < names.size()) needed.emplace_back(names.c_str() + e.d_un.d_val);
    }
  }
  return needed;
}

TEST(AvLibraries, TheTestProgramLoadsNeitherThemNorSdlAtStart) {
  const std::vector<std::string> needed = LibrariesNeededAtStart("/proc/self/exe");
  // The reading works: the C library is always there.
  ASSERT_TRUE(std::find(needed.begin(), needed.end(), "libc.so.6") != needed.end());
  std::vector<const char*> late(std::begin(kAvLibraryNames), std::end(kAvLibraryNames));
  late.push_back(plat::kSdl2LibraryName);
  for (const std::string& library : needed) {
    for (const char* name : late) {
      const std::string base(name, std::strchr(name, '.') - name);
      EXPECT_FALSE(library.starts_with(base)) << library;
    }
  }
}

// Every function of the table: its name and whether it is filled.
std::vector<std::pair<std::string, bool>> Filled(const AvFunctions& t) {
  std::vector<std::pair<std::string, bool>> all;
#define AV_LIBRARIES_TEST_ENTRY(library, name) all.emplace_back(#name, t.name != nullptr);
  KESTRANE_AV_FUNCTIONS(AV_LIBRARIES_TEST_ENTRY)
#undef AV_LIBRARIES_TEST_ENTRY
  return all;
}

TEST(AvLibraries, EveryFunctionResolvesAndAMissingLibraryIsNamed) {
  AvFunctions table;
  std::string why;
  ASSERT_TRUE(LoadAvFunctions(kAvLibraryNames, &table, &why)) << why;
  const auto all = Filled(table);
  EXPECT_GT(all.size(), 40u);
  for (const auto& [name, filled] : all) EXPECT_TRUE(filled) << name;
  EXPECT_EQ(AvLibraries(), AvLibraries());
  ASSERT_NE(AvLibraries(), nullptr);
  EXPECT_EQ(AvLibraries()->avcodec_open2, table.avcodec_open2);

  // Any one library missing leaves the whole table empty.
  for (int missing = 0; missing < kAvLibraryCount; ++missing) {
    SCOPED_TRACE(missing);
    const char* names[kAvLibraryCount];
    for (int i = 0; i < kAvLibraryCount; ++i) names[i] = kAvLibraryNames[i];
    names[missing] = "libkestrane-missing.so.0";
    why.clear();
    EXPECT_FALSE(LoadAvFunctions(names, &table, &why));
    EXPECT_NE(why.find("libkestrane-missing.so.0"), std::string::npos) << why;
    for (const auto& [name, filled] : Filled(table)) EXPECT_FALSE(filled) << name;
  }
  // A library that lacks a function of the table: the C library stands in for libavformat.
  const char* wrong[kAvLibraryCount];
  for (int i = 0; i < kAvLibraryCount; ++i) wrong[i] = kAvLibraryNames[i];
  wrong[kAvFormat] = "libc.so.6";
  EXPECT_FALSE(LoadAvFunctions(wrong, &table, &why));
  EXPECT_NE(why.find("libc.so.6 has no av"), std::string::npos) << why;
  for (const auto& [name, filled] : Filled(table)) EXPECT_FALSE(filled) << name;
}

int OpenHandleCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

TEST_F(MovieTest, WithoutTheLibrariesAMovieFailsToOpenAsAMissingFileDoes) {
  StartMovies(16);
  const MovieRecipe recipe = StandInRecipe();
  const std::string path = SaveFile("intro.smk", MovieBytes(recipe));
  const BReadStreamDesc named{BREAD_FILE_NAME, path.c_str(), -1};

  SetAvLibrariesMissingForTest(true);
  EXPECT_EQ(AvLibraries(), nullptr);
  const int handles = OpenHandleCount();
  EXPECT_EQ(OpenFile(path), nullptr);
  EXPECT_EQ(OpenFile(folder_ / "missing.smk"), nullptr);
  EXPECT_EQ(SmackOpen(&named, SMACK_TRACKS, 0), nullptr);
  EXPECT_EQ(OpenHandleCount(), handles);
  // A caller's handle stays the caller's, where it was.
  const int32_t fd = POpen(path.c_str(), P_OPEN_READ);
  ASSERT_NE(fd, -1);
  ASSERT_EQ(PLSeek(fd, 0, P_SEEK_SET), 0);
  EXPECT_EQ(GLMovie_Open(reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), BREAD_FILE_HANDLE, 3, 0, 0),
            nullptr);
  EXPECT_EQ(PLSeek(fd, 0, P_SEEK_CUR), 0);
  EXPECT_EQ(OpenHandleCount(), handles + 1);
  PClose(fd);
  // The writer cannot make a movie and says why.
  Bytes none;
  std::string why;
  EXPECT_FALSE(BuildMovie(recipe, &none, &why));
  EXPECT_NE(why.find("cannot be loaded"), std::string::npos) << why;
  EXPECT_TRUE(none.empty());

  SetAvLibrariesMissingForTest(false);
  GLMovie* m = OpenFile(path);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width, recipe.width);
  EXPECT_EQ(m->frameCount, recipe.frames);
  Smack* smk = SmackOpen(&named, 0, 0);
  ASSERT_NE(smk, nullptr);
  std::vector<uint8_t> picture(static_cast<size_t>(recipe.width) * recipe.height, 0);
  SmackToBuffer(smk, 0, 0, recipe.width, recipe.width, recipe.height, picture.data(), SMACK_BUFFER_INDICES);
  EXPECT_EQ(SmackDoFrame(smk), 0u);
  EXPECT_EQ(picture, RenderMovieFrame(recipe, 0).pixels);
  SmackClose(smk);
}

}  // namespace av_libraries_test
