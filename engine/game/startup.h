// The program's entry and its frame around the session loop: the single-copy check, the command
// line, the window classes, the main window, the game-data folder, the game library's start and
// shutdown in their fixed orders, the intro window, the play window, the talking-head data, the
// cursor hooks, the start-up checks and the orderly ends of a game and of the program.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/win_types.h"

// --- values of the start-up ----------------------------------------------------------------------
// The main window's DC (mainWndHDC), its palettes (hPalApp, hPalOld) and the play port
// (gpPlayOffport) belong to the game drawing; the compatible DC (compatHDC), the dialogs' paper
// (dialogPaper) and the grey pattern brush (hGrayBrush) to the dialog drawing. The start-up makes
// and deletes them.
extern plat::HINSTANCE thisInstance;
extern uint8_t dialogPaperBuffer[8192];  // the first bytes of the paper's pixels
extern plat::HBITMAP grayBrush;          // program bitmap 55, the grey brush's pattern
extern int32_t colorBits;
extern int32_t colorPlanes;
extern int32_t screenWidth;
extern int32_t screenHeight;
extern plat::HWND hIntroWnd;
extern int32_t cdFound;
extern char cdPath[plat::MAX_PATH];
// The optional controls library's registration; NullInstance without it.
extern int32_t (*BWCCRegister)(plat::HINSTANCE);

// --- settings -----------------------------------------------------------------------------------
// The display backend the program opens ("sdl2"; tests use "null").
extern std::string startupBackend;
// The developer folders: the music library with "-musicdir", the last place looked for the
// cinematics library.
extern std::string developerMusicFolder;
extern std::string developerCinematicsFolder;
// The file locked by the single-copy check, in the current folder.
extern std::string singleCopyLockName;

// Each library and system step of the start-up and shutdown, by name, in the order taken (tests
// and the start-up log read it); empty by default.
extern std::function<void(const char* step)> startupTrace;

// Tells the trace one step.
void NoteStartupStep(const char* step);

// --- the steps of the start-up (WinMain, startup_entry.h) ----------------------------------------

// Loads the optional controls library by name (none exists here) and frees it.
void LoadOtherDLLs();
void FreeOtherDLLs();
int32_t NullInstance(plat::HINSTANCE);
void NullProc();
// Screen size, system palette, static colours, the video library; 0.
int AppInit(plat::HINSTANCE hInstance);
// Creates and shows the main window; 0, or 0xFFFE in the low word when it cannot be created.
int DisplayMainWindow(int nCmdShow);
// The first CD-ROM drive's game folder becomes cdPath ("X:\KESTRANE\"); 1 when found.
int FindCD();
// `name` when it opens in the current folder, else cdPath + name when a CD was found, else
// `name`; cut to `size` characters with the terminator. Returns `out`.
char* CreateFilename(const char* name, char* out, int size);
// Reads `length` bytes at `offset` of the file into dst. With length -1 the rest of the file is
// read, but never more than `capacity` bytes (the size of dst). 1 on success; 0 for a null or
// zero argument, a file that does not open, a seek that does not land, or fewer bytes.
int LoadData(const char* path, void* dst, int32_t offset, int32_t length, int32_t capacity);
// Starts and stops the game library; InitKavorGame gives 0 when the display, the memory pools or
// the font layer fail.
int InitKavorGame(plat::HINSTANCE hInstance, plat::HWND hWnd);
void ShutdownKavorGame();
// The intro window (created if missing; the game cursor attached) and its end.
void CreateIntroWnd();
void DestroyIntroWnd();
// The play window (the game cursor attached) and its end.
void CreateWinGWindows();
void KillWinGWindows();
// The talking-head dictionary and, with the CD and without "-kavdrive", the head caches with
// the nine neutral images of each of the nine heads; 0 when the dictionary does not open.
int InitHeads();
// The game cursor on a window; its removal.
void InitGameCursor(plat::HWND window);
void CloseGameCursor();
int32_t CursorCallbackProc(intptr_t window, int32_t message, intptr_t x, intptr_t rect);
void StartBusyCursor();
void StopBusyCursor();
// Chooses whether buildings animate from the machine's memory (asks below 12 megabytes).
void TestMemory();
void ServiceVideoInterrupt();
// Ends the current game's resources; with disconnect, also leaves the network game.
void GameExit(int disconnect);
// The orderly end of the program (once, from WinMain).
void AppExit();

// What TestMemory decides from: the machine's megabytes and the width of the first building
// animation's second frame (0 when it has none).
void TestMemoryWith(int32_t megabytes, int32_t secondFrameWidth);
