/*
 * Brings up the display, memory, input, sound, movies and resource libraries, and takes them down
 * again. It also finds the CD and files, makes the intro and play windows, and runs the software
 * cursor. FindCD has to run before InitKavorGame and InitHeads, because cdFound and cdPath decide
 * where they look for data. The windows come after InitKavorGame, since their cursor uses the
 * loaded libraries and gpPlayOffport. Most steps announce themselves through startupTrace before
 * they run.
 */
#include "engine/game/startup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/game/command_line.h"
#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "gamelib/core/error_log.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/clock_and_random.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/tooltips.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/path_translation.h"
#include "platform/processes.h"
#include "platform/state_reset.h"
#include "platform/system_queries.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"

plat::HINSTANCE thisInstance = 0;
uint8_t dialogPaperBuffer[8192] = {};
plat::HBITMAP grayBrush = nullptr;
int32_t colorBits = 0;
int32_t colorPlanes = 0;
int32_t screenWidth = 640;
int32_t screenHeight = 480;
plat::HWND hIntroWnd = 0;
int32_t cdFound = 0;
char cdPath[plat::MAX_PATH] = "";
// Points at a stub that returns 1, so it can be called without a null test.
int32_t (*BWCCRegister)(plat::HINSTANCE) = NullInstance;

std::string startupBackend = "sdl2";
std::string developerMusicFolder = "C:\\KS2DEV\\MUSIC\\";
std::string developerCinematicsFolder = "C:\\KS2DEV\\CINE\\";
std::string singleCopyLockName = "kestrane.lck";
std::function<void(const char* step)> startupTrace;

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint32_t kChildStyle = plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_CLIPSIBLINGS |
                                 plat::WS_CLIPCHILDREN;
constexpr uint32_t kErrorLogMask = 0x80000091u;
constexpr int32_t kMemoryWanted = 2048000;
constexpr int32_t kMemoryMinimum = 8192000;
constexpr int32_t kFirstPoolSize = 2048000;
constexpr int32_t kFirstPoolHandles = 1024;
constexpr int32_t kOffscreenAllocationMode = 5;
constexpr int32_t kLibrarySlots = 10;
constexpr int32_t kMaxGlyphSize = 40;
constexpr int kHeadCacheCapacity = 100;

// The libraries opened at start-up, closed with the library processing.
std::vector<MPHandle> openLibraries;
// The play window, from its creation (hWorldMap only once its surface stands).
plat::HWND playWindow = 0;
// The cursor's image set, once loaded.
MPHandle cursorImage = nullptr;

void Trace(const char* step) { NoteStartupStep(step); }

void TraceText(const std::string& step) { Trace(step.c_str()); }

// Tests by really opening the file for reading, so a file that exists but cannot be read counts as
// absent.
bool FileOpens(const std::string& name) {
  const plat::HANDLE h = plat::CreateFileA(name.c_str(), plat::GENERIC_READ, plat::FILE_SHARE_READ,
                                           nullptr, plat::OPEN_EXISTING, 0, -1);
  if (h == plat::INVALID_HANDLE_VALUE) return false;
  plat::CloseHandle(h);
  return true;
}

