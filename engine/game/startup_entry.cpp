#include "engine/game/startup_entry.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <span>

#include "commands/network_services.h"
#include "engine/game/allocation_registry.h"
#include "engine/game/assertion.h"
#include "engine/game/command_line.h"
#include "engine/game/dynamic_data.h"
#include "engine/game/intro.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/res/resource_library.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/program_resources.h"
#include "platform/state_reset.h"
#include "platform/system_queries.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"

namespace {

constexpr uint32_t kClassStyle =
    plat::CS_VREDRAW | plat::CS_HREDRAW | plat::CS_DBLCLKS | plat::CS_OWNDC;  // 0x2B
constexpr int kWindowExtraBytes = 16;
constexpr plat::HICON kIconResource = 3;
constexpr plat::HICON kSmallIconResource = 4;
constexpr int kCommandWords = 20;
constexpr int32_t kExitPictureMs = 25000;
constexpr int32_t kSmallMemoryMegabytes = 12;
constexpr int kBuildingAnimationLists = 52;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kPaperBitmap = 2;
constexpr int kAcceleratorTable = 400;
constexpr int kGreyBitmap = 55;
constexpr int kFirstPlanetColour = 10;
constexpr int kLastPlanetColour = 245;

// Held for the program's life; a second copy in the same folder cannot take it.
int singleCopyLock = -1;

void Trace(const char* step) { NoteStartupStep(step); }

void TraceText(const std::string& step) { Trace(step.c_str()); }

bool RegisterOneClass(const char* name, plat::WNDPROC proc) {
  plat::WNDCLASSEXA wc;
  wc.style = kClassStyle;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kWindowExtraBytes;
  wc.hInstance = thisInstance;
  wc.hIcon = kIconResource;
  wc.hIconSm = kSmallIconResource;
  wc.hCursor = 0;        // the standard arrow
  wc.hbrBackground = 0;  // the null brush: every window paints itself
  wc.lpszClassName = name;
  TraceText(std::string("RegisterClassExA ") + name);
  return plat::RegisterClassExA(&wc) != 0;
}

// The main window's accelerator table 400, from the program's resources.
void LoadMainAccelerators() {
  Trace("LoadAccelerators 400");
  hAccel = plat::LoadAcceleratorsA(thisInstance, plat::MAKEINTRESOURCEA(kAcceleratorTable));
}

// LoadDIB reads the program's bitmaps from its resources.
bool FindProgramBitmap(int resourceId, const uint8_t** data, size_t* size) {
  const std::span<const uint8_t> bytes =
      plat::FindProgramResource(plat::RT_BITMAP, static_cast<uint32_t>(resourceId));
  if (bytes.empty()) return false;
  *data = bytes.data();
  *size = bytes.size();
  return true;
}

// How many bytes the paper bitmap's rows take (LoadDIB has checked them inside the resource).
size_t PaperBitsBytes() {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!FindProgramBitmap(kPaperBitmap, &data, &size) || size < sizeof(plat::BITMAPINFOHEADER)) return 0;
  plat::BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof(header));
  const int64_t rows = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
  return static_cast<size_t>(int64_t{plat::DibRowBytes(header.biWidth, header.biBitCount)} * rows);
}

// Shows the game cursor. The play port keeps no cursor (each paint draws it for its copy), so the
// library's show must not draw it into the port, where it would stay when the cursor moves.
void ShowGameCursor() {
  Offport* const port = gpPlayOffport;
  GLCursorActivate(nullptr);
  GLCursorShow(1);
  GLCursorActivate(port);
}

}  // namespace

int AppInit(plat::HINSTANCE hInstance) {
  (void)hInstance;
  screenWidth = kScreenWidth;
  screenHeight = kScreenHeight;
  Trace("ClearSystemPalette");
  ClearSystemPalette();
  Trace("GetSysColors");
  GetSysColors();
  Trace("LoadSmackerDLL");
  LoadSmackerDLL();
  return 0;
}

