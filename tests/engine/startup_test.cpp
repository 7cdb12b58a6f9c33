// The program's start-up and end on the null display: the library's steps in their order, the
// libraries looked for with and without the game-data folder standing in for the CD, the intro
// and closing pictures, the single-copy lock, the command line's refusals, the file helpers and
// the memory check.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/assertion.h"
#include "engine/game/command_line.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "engine/game/startup_entry.h"
#include "engine/state/globals.h"
#include "gamelib/core/error_log.h"
#include "gamelib/gfx/software_cursor.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/path_translation.h"
#include "platform/processes.h"
#include "platform/program_resources.h"
#include "platform/windows.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_dictionary.h"
#include "presentation/presentation_services.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"
#include "tools/program_resource_writer.h"
#include "tools/resource_library_writer.h"

namespace startup_test {

std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
void RecordBox(const char* text) { Boxes().push_back(text); }

struct Still {
  std::string code;
  int ms;
  std::string text;
};

std::string CodeText(uint32_t id) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xFF);
  return s;
}

// Index of the first step at or after `from` that starts with `prefix`; -1 when none.
int Find(const std::vector<std::string>& steps, const std::string& prefix, int from = 0) {
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < steps.size(); ++i) {
    if (steps[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

// A subtitle dictionary "chat" of one record in `folder`: the program needs one to start.
void WriteDictionary(const std::string& folder) {
  const HeadDictionaryImages images = BuildHeadDictionary({{"HCSTARA", {'H', 'i', 0}}});
  WriteWholeFile(folder + "/chat.HDX", std::string(images.index.begin(), images.index.end()));
  WriteWholeFile(folder + "/chat.HDD", std::string(images.data.begin(), images.data.end()));
}

bool Has(const std::vector<std::string>& steps, const std::string& part) {
  return std::any_of(steps.begin(), steps.end(),
                     [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

// Runs the program's WinMain on the null display in a fresh current folder, with the program
// folder of the build (its stand-in library) and a game-data folder that exists only when asked.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    oldFolder_ = std::filesystem::current_path();
    plat::SetCurrentDirectoryA(folder_.path().c_str());
    WriteDictionary(folder_.path());
    plat::SetProgramFolder(std::string(KESTRANE_BINARY_DIR) + "/game");
    plat::SetGameDataFolder(folder_ / "gamedata");
    startupBackend = "null";
    startupTrace = [this](const char* step) { steps_.emplace_back(step); };
    gameHooks.getGameOptions = [] { return 0; };
    gameHooks.stillPicture = [this](uint32_t id, int ms, const char* text) {
      stills_.push_back({CodeText(id), ms, text ? text : ""});
    };
    Boxes().clear();
    previousBox_ = SetErrorBoxProc(RecordBox);
  }
  void TearDown() override {
    SetErrorBoxProc(previousBox_);
    plat::CloseBackend();
    plat::SetProgramFolder("");
    plat::SetGameDataFolder("./gamedata");
    std::filesystem::current_path(oldFolder_);
  }

  int Run(std::string commandLine) { return WinMain(1, 0, commandLine.data(), 1); }

  // A resource library of one 'PICT' per code, each a few bytes (the stills are not decoded).
  void WriteLibrary(const std::string& path, std::vector<std::string> codes = {}) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    LibraryContents contents;
    for (const std::string& code : codes) {
      AddLibraryResource(&contents, FourCharCode("PICT"), {FourCharCode(code), code, {1, 2, 3, 4}});
    }
    if (codes.empty()) AddLibraryResource(&contents, FourCharCode("DATA"), {1, "x", {0}});
    ASSERT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
  }

  TempFolder folder_;
  std::filesystem::path oldFolder_;
  std::vector<std::string> steps_;
  std::vector<Still> stills_;
  GLErrorBoxProc previousBox_ = nullptr;
};

TEST_F(Startup, StartsTheLibraryInOrderPlaysTheIntroAndTakesEverythingDownAgain) {
  ASSERT_EQ(Run("-w"), 0);
  // Start-up: classes, main window, then the library in its documented order.
  const char* order[] = {
      "LoadLibrary BWCC32.DLL", "RegisterClassExA QuonMainWnd", "RegisterClassExA QuonBalloonWnd",
      "RegisterClassExA QuonWinG", "RegisterClassExA QuonCustom", "RegisterClassExA QuonBackground",
      "RegisterClassExA QuonIntro", "ClearSystemPalette", "GetSysColors", "LoadSmackerDLL",
      "OpenBackend", "CreateWindowExA QuonMainWnd", "SetMainPalette", "SetRGBPalette", "FindCD",
      "ClearErrLog", "InitGLDirectDraw", "AdjustMainOffportWindowLink", "SetOffscreenAllocation",
      "InitGLMMgr", "AllocNewMemPool", "InitKVBlitter", "InitKvLibProcessing", "InitGLPict",
      "InitGLFont", "InitGLClock", "InitGLKeys", "InitGLMouse", "SoundFx_Init", "InitGLMovie",
      "SMK_InitGLMovie", "AddKvLibDesciptor", "InitTTipManager", "URSetMax", "AllocateOffport2",
      "CreateWindowExA QuonIntro", "PreloadSprites", "Intro", "HeadDictionary Open chat",
      "RunSession", "AppExit", "FreeSmackerDLL",
      // Shutdown, in its own order.
      "ShutdownTTipManager", "ShutdownKvLibProcessing", "ShutdownGLMovie", "SoundFx_Shutdown",
      "ShutdownGLMouse", "ShutdownGLKeys", "ShutdownGLClock", "DeallocMemPool", "DisposeOffport2",
      "ShutDownGLMem", "ShutdownGLDirectDraw"};
  int at = 0;
  for (const char* step : order) {
    const int found = Find(steps_, step, at);
    ASSERT_GE(found, 0) << step << " missing or out of order";
    at = found + 1;
  }
  EXPECT_EQ(sgExclusive, 0);
  // The first library is the program's own, from the program folder.
  EXPECT_EQ(steps_[static_cast<size_t>(Find(steps_, "AddKvLibDesciptor"))],
            "AddKvLibDesciptor " + std::string(KESTRANE_BINARY_DIR) + "/game/kestkav.cam");
  // Without videos the intro shows its pictures, the version over the first; the exit shows
  // three more.
  ASSERT_EQ(stills_.size(), 6u);
  const Still expected[] = {{"I003", 3000, "KESTRANE 2 DEMO v0.22"}, {"I004", 3000, ""},
                            {"I005", 7000, ""},  {"I000", 25000, ""},
                            {"I001", 25000, ""}, {"I002", 25000, ""}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(stills_[i].code, expected[i].code);
    EXPECT_EQ(stills_[i].ms, expected[i].ms);
    EXPECT_EQ(stills_[i].text, expected[i].text);
  }
  // Everything made is gone.
  EXPECT_EQ(hMainWnd, 0);
  EXPECT_EQ(hIntroWnd, 0);
  EXPECT_EQ(hWorldMap, 0);
  EXPECT_EQ(gpPlayOffport, nullptr);
  EXPECT_EQ(mainWndHDC, nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Startup, WithoutTheGameDataFolderNoCdIsFoundAndNoMusicLibraryOpens) {
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(cdFound, 0);
  EXPECT_FALSE(Has(steps_, "ks2music.cam"));
  // The head caches need the CD: only the dictionary opens.
  EXPECT_FALSE(Has(steps_, "HeadBMPCache"));
}

TEST_F(Startup, TheGameDataFolderIsTheCdWithItsMusicCinematicsAndHeads) {
  WriteLibrary(folder_ / "gamedata/KESTRANE/ks2music.cam");
  WriteLibrary(folder_ / "gamedata/KESTRANE/kestcine.cam", {"I000", "I001", "I002"});
  std::filesystem::create_directories(folder_ / "gamedata/KESTRANE/ART/UVAMOSK");
  WriteWholeFile(folder_ / "gamedata/KESTRANE/ART/UVAMOSK/U4N.BMP", std::string(kHeadPictureBytes, '\0'));
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(cdFound, 1);
  EXPECT_STREQ(cdPath, "D:\\KESTRANE\\");
  const int music = Find(steps_, "AddKvLibDesciptor D:\\KESTRANE\\ks2music.cam");
  const int cine = Find(steps_, "AddKvLibDesciptor D:\\KESTRANE\\kestcine.cam");
  ASSERT_GE(music, 0);
  ASSERT_GE(cine, 0);
  EXPECT_LT(music, cine);
  // Nine neutral images of each of the nine heads, from each head's folder.
  const int first = Find(steps_, "SetImagePath D:\\KESTRANE\\ART\\CHCHT\\");
  ASSERT_GE(first, 0);
  EXPECT_EQ(steps_[static_cast<size_t>(first) + 1], "GetImage C0N");
  EXPECT_GE(Find(steps_, "SetImagePath D:\\KESTRANE\\ART\\SKIR\\"), first);
  EXPECT_EQ(std::count_if(steps_.begin(), steps_.end(),
                          [](const std::string& s) { return s.rfind("GetImage ", 0) == 0; }),
            81);
  EXPECT_TRUE(Has(steps_, "GetImage S8N"));
  // The pictures that are there are kept (here one), and the difference cache keeps 100.
  ASSERT_NE(pHeadMainCache, nullptr);
  EXPECT_EQ(pHeadMainCache->GetCacheSize(), 100);
  EXPECT_EQ(pHeadNeutralCache->GetNumItems(), 1);
  EXPECT_NE(pHeadNeutralCache->FindData("U4N", nullptr), nullptr);
  EXPECT_STREQ(pHeadNeutralCache->GetImagePath(), "D:\\KESTRANE\\ART\\SKIR\\");
}

TEST_F(Startup, WithoutItsDictionaryTheProgramEndsWithMinusFour) {
  std::filesystem::remove(folder_ / "chat.HDX");
  ASSERT_EQ(Run(""), -4);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Could not open dictionary");
  EXPECT_FALSE(Has(steps_, "RunSession"));
}

TEST_F(Startup, TheDeveloperSwitchesChooseTheirFolders) {
  WriteLibrary(folder_ / "gamedata/KESTRANE/ks2music.cam");
  ASSERT_EQ(Run("-musicdir -kavdrive E -sfxdir snd\\"), 0);
  // The music comes from the developer folder (not there), never from the CD.
  EXPECT_FALSE(Has(steps_, "D:\\KESTRANE\\ks2music.cam"));
  EXPECT_FALSE(Has(steps_, "HeadBMPCache"));
  EXPECT_EQ(kavorheimDrive, 'E');
}

TEST_F(Startup, AnUnknownSwitchEndsAtOnceWithZeroAndItsName) {
  ASSERT_EQ(Run("-NOSOUND -bogus"), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Unknown parameter -bogus\n");
  EXPECT_FALSE(Has(steps_, "OpenBackend"));
  EXPECT_EQ(sgDisableSound, 1);

  // A bad twentieth word is never read: the program starts.
  steps_.clear();
  Boxes().clear();
  std::string line;
  for (int i = 0; i < 19; ++i) line += "-nosound ";
  ASSERT_EQ(Run(line + "-bogus"), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Has(steps_, "RunSession"));
}

TEST_F(Startup, ASecondCopyInTheSameFolderLeavesAtOnceOneElsewhereStarts) {
  const int held = plat::AcquireFolderLock(singleCopyLockName.c_str());
  ASSERT_GE(held, 0);
  ASSERT_EQ(Run(""), 0);
  EXPECT_FALSE(Has(steps_, "OpenBackend"));
  EXPECT_FALSE(Has(steps_, "LoadLibrary"));

  // In another folder the lock is another file.
  TempFolder other;
  WriteDictionary(other.path());
  plat::SetCurrentDirectoryA(other.path().c_str());
  ASSERT_EQ(Run(""), 0);
  EXPECT_TRUE(Has(steps_, "RunSession"));
  plat::ReleaseFolderLock(held);
  // The lock went with the run: the folder can be taken again.
  const int again = plat::AcquireFolderLock(singleCopyLockName.c_str());
  EXPECT_GE(again, 0);
  plat::ReleaseFolderLock(again);
}

TEST_F(Startup, ALockThatCannotBeMadeIsNoSecondCopy) {
  // Something that is not a file stands where the lock would be: the program still starts.
  std::filesystem::create_directory(folder_ / singleCopyLockName);
  EXPECT_EQ(plat::AcquireFolderLock(singleCopyLockName.c_str()), plat::kFolderLockUnavailable);
  ASSERT_EQ(Run(""), 0);
  EXPECT_TRUE(Has(steps_, "RunSession"));
}

TEST_F(Startup, TheIntroReadsTheProfileAndPlaysTheVideosThatExist) {
  // The first video plays, the second does not: its picture stands in.
  std::vector<uint32_t> videos;
  gameHooks.fullScreenVideo = [&](uint32_t id) {
    videos.push_back(id);
    return id == 0xFFFFFFFFu ? 1 : 0;
  };
  ASSERT_EQ(Run(""), 0);
  ASSERT_EQ(videos.size(), 2u);
  EXPECT_EQ(CodeText(videos[1]), "INT2");
  ASSERT_GE(stills_.size(), 2u);
  EXPECT_EQ(stills_[0].code, "I004");
  EXPECT_EQ(stills_[1].code, "I005");
}

TEST_F(Startup, APaperSmallerThanItsBufferIsCopiedOnlyAsFarAsItsRows) {
  // A 16 by 4 paper: 64 bytes of rows where the buffer takes 8192.
  std::vector<ProgramResourceEntry> entries(1);
  entries[0].type = plat::RT_BITMAP;
  entries[0].id = 2;
  entries[0].bytes = PackedDib8(16, 4, std::vector<uint8_t>(64, 7), ProgramBitmapColors());
  std::vector<uint8_t> image;
  std::string why;
  ASSERT_TRUE(BuildProgramResourceFile(entries, &image, &why)) << why;
  ASSERT_TRUE(plat::UseProgramResourceImage(image, &why)) << why;
  std::memset(dialogPaperBuffer, 0, sizeof(dialogPaperBuffer));
  ASSERT_EQ(InitFirstInstance(1), 1);
  ASSERT_EQ(DisplayMainWindow(1), 0);
  ASSERT_NE(dialogPaper, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(dialogPaperBuffer, dialogPaperBuffer + 64), std::vector<uint8_t>(64, 7));
  EXPECT_EQ(std::count(dialogPaperBuffer + 64, std::end(dialogPaperBuffer), 0), 8192 - 64);
  for (plat::HGDIOBJ* object : {&dialogPaper, &hGrayBrush, &grayBrush}) {
    if (*object != nullptr) plat::DeleteObject(*object);
    *object = nullptr;
  }
  plat::DeleteDC(compatHDC);
  compatHDC = nullptr;
  plat::ReleaseDC(hMainWnd, mainWndHDC);
  mainWndHDC = nullptr;
  plat::DestroyWindow(hMainWnd);
  hMainWnd = 0;
  plat::ResetProgramResources();
}

// A window class that does not register (here: the classes registered twice) ends the program
// through the assertion, recorded under the entry's name.
class ClassRegistration : public NullBackendTest {};

TEST_F(ClassRegistration, AClassThatDoesNotRegisterEndsTheProgramUnderTheEntrysName) {
  TempFolder folder;
  ASSERT_EQ(InitFirstInstance(1), 1);
  EXPECT_EXIT(
      {
        std::filesystem::current_path(folder.path());
        SetAssertShutdown(&NullProc);
        InitFirstInstance(1);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  const std::string record = ReadWholeFile(folder / "DEBUG.TXT");
  EXPECT_EQ(record.rfind("\nAssertion failed: main, line ", 0), 0u) << record;
}

// --- the helpers ---------------------------------------------------------------------------------

class StartupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    oldFolder_ = std::filesystem::current_path();
    plat::SetCurrentDirectoryA(folder_.path().c_str());
    WriteWholeFile(folder_ / "data.bin", "0123456789");
  }
  void TearDown() override { std::filesystem::current_path(oldFolder_); }
  TempFolder folder_;
  std::filesystem::path oldFolder_;
};

TEST_F(StartupFiles, LoadDataReadsExactlyWhatFitsAndRefusesTheRest) {
  struct Case {
    const char* path;
    int32_t offset, length, capacity;
    int result;
    const char* bytes;  // what lands in the buffer
  } cases[] = {
      {"data.bin", 2, 4, 8, 1, "2345"},
      {"data.bin", 8, 4, 8, 0, "89"},       // short read
      {"data.bin", 6, -1, 8, 1, "6789"},    // the rest of the file
      {"data.bin", 0, -1, 4, 1, "0123"},    // the rest, but no more than the buffer holds
      {"data.bin", 0, 9, 4, 0, ""},         // more than the buffer: refused before reading
      {"data.bin", 0, 0, 8, 0, ""},
      {"data.bin", -3, 2, 8, 0, ""},
      {"missing.bin", 0, 2, 8, 0, ""},
      {nullptr, 0, 2, 8, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.length));
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(LoadData(c.path, buffer, c.offset, c.length, c.capacity), c.result);
    EXPECT_EQ(std::string(buffer, std::strlen(c.bytes)), c.bytes);
    // Nothing is written past the capacity.
    for (int i = c.capacity; i < 12; ++i) EXPECT_EQ(buffer[i], '#');
  }
  EXPECT_EQ(LoadData("data.bin", nullptr, 0, 2, 8), 0);
}

TEST_F(StartupFiles, CreateFilenamePrefersTheCurrentFolderThenTheCd) {
  char out[64];
  EXPECT_STREQ(CreateFilename("data.bin", out, sizeof out), "data.bin");
  EXPECT_STREQ(CreateFilename("movie.smk", out, sizeof out), "movie.smk");
  cdFound = 1;
  std::strcpy(cdPath, "D:\\KESTRANE\\");
  EXPECT_STREQ(CreateFilename("data.bin", out, sizeof out), "data.bin");
  EXPECT_STREQ(CreateFilename("movie.smk", out, sizeof out), "D:\\KESTRANE\\movie.smk");
  EXPECT_STREQ(CreateFilename("movie.smk", out, 6), "D:\\KE");
}

// The software cursor's requests: a rectangle to repair is invalidated in the window and
// reported repaired; anything else, or a request without a window or rectangle, is left alone.
class CursorRequests : public NullBackendTest {};

TEST_F(CursorRequests, ARemovedCursorsRectangleIsInvalidatedInItsWindow) {
  const plat::HWND window = RecordingWindow::Create(0, plat::WS_POPUP | plat::WS_VISIBLE);
  ASSERT_NE(window, 0);
  RECT cursor{100, 120, 116, 140};
  RECT update{};
  struct Case {
    intptr_t window;
    int32_t message;
    const RECT* rect;
    int32_t answer;
    bool invalidates;
  } cases[] = {
      {static_cast<intptr_t>(window), GL_CURSOR_REMOVE, &cursor, 1, true},
      {static_cast<intptr_t>(window), GL_CURSOR_REMOVE, nullptr, 0, false},
      {0, GL_CURSOR_REMOVE, &cursor, 0, false},
      {static_cast<intptr_t>(window), 3, &cursor, 0, false},
      {static_cast<intptr_t>(window), 0, &cursor, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + (c.rect ? " with" : " without") + " a rectangle");
    plat::ValidateRect(window, nullptr);
    EXPECT_EQ(CursorCallbackProc(c.window, c.message, 0, reinterpret_cast<intptr_t>(c.rect)),
              c.answer);
    EXPECT_EQ(plat::GetUpdateRect(window, &update, false), c.invalidates);
    if (c.invalidates) {
      EXPECT_EQ(update.left, cursor.left);
      EXPECT_EQ(update.top, cursor.top);
      EXPECT_EQ(update.right, cursor.right);
      EXPECT_EQ(update.bottom, cursor.bottom);
    }
  }
  plat::DestroyWindow(window);
}

class MemoryCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    startupTrace = [this](const char* step) { steps_.emplace_back(step); };
    gameHooks.userMessage = [this](const char* title, const char* text, int, int) {
      titles_.emplace_back(title);
      texts_.emplace_back(text);
      return answer_;
    };
  }
  std::vector<std::string> steps_, titles_, texts_;
  int answer_ = 1;
};

TEST_F(MemoryCheck, AsksOnlyOnASmallMachineWithAnimatedBuildingsAndEmptiesThemWhenForced) {
  struct Case {
    int megabytes, secondFrameWidth, forcedBefore, answer;
    bool asks;
    int forcedAfter;
  } cases[] = {
      {8, 10, 0, 1, true, 1},  {8, 10, 0, 2, true, 0},  {11, 10, 0, 1, true, 1},
      {12, 10, 0, 1, false, 0}, {8, 1, 0, 1, false, 0}, {64, 10, 1, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.megabytes) + " MB, width " + std::to_string(c.secondFrameWidth));
    steps_.clear();
    titles_.clear();
    texts_.clear();
    forceSmallSprites = static_cast<int8_t>(c.forcedBefore);
    answer_ = c.answer;
    TestMemoryWith(c.megabytes, c.secondFrameWidth);
    ASSERT_EQ(titles_.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(titles_[0], "Possible memory shortage");
      EXPECT_NE(texts_[0].find("This machine has " + std::to_string(c.megabytes) + " megabytes"),
                std::string::npos);
    }
    EXPECT_EQ(forceSmallSprites, c.forcedAfter);
    EXPECT_EQ(Has(steps_, "EmptyBuildingAnimations 52"), c.forcedAfter == 1);
  }
}

}  // namespace startup_test