// Adds the slash only when the folder lacks one; an empty folder yields the bare name, which is
// then looked for in the current folder.
std::string InProgramFolder(const char* name) {
  std::string folder = plat::GetProgramFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

// Opens one resource library and keeps it; false when it is not there.
bool OpenLibrary(const std::string& path) {
  if (!FileOpens(path)) return false;
  TraceText("AddKvLibDesciptor " + path);
  MPHandle lib = AddKvLibDesciptor(path.c_str());
  if (lib == nullptr) return false;
  openLibraries.push_back(lib);
  return true;
}

// The six libraries in their order, each from the first place that has it.
void OpenResourceLibraries() {
  // The results are dropped on purpose of the search order: a library found nowhere is skipped and
  // start-up goes on.
  OpenLibrary(InProgramFolder("kestkav.cam"));
  OpenLibrary(std::string(sgDirSFX) + "ks2sound.cam");
  // With kavorSoundDebug set the CD is not tried for the music; without it and without a CD, no
  // music library is opened.
  if (kavorSoundDebug) {
    OpenLibrary(developerMusicFolder + "ks2music.cam");
  } else if (cdFound) {
    OpenLibrary(std::string(cdPath) + "ks2music.cam");
  }
  for (const char* name : {"ks2segue.cam", "kestanim.cam"}) {
    // The program folder wins here and the CD is the fallback.
    if (!OpenLibrary(InProgramFolder(name)) && cdFound) OpenLibrary(std::string(cdPath) + name);
  }
  // The order is reversed for this library: CD first, then the program folder, then the developer
  // folder. The short-circuit tests stop at the first that opens, so only one copy is added.
  if (!(cdFound && OpenLibrary(std::string(cdPath) + "kestcine.cam")) &&
      !OpenLibrary(InProgramFolder("kestcine.cam"))) {
    OpenLibrary(developerCinematicsFolder + "kestcine.cam");
  }
}

// The software cursor asks its window to repair what it leaves and where it moved.
int32_t CursorHook(intptr_t userData, int32_t op, intptr_t a, intptr_t b) {
  return CursorCallbackProc(userData, op, a, b);
}

}  // namespace

void NoteStartupStep(const char* step) {
  // Calling an empty std::function throws, so the hook is tested first. As the name is passed
  // before the step runs, the last name heard is the step that was under way.
  if (startupTrace) startupTrace(step);
}

int32_t NullInstance(plat::HINSTANCE) { return 1; }
void NullProc() {}

void LoadOtherDLLs() {
  // The optional controls library is looked for by name; no such library exists on this
  // system, so the registration keeps its default.
  Trace("LoadLibrary BWCC32.DLL");
  BWCCRegister = NullInstance;
}

void FreeOtherDLLs() { BWCCRegister = NullInstance; }

// Takes the first CD-ROM drive from C to Z without checking that a disc is in it. When there is
// none, cdFound and cdPath keep their values.
int FindCD() {
  Trace("FindCD");
  const uint32_t drives = plat::GetLogicalDrives();
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    // Bit 0 stands for A, so drive D is tested with 1 << 3, that is 8.
    if ((drives & (1u << (letter - 'A'))) == 0) continue;
    const char root[4] = {letter, ':', '\\', '\0'};
    if (plat::GetDriveTypeA(root) != plat::DRIVE_CDROM) continue;
    std::snprintf(cdPath, sizeof(cdPath), "%sKESTRANE\\", root);
    cdFound = 1;
    return 1;
  }
  return 0;
}

// Writes the path to use for a file into out and returns out. The name as given is preferred; a
// null name leaves an empty string.
char* CreateFilename(const char* name, char* out, int size) {
  if (out == nullptr || size <= 0) return out;
  out[0] = '\0';
  if (name == nullptr) return out;
  std::string chosen = name;
  // The CD path is not tested, so the result may name a file that does not exist and the caller's
  // own open has to detect that.
  if (!FileOpens(name) && cdFound) chosen = std::string(cdPath) + name;
  // A path longer than the buffer is cut to size - 1 characters and still terminated.
  std::snprintf(out, static_cast<size_t>(size), "%s", chosen.c_str());
  return out;
}