int DisplayMainWindow(int nCmdShow) {
  // The display system comes up with the window it shows: full screen or, with "-w", a window.
  plat::DisplayConfig config;
  config.windowed = sgExclusive == 0;
  config.depth = sgBitDepth;
  config.virtualClock = startupBackend == "null";
  Trace("OpenBackend");
  if (!plat::OpenBackend(startupBackend, config)) return 0xFFFE;
  Trace("CreateWindowExA QuonMainWnd");
  hMainWnd = plat::CreateWindowExA(0, "QuonMainWnd", "Kestrane 2: Altar Strife", plat::WS_POPUP, 0,
                                   0, kScreenWidth, kScreenHeight, 0, 0, thisInstance, nullptr);
  if (hMainWnd == 0) return 0xFFFE;
  mainWndHDC = plat::GetDC(hMainWnd);
  Trace("SetMainPalette");
  SetMainPalette();
  colorBits = plat::GetDeviceCaps(mainWndHDC, plat::BITSPIXEL);
  colorPlanes = plat::GetDeviceCaps(mainWndHDC, plat::PLANES);
  compatHDC = plat::CreateCompatibleDC(mainWndHDC);
  SetProgramBitmapFinder(FindProgramBitmap);
  Trace("LoadDIB 2");
  dialogPaper = LoadDIB(hMainWnd, kPaperBitmap);
  if (dialogPaper != nullptr && DIBits != nullptr) {
    // A paper smaller than the buffer leaves the rest of it as it was, rather than reading on.
    std::memcpy(dialogPaperBuffer, DIBits, std::min(sizeof(dialogPaperBuffer), PaperBitsBytes()));
  }
  Trace("LoadDIB 55");
  grayBrush = LoadDIB(hMainWnd, kGreyBitmap);
  hGrayBrush = grayBrush != nullptr ? plat::CreatePatternBrush(grayBrush) : nullptr;
  LoadMainAccelerators();
  plat::ShowWindow(hMainWnd, nCmdShow == 0 ? plat::SW_SHOWNORMAL : nCmdShow);
  plat::UpdateWindow(hMainWnd);
  for (int i = kFirstPlanetColour; i <= kLastPlanetColour; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  Trace("SetRGBPalette");
  SetRGBPalette();
  return 0;
}

void TestMemoryWith(int32_t megabytes, int32_t secondFrameWidth) {
  if (!forceSmallSprites && (megabytes >= kSmallMemoryMegabytes || secondFrameWidth < 2)) return;
  if (!forceSmallSprites) {
    SetRGBPalette();
    char text[512];
    std::snprintf(text, sizeof(text),
                  "This machine has %d megabytes of memory.  To improve game performance, we "
                  "recommend not loading building animations. You may change your mind by "
                  "changing the 'Force Small Sprites' option in the game options menu.\n\nShall "
                  "we use the reduced sprite set?",
                  megabytes);
    forceSmallSprites = UserMessage("Possible memory shortage", text, 24, nullptr, 0) == 1 ? 1 : 0;
  }
  if (forceSmallSprites) {
    TraceText("EmptyBuildingAnimations " + std::to_string(kBuildingAnimationLists));
    EmptyBuildingAnimations();
  }
}

void TestMemory() {
  const int32_t megabytes = static_cast<int32_t>(plat::InstalledMemoryBytes() >> 20) + 1;
  TestMemoryWith(megabytes, FirstBuildingSecondFrameWidth());
}

void GameExit(int disconnect) {
  inGame = 0;
  CleanUpNetSave();
  if (disconnect && netType != 0) DisconnectPlayer(localHumanPlayer, 0);
  EndVideo();
  KillWinGWindows();
  FreeBackBuf();
  UnloadAllSprites();
  // The planet picture is a registry block; free it through its owner, before the registry is
  // reset, so its pointers clear.
  FreeWorldView();
  InitMemAlloc();
  if (disconnect) NetShutdown();
}

void AppExit() {
  Trace("AppExit");
  for (const char* code : {"I000", "I001", "I002"}) {
    PlayStillPic(KVLibCode(code[0], code[1], code[2], code[3]), kExitPictureMs, nullptr);
  }
  CloseGameCursor();
  GameExit(1);
  DestroyIntroWnd();
  if (mainWndHDC != nullptr && hPalOld != nullptr) plat::SelectPalette(mainWndHDC, hPalOld, false);
  if (hPalApp != nullptr) plat::DeleteObject(hPalApp);
  hPalApp = nullptr;
  hPalOld = nullptr;
  for (plat::HGDIOBJ* object : {&grayBrush, &hGrayBrush, &dialogPaper}) {
    if (*object != nullptr) plat::DeleteObject(*object);
    *object = nullptr;
  }
  if (hAccel != nullptr) plat::DestroyAcceleratorTable(hAccel);
  hAccel = nullptr;
  if (compatHDC != nullptr) plat::DeleteDC(compatHDC);
  compatHDC = nullptr;
  if (mainWndHDC != nullptr) plat::ReleaseDC(hMainWnd, mainWndHDC);
  mainWndHDC = nullptr;
  InitMemAlloc();
  Trace("FreeSmackerDLL");
  FreeSmackerDLL();
  FreeOtherDLLs();
  if (hMainWnd != 0 && plat::IsWindow(hMainWnd)) plat::DestroyWindow(hMainWnd);
  hMainWnd = 0;
  plat::PostQuitMessage(0);
  ShutdownKavorGame();
}

// A class that does not register ends the program through the assertion, recorded under the
// entry's name with the line of that class.
#define KASSERT_MAIN(cond) ((cond) ? static_cast<void>(0) : _Assert("main", __LINE__))

int InitFirstInstance(plat::HINSTANCE hInstance) {
  (void)hInstance;
  KASSERT_MAIN(RegisterOneClass("QuonMainWnd", MainWndProc));
  KASSERT_MAIN(RegisterOneClass("QuonBalloonWnd", BalloonWndProc));
  KASSERT_MAIN(RegisterOneClass("QuonWinG", WinGWndProc));
  KASSERT_MAIN(RegisterOneClass("QuonCustom", CustomWnd));
  KASSERT_MAIN(RegisterOneClass("QuonBackground", BackWndProc));
  KASSERT_MAIN(RegisterOneClass("QuonIntro", IntroWndProc));
  return 1;
}

#undef KASSERT_MAIN

int WinMain(plat::HINSTANCE hInstance, plat::HINSTANCE hPrevInstance, char* lpszCmdParam,
            int nCmdShow) {
  ResetCommandLineSwitches();
  // A copy already running in this folder keeps the field; this one leaves quietly.
  Trace("AcquireFolderLock");
  singleCopyLock = plat::AcquireFolderLock(singleCopyLockName.c_str());
  if (singleCopyLock == plat::kFolderLockHeld) return 0;
  // A lock that cannot be made (a folder that cannot be written) is no sign of another copy:
  // this one starts without it.
  struct LockRelease {
    ~LockRelease() {
      plat::ReleaseFolderLock(singleCopyLock);
      singleCopyLock = -1;
    }
  } lockRelease;

  char* argv[kCommandWords] = {};
  const int words = BreakupCmdLine(lpszCmdParam, &argv[1], kCommandWords - 1);
  if (!ProcessCmdLine(words + 1, argv)) return 0;

  LoadOtherDLLs();
  BWCCRegister(hInstance);
  InitMemAlloc();
  thisInstance = hInstance;
  if (hPrevInstance == 0) InitFirstInstance(hInstance);
  if (AppInit(hInstance) != 0) return -2;
  LocalSrand(plat::GetTickCount());
  if ((DisplayMainWindow(nCmdShow) & 0xFFFF) != 0) {
    plat::CloseBackend();
    return -3;
  }
  FindCD();
  if (!InitKavorGame(hInstance, hMainWnd)) {
    plat::CloseBackend();
    return -1;
  }
  curDialog = DLG_NONE;
  CreateIntroWnd();
  if (colorBits == 4) {
    UserMessage("Possible display problems",
                "Kestrane 2 is designed to run with at least 256-colors and may look odd with your "
                "current settings.\n\nSet the number of screen colors by using the windows setup "
                "program, control panel, or your video card configuration program.",
                4, nullptr, 0);
  }
  Trace("PreloadSprites");
  PreloadSprites();
  InitGameCursor(hIntroWnd);
  Trace("Intro");
  Intro();
  ShowGameCursor();
  FreeSmackerDLL();
  LoadSmackerDLL();
  MySrand(static_cast<uint32_t>(std::time(nullptr)));
  if (!InitHeads()) {
    plat::CloseBackend();
    return -4;
  }
  InitDynamicData();
  Trace("RunSession");
  RunSession();
  AppExit();
  plat::CloseBackend();
  return 0;
}

KESTRANE_STATE_RESET(kResetState, [] { singleCopyLock = -1; });
