// The menu compiler: text to template words and a string table, the codes it refuses, and the
// asset tool writing both as files and into a library, where the toolkit builds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/res/resource_library.h"
#include "gamelib/res/string_tables.h"
#include "gamelib/ui/smenu.h"
#include "run_program.h"
#include "support/temp_folder.h"
#include "tools/menu_writer.h"
#include "tools/resource_library_writer.h"

namespace menu_writer_test {

// Runs the asset tool as a separate process with its path put before the arguments. The exit
// status goes to code, or -1 when the process did not exit normally, so a crash cannot pass for
// the 1 of a refused source.
std::string Kasset(const std::vector<std::string>& args, int* code) {
  std::vector<std::string> all = {KESTRANE_KASSET_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  const ProgramRun run = RunProgram(all);
  *code = run.exited ? run.exitCode : -1;
  return run.output;
}

TEST(MenuWriter, RecordsBecomeWordsAndTextsGoToTheTable) {
  CompiledMenu m;
  std::string error;
  ASSERT_TRUE(CompileMenuSource(
      "# a comment line\n"
      "menu rect -1 -1 300 200 font HB10 palette 'MPAL' info 0x4\n"
      "\n"
      "button rect 10 20 80 -1 id 7 flags 0x2 text \"OK \\\"now\\\"\\n\" key 13  # trailing\n"
      "listbox entry text \"a\" user 3 end backcolors 2 0x80102030 -5\n"
      "12 3 0x10\n",
      &m, &error))
      << error;
  const std::vector<int32_t> expected = {
      1000, 2, -1, -1, 300, 200, 18, static_cast<int32_t>(FourCharCode("HB10")), 11,
      static_cast<int32_t>(FourCharCode("MPAL")), 3, 4, -1,
      0, 2, 10, 20, 80, -1, 6, 7, 3, 2, 7, 0, 5, 13, -1,
      6, 23, 7, 1, 17, 3, 24, 35, 2, static_cast<int32_t>(0x80102030), -5, -1,
      12, 3, 16, -1,
      -1};
  EXPECT_EQ(m.words, expected);
  EXPECT_EQ(m.strings, (std::vector<std::string>{"OK \"now\"\n", "a"}));
  // The words must also satisfy the toolkit's own check once they are laid out as bytes.
  const std::vector<uint8_t> bytes = MenuTemplateBytes(m);
  EXPECT_EQ(CheckSMenuTemplate(SMenuResourceTemplate(bytes.data(), static_cast<int32_t>(bytes.size()))), SMT_OK);
}

TEST(MenuWriter, RefusesWhatATemplateCannotHoldOrTheReaderWouldStopOn) {
  const struct {
    const char* source;
    const char* reason;
  } cases[] = {
      {"button 1 5\n", "address"},
      {"popup 9 5\n", "address"},
      {"listbox entry 1 5 end\n", "address"},
      {"button 41 0\n", "not part of the format"},
      {"button 16 0\n", "not part of the format"},
      {"button 43 0\n", "not part of the format"},
      {"button -2\n", "not part of the format"},
      {"button 24\n", "not part of the format"},
      {"listbox entry text \"x\"\n", "without its end"},
      {"button id \"seven\"\n", "string where a number"},
      {"button rect 1 2 3\n", "missing"},
      {"button text \"open\n", "closing quote"},
      {"-1 id 3\n", "ends the template"},
      {"button forecolors 4 1 2 3 4\n", "0 to 3"},
      {"button wobble 3\n", "unknown code wobble"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    CompiledMenu m;
    std::string error;
    EXPECT_FALSE(CompileMenuSource(c.source, &m, &error));
    EXPECT_NE(error.find("line 1: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refused source leaves no words behind, even when the fault comes after codes that were
    // fine, as in button rect 1 2 3.
    EXPECT_TRUE(m.words.empty());
  }
}

TEST(MenuWriter, TheToolWritesFilesAndLibrariesTheToolkitBuilds) {
  TempFolder f;
  WriteWholeFile(f / "menu.txt", "menu rect 0 0 200 100\nbutton id 4 text \"Four\"\ntextbox id 5 text \"Five\"\n");
  // The menu line is good and the fault is on the second line, which the message must name.
  WriteWholeFile(f / "bad.txt", "menu rect 0 0 200 100\nbutton 1 5\n");
  int code = 0;
  std::string out = Kasset({"menu", f / "d100.smnu", f / "d100.strt", f / "menu.txt"}, &code);
  ASSERT_EQ(code, 0) << out;
  out = Kasset({"library", f / "menus.cam", "--menu", "D100/main=" + f / "menu.txt"}, &code);
  ASSERT_EQ(code, 0) << out;
  out = Kasset({"menu", f / "x.smnu", f / "x.strt", f / "bad.txt"}, &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("line 2"), std::string::npos) << out;
  // For the library command only the exit code is checked.
  Kasset({"library", f / "bad.cam", "--menu", "D101/bad=" + f / "bad.txt"}, &code);
  EXPECT_EQ(code, 1);

  // The files are the library's resources byte for byte.
  ASSERT_EQ(InitKvLibProcessing(4, 1), 1);
  MPHandle lib = AddKvLibDesciptor((f / "menus.cam").c_str());
  ASSERT_NE(lib, nullptr);
  // Each resource type is paired with the file the menu command wrote for it from the same source.
  for (const auto& [type, file] : {std::pair{FourCharCode("SMNU"), f / "d100.smnu"}, {FourCharCode("STRT"), f / "d100.strt"}}) {
    MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, type, static_cast<intptr_t>(FourCharCode("D100")), 0, 0));
    ASSERT_NE(h, nullptr);
    const auto* p = static_cast<const char*>(LockMPHandle(h, 1));
    // Building the string from the handle's size compares zero bytes too, which template words are
    // full of.
    EXPECT_EQ(std::string(p, static_cast<size_t>(GetMPHandleSize(h))), ReadWholeFile(file));
    LockMPHandle(h, 0);
  }
  // Builds the menu from the library, so the items' texts below show that template and string
  // table fit together.
  MPHandle menuHandle = GetSMenu(lib, FourCharCode("D100"));
  ASSERT_NE(menuHandle, nullptr);
  auto* menu = static_cast<SMenu*>(LockMPHandle(menuHandle, 1));
  ASSERT_EQ(menu->itemCount, 2);
  EXPECT_STREQ(FindSMenuItemID(menu, 4)->itemText, "Four");
  EXPECT_STREQ(FindSMenuItemID(menu, 5)->itemText, "Five");
  // The menu is unlocked before it is disposed of, and both come before the library manager shuts
  // down.
  LockMPHandle(menuHandle, 0);
  DisposeSMenu(menuHandle);
  ShutdownKvLibProcessing();
}

}  // namespace menu_writer_test
