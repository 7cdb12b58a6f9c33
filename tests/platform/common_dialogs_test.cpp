// The open-file dialog on the null backend, in a fresh current folder: folders and the files of
// the chosen filter listed, ".." up, a folder opened by a double click, a file chosen from the
// list or typed (with the default extension), the folder kept for the next call, Cancel, and the
// faults of the caller's record. A script drives the dialog while its modal loop runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/null/null_backend.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"

namespace common_dialogs_test {

using namespace plat;
namespace fs = std::filesystem;

constexpr char kFilter[] = "Saved Games (*.SAV)\0*.SAV\0All Files (*.*)\0*.*\0";

class OpenFileDialog : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    ASSERT_FALSE(folder.path().empty());
    oldFolder = fs::current_path();
    fs::current_path(folder.path());
    fs::create_directories("saves/old");
    for (const char* f : {"saves/Human012.SAV", "saves/Cyth003.SAV", "saves/notes.txt", "top.SAV"})
      WriteWholeFile(f, "x");
    pumpScript.clear();
    SetEventPump(ScriptPump);
    owner = RecordingWindow::Create();
  }
  void TearDown() override {
    pumpScript.clear();
    if (owner != 0) DestroyWindow(owner);
    fs::current_path(oldFolder);
    NullBackendTest::TearDown();
  }

  OPENFILENAMEA Record() {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrDefExt = "SAV";
    file[0] = title[0] = '\0';
    return ofn;
  }

  static HWND Dialog() { return FindWindowA(kDialogClass, nullptr); }
  static std::vector<std::string> Rows(int id = kOpenFileList) {
    std::vector<std::string> rows;
    const auto n = SendDlgItemMessageA(Dialog(), id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[300] = {};
      SendDlgItemMessageA(Dialog(), id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.emplace_back(text);
    }
    return rows;
  }
  // A list row chosen as a player's click does (the list notifies its dialog), or double-clicked.
  static void Choose(int id, int row, uint16_t notification) {
    SendDlgItemMessageA(Dialog(), id, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(id, notification),
                 reinterpret_cast<LPARAM>(GetDlgItem(Dialog(), id)));
  }
  static int RowOf(const std::string& shown) {
    const std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == shown) return static_cast<int>(i);
    ADD_FAILURE() << shown << " is not listed";
    return -1;
  }
  // A name typed and OK pressed (at once: a key would be read only after the next step ran).
  static void TypeName(const char* text) {
    SetDlgItemTextA(Dialog(), kOpenFileNameEdit, text);
    SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Dialog(), IDOK)));
  }

  TempFolder folder;
  fs::path oldFolder;
  HWND owner = 0;
  char file[280] = {};
  char title[280] = {};
};

// The list holds ".." (when there is a folder above), the folders, then the files of the filter;
// the second filter lists every file. A double click opens a folder, another chooses a file.
TEST_F(OpenFileDialog, FoldersAndFilteredFilesAreListedAndADoubleClickChooses) {
  std::vector<std::string> top, inSaves, allFiles, filters;
  std::string where;
  pumpScript = {
      [&] {
        top = Rows();
        filters = Rows(kOpenFileFilterList);
        Choose(kOpenFileList, RowOf("[saves]"), LBN_DBLCLK);
      },
      [&] {
        inSaves = Rows();
        if (const char* dir = std::getenv("KESTRANE_SCREENSHOT_DIR")) {
          UpdateWindow(Dialog());
          null::WritePng(std::string(dir) + "/open-file-dialog.png");
        }
        char text[64] = {};
        GetDlgItemTextA(Dialog(), kOpenFileFolderText, text, sizeof text);
        where = text;
        Choose(kOpenFileFilterList, 1, LBN_SELCHANGE);
      },
      [&] {
        allFiles = Rows();
        Choose(kOpenFileList, RowOf("Human012.SAV"), LBN_DBLCLK);
      },
  };
  OPENFILENAMEA ofn = Record();
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_TRUE(pumpScript.empty());
  EXPECT_EQ(top, (std::vector<std::string>{"[..]", "[saves]", "top.SAV"}));
  EXPECT_EQ(filters, (std::vector<std::string>{"Saved Games (*.SAV)", "All Files (*.*)"}));
  EXPECT_EQ(inSaves, (std::vector<std::string>{"[..]", "[old]", "Cyth003.SAV", "Human012.SAV"}));
  EXPECT_EQ(where, "saves\\");
  EXPECT_EQ(allFiles, (std::vector<std::string>{"[..]", "[old]", "Cyth003.SAV", "Human012.SAV", "notes.txt"}));
  EXPECT_STREQ(file, "saves\\Human012.SAV");
  EXPECT_STREQ(title, "Human012.SAV");
  EXPECT_EQ(ofn.nFileOffset, 6);
  EXPECT_EQ(ofn.nFileExtension, 15);
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(Dialog(), 0);
}