// Reads part of a file into a buffer of capacity bytes and returns 1 or 0, not the number of
// bytes. On a failed read dst may already be partly overwritten.
int LoadData(const char* path, void* dst, int32_t offset, int32_t length, int32_t capacity) {
  if (path == nullptr || dst == nullptr || length == 0 || capacity <= 0) return 0;
  if (length < -1 || offset < 0) return 0;
  // A length the buffer cannot hold is refused; -1 reads what the file has, up to the buffer.
  if (length > capacity) return 0;
  const plat::HANDLE h = plat::CreateFileA(path, plat::GENERIC_READ, plat::FILE_SHARE_READ, nullptr,
                                           plat::OPEN_EXISTING, 0, -1);
  if (h == plat::INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  // The new position must equal the offset asked for; a failed seek returns 0xFFFFFFFF, which no
  // offset accepted above can match.
  if (plat::SetFilePointer(h, offset, nullptr, plat::FILE_BEGIN) == static_cast<uint32_t>(offset)) {
    const uint32_t want = length == -1 ? static_cast<uint32_t>(capacity) : static_cast<uint32_t>(length);
    uint32_t got = 0;
    // A short read fails only when an exact length was asked. With 60 bytes left and a capacity of
    // 100, length 80 gives 0 but -1 gives 1; even an empty read passes with -1.
    if (plat::ReadFile(h, dst, want, &got, nullptr)) result = (length == -1 || got == want) ? 1 : 0;
  }
  plat::CloseHandle(h);
  return result;
}

// Starts the subsystems in a fixed order. Failure of the display, the memory manager, the first
// pool or the fonts returns 0 at once, and nothing already started is undone here.
int InitKavorGame(plat::HINSTANCE hInstance, plat::HWND hWnd) {
  thisInstance = hInstance;
  // In exclusive mode without a debugger, the log level and the existing log are left alone.
  if (!sgExclusive || glDebuggerActive) {
    GLErrLogLevel = kErrorLogMask;
    Trace("ClearErrLog");
    ClearErrLog();
  }
  Trace("InitGLDirectDraw");
  if (!InitGLDirectDraw(hWnd, sgExclusive, kScreenWidth, kScreenHeight, sgBitDepth)) return 0;
  // Read only after the display is up, so it holds the depth the display reports rather than the
  // requested sgBitDepth.
  colorBits = glPixDepth;
  Trace("AdjustMainOffportWindowLink");
  AdjustMainOffportWindowLink(hWnd, 0, 0);
  Trace("SetOffscreenAllocation");
  SetOffscreenAllocation(kOffscreenAllocationMode);
  Trace("InitGLMMgr");
  if (!InitGLMMgr(kMemoryWanted, kMemoryMinimum)) return 0;
  Trace("AllocNewMemPool");
  if (AllocNewMemPool(kFirstPoolSize, kFirstPoolHandles) == nullptr) return 0;
  Trace("InitKVBlitter");
  InitKVBlitter(0);
  Trace("InitKvLibProcessing");
  InitKvLibProcessing(kLibrarySlots, 1);
  Trace("InitGLPict");
  InitGLPict(0);
  Trace("InitGLFont");
  if (!InitGLFont(kMaxGlyphSize, kMaxGlyphSize)) return 0;
  glProcessSystemEvents = 0;
  Trace("InitGLClock");
  InitGLClock();
  Trace("InitGLKeys");
  InitGLKeys();
  Trace("InitGLMouse");
  InitGLMouse();
  Trace("SoundFx_Init");
  // Sound start-up is called even when sound is disabled; the 0 tells it so.
  SoundFx_Init(sgDisableSound ? 0 : 1);
  Trace("InitGLMovie");
  InitGLMovie();
  Trace("SMK_InitGLMovie");
  SMK_InitGLMovie();
  // Has to follow InitKvLibProcessing, which sets up the library slots these fill.
  OpenResourceLibraries();
  Trace("InitTTipManager");
  InitTTipManager(KVLibCode('H', 'B', '1', '0'));
  Trace("URSetMax");
  URSetMax(0, 0, kScreenWidth, kScreenHeight);
  Trace("AllocateOffport2");
  // Same size as the update area set above, so the two must change together. InitGameCursor later
  // activates the cursor on this port.
  gpPlayOffport = AllocateOffport2(kScreenWidth, kScreenHeight, 0);
  return 1;
}

// Takes down what InitKavorGame started, ending with the memory manager and the display.
void ShutdownKavorGame() {
  Trace("ShutdownTTipManager");
  ShutdownTTipManager();
  Trace("ShutdownKvLibProcessing");
  ShutdownKvLibProcessing();
  // Only forgets the handles; the libraries themselves ended with the library processing above.
  openLibraries.clear();
  Trace("ShutdownGLMovie");
  ShutdownGLMovie();
  Trace("SoundFx_Shutdown");
  SoundFx_Shutdown();
  Trace("ShutdownGLMouse");
  ShutdownGLMouse();
  Trace("ShutdownGLKeys");
  ShutdownGLKeys();
  Trace("ShutdownGLClock");
  ShutdownGLClock();
  Trace("DeallocMemPool");
  DeallocMemPool(nullptr);
  Trace("DisposeOffport2");
  // The port is null when start-up stopped before its last step; clearing it afterwards keeps a
  // second call from disposing of it twice.
  if (gpPlayOffport != nullptr) DisposeOffport2(gpPlayOffport);
  gpPlayOffport = nullptr;
  Trace("ShutDownGLMem");
  ShutDownGLMem();
  Trace("ShutdownGLDirectDraw");
  ShutdownGLDirectDraw();
}

void CreateIntroWnd() {
  // Without a main window (headless runs) there is nothing to put it in.
  if (hIntroWnd != 0 || hMainWnd == 0) return;
  Trace("CreateWindowExA QuonIntro");
  const plat::HWND window =
      plat::CreateWindowExA(plat::WS_EX_TOPMOST, "QuonIntro", "", kChildStyle, 0, 0, kScreenWidth,
                            kScreenHeight, hMainWnd, 0, thisInstance, nullptr);
  // hIntroWnd stays 0 on failure, so a later call tries again.
  if (window == 0) return;
  hIntroWnd = window;
  InitGameCursor(hIntroWnd);
}

void DestroyIntroWnd() {
  if (hIntroWnd == 0) return;
  // The cursor's callback holds this window's handle, so it is detached before the window goes.
  CloseGameCursor();
  const plat::HWND window = hIntroWnd;
  // Cleared first because DestroyWindow sends messages before it returns, and code run by them
  // should already see no intro window.
  hIntroWnd = 0;
  if (plat::IsWindow(window)) plat::DestroyWindow(window);
}

void CreateWinGWindows() {
  // Tests playWindow rather than hWorldMap, which can still be 0 after the window exists; testing
  // that one could create a second window.
  if (hMainWnd == 0 || playWindow != 0) return;
  Trace("CreateWindowExA QuonBackground");
  // Its size message makes it hWorldMap once its surface stands.
  playWindow = plat::CreateWindowExA(plat::WS_EX_TOPMOST, "QuonBackground", nullptr, kChildStyle, 0,
                                     0, kScreenWidth, kScreenHeight, hMainWnd, 0, thisInstance,
                                     nullptr);
  // Sets the cursor callback again with this window, so repairs go here instead of to the intro
  // window.
  if (playWindow != 0) InitGameCursor(playWindow);
}

// Both handles are cleared before the window is destroyed, so handlers run by DestroyWindow no
// longer find it.
void KillWinGWindows() {
  const plat::HWND window = playWindow;
  playWindow = 0;
  hWorldMap = 0;
  if (window != 0 && plat::IsWindow(window)) plat::DestroyWindow(window);
}

// Opens the head dictionary, without which it returns 0, then preloads neutral pictures from the
// CD when there is one. Missing pictures do not change the result.
int InitHeads() {
  // The dictionary lies in the current folder, else beside the program.
  std::string dictionary = "chat";
  // The .HDX file serves only as the test; the dictionary is opened by its base name. If neither
  // place has it, the plain name is still tried and the failure is reported below.
  if (!FileOpens(dictionary + ".HDX")) {
    const std::string beside = InProgramFolder("chat");
    if (FileOpens(beside + ".HDX")) dictionary = beside;
  }
  Trace("HeadDictionary Open chat");
  if (!OpenHeadDictionary(dictionary.c_str())) {
    ErrorMsg("Could not open dictionary");
    return 0;
  }
  if (cdFound && !kavorheimDebug) {
    Trace("HeadBMPCache");
    TraceText("HeadDiffCache " + std::to_string(kHeadCacheCapacity));
    CreateHeadCaches();
    static const char kLetters[] = "CYHMRTUOS";
    static const char* const kFolders[] = {"ART\\CHCHT\\", "ART\\CYTH\\",    "ART\\HUMAN\\",
                                           "ART\\MAUG\\",  "ART\\RELU\\",    "ART\\TARTH\\",
                                           "ART\\UVAMOSK\\", "ART\\DEREV\\", "ART\\SKIR\\"};
    // Letters and folders are paired by position, so both lists must keep the same order and
    // length. Head 1 takes Y and ART\CYTH\, and asks for Y0N to Y8N.
    for (int head = 0; head < 9; ++head) {
      const std::string folder = std::string(cdPath) + kFolders[head];
      TraceText("SetImagePath " + folder);
      // Set before the inner loop, as the names passed to PreloadHeadNeutral carry no folder.
      SetHeadNeutralFolder(folder.c_str());
      for (int i = 0; i < 9; ++i) {
        char name[8];
        std::snprintf(name, sizeof(name), "%c%dN", kLetters[head], i);
        TraceText(std::string("GetImage ") + name);
        // A missing picture is not fatal: the films of that head show their still instead.
        PreloadHeadNeutral(name);
      }
    }
  }
  return 1;
}

// Attaches the software cursor to a window, whose handle goes to CursorCallbackProc with each
// call. The image is looked up once and kept for later windows.
void InitGameCursor(plat::HWND window) {
  if (cursorImage == nullptr) {
    const uint32_t crsr = KVLibCode('C', 'R', 'S', 'R');
    cursorImage = static_cast<MPHandle>(GetKvLibDataHandleEx(
        nullptr, KVLibCode('I', 'M', 'A', 'G'), static_cast<intptr_t>(crsr), KVLIB_ID_VALUE, 0));
    // Without the image no cursor is activated, and the next call looks for it again.
    if (cursorImage == nullptr) return;
  }
  GLSetCursorIMAG(cursorImage);
  GLCursorSetCallback(CursorHook, window);
  GLCursorActivate(gpPlayOffport);
}

// Detaches the cursor but keeps cursorImage, so InitGameCursor can attach it again without another
// lookup.
void CloseGameCursor() {
  if (cursorImage == nullptr) return;
  GLSetCursorIMAG(nullptr);
  GLCursorSetCallback(nullptr, 0);
  GLCursorDeactivate();
}

// Marks the cursor's areas of the window for repainting. It returns 1 only when it has taken over
// the repair of a removed cursor, and 0 otherwise, also for a move.
int32_t CursorCallbackProc(intptr_t window, int32_t message, intptr_t x, intptr_t rect) {
  (void)x;
  const auto hwnd = static_cast<plat::HWND>(window);
  // Here rect carries the address of a RECT as an integer; without a window or rectangle the
  // message falls through to 0.
  if (message == GL_CURSOR_REMOVE && hwnd != 0 && rect != 0) {
    plat::InvalidateRect(hwnd, reinterpret_cast<const RECT*>(rect), false);
    return 1;
  }
  if (message == GL_CURSOR_MOVED && hwnd != 0) {
    RECT r;
    // The moved message uses the cursor's current rectangle, not the one passed in.
    GLCursorGetRect(&r);
    plat::InvalidateRect(hwnd, &r, false);
  }
  return 0;
}

void StartBusyCursor() {}
void StopBusyCursor() {}

void ServiceVideoInterrupt() { ServiceVideo(); }

// Restores the start values of the globals. It only forgets handles and releases nothing, so
// windows and libraries have to be closed by their own functions first.
KESTRANE_STATE_RESET(kResetState, [] {
  thisInstance = 0;
  std::memset(dialogPaperBuffer, 0, sizeof(dialogPaperBuffer));
  grayBrush = nullptr;
  colorBits = 0;
  colorPlanes = 0;
  screenWidth = kScreenWidth;
  screenHeight = kScreenHeight;
  hIntroWnd = 0;
  playWindow = 0;
  cdFound = 0;
  cdPath[0] = '\0';
  BWCCRegister = NullInstance;
  startupBackend = "sdl2";
  startupTrace = nullptr;
  developerMusicFolder = "C:\\KS2DEV\\MUSIC\\";
  developerCinematicsFolder = "C:\\KS2DEV\\CINE\\";
  singleCopyLockName = "kestrane.lck";
  openLibraries.clear();
  cursorImage = nullptr;
});