// Typed names: a path typed with either separator, a name without an extension (the default one
// added), a folder's name (opened, the dialog stays), "..", and a selected row with an empty name.
TEST_F(OpenFileDialog, TypedNamesAndSelectedRowsAreChosenWithOk) {
  struct Case {
    const char* label;
    std::vector<std::function<void()>> steps;
    const char* chosen;
  };
  const std::vector<Case> cases = {
      {"a path with a slash", {[] { TypeName("saves/Human012.SAV"); }}, "saves\\Human012.SAV"},
      {"the default extension", {[] { TypeName("saves\\Fresh"); }}, "saves\\Fresh.SAV"},
      {"a folder is opened", {[] { TypeName("saves"); }, [] { TypeName("Cyth003.SAV"); }}, "saves\\Cyth003.SAV"},
      {"up again", {[] { TypeName("saves\\old"); }, [] { TypeName(".."); }, [] { TypeName("x"); }}, "saves\\x.SAV"},
      {"a selected row",
       {[] { Choose(kOpenFileList, RowOf("top.SAV"), LBN_SELCHANGE); },
        [] {
          char text[64] = {};
          GetDlgItemTextA(Dialog(), kOpenFileNameEdit, text, sizeof text);
          EXPECT_STREQ(text, "top.SAV") << "the row's name is put in the field";
          null::KeyPress(VK_RETURN);
        }},
       "top.SAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pumpScript.assign(c.steps.begin(), c.steps.end());
    OPENFILENAMEA ofn = Record();
    ofn.lpstrInitialDir = ".";
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(pumpScript.empty());
    EXPECT_STREQ(file, c.chosen);
  }
}

// The folder the dialog was left in is where the next one starts (unless it names one); Cancel
// answers false with no fault and leaves the buffer alone.
TEST_F(OpenFileDialog, TheFolderIsKeptAndCancelChoosesNothing) {
  std::vector<std::string> rows;
  pumpScript = {[] { Choose(kOpenFileList, RowOf("[saves]"), LBN_DBLCLK); }, [] { null::KeyPress(VK_ESCAPE); }};
  OPENFILENAMEA ofn = Record();
  std::snprintf(file, sizeof file, "%s", "offered");
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(file, "offered");

  pumpScript = {[&] {
    rows = Rows();
    null::KeyPress(VK_ESCAPE);
  }};
  ofn = Record();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(rows, (std::vector<std::string>{"[..]", "[old]", "Cyth003.SAV", "Human012.SAV"}));
}

// Faults of the record: a wrong size, no buffer, a buffer too small for the path.
TEST_F(OpenFileDialog, FaultsOfTheRecordAreReported) {
  OPENFILENAMEA ofn = Record();
  ofn.lStructSize = 8;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  ofn = Record();
  ofn.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);

  pumpScript = {[] { TypeName("saves\\Human012.SAV"); }};
  ofn = Record();
  ofn.nMaxFile = 10;
  std::snprintf(file, sizeof file, "%s", "keep");
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_STREQ(file, "keep");
}

}  // namespace common_dialogs_test
