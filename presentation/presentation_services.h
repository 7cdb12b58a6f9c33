// The presentation as the game engine uses it: the turn phase at the map, the views and their
// redraws, the main panel, sprites, the combat replay's sprite effects, sound, music, videos,
// palettes, the window procedures and a few drawing helpers.
#pragma once
#include <cstdint>

#include "engine/world/planet_palettes.h"
#include "platform/gdi.h"
#include "platform/messages.h"

struct PLAYER;
struct tagTer;
struct tagBuilding;
struct tagArmy;
struct WARRIOR;
struct BLDG;
struct tagAnim;
struct Offport;
struct GLSndBuffer;

// A point of the play window in pixels.
struct ScreenPoint {
  int32_t x;
  int32_t y;
};

// --- values shared with the engine --------------------------------------------------------------
// The territory shown in the settlement or combat view (presentation/settlement_view.cpp); the
// combat phase points it at the battle's territory while a battle runs.
extern tagTer* activeSettlement;
extern int32_t isCombatReplay;       // a stored battle is being replayed (combat_view.cpp)
extern int32_t fullScreenVideoMode;  // a full-screen video or still is up; input ends it
extern int32_t updateAnims;
extern int32_t worldView;            // world-view cheat mode, 1 or 2 (editor_commands.cpp)
extern int32_t ProductionFocus;
extern int32_t allowPatternFill;
// Set by screens and waits that pump messages but must not react to menu commands.
extern int32_t dontProcessMessages;
extern int32_t balloonIsOn;
extern ScreenPoint startP;           // where the balloon help was started
// The flat world map's scroll position in tiles (presentation/world_view.cpp keeps it).
extern int32_t scrollTop;
extern int32_t scrollLeft;
extern int32_t loopVideos;

// --- turn and views ----------------------------------------------------------------------------
// The interactive phase of a turn (presentation/turn_phase.h): returns when every live seat has
// finished, the game ends or the program quits. A headless driver's phase (gameHooks) replaces
// the players' part.
void EmpireControlPhase();
// Seats below numPlayers played by a human, here or at another machine.
int CountHumanPlayers();
// Live seats (below numPlayers, played by a human or a computer) that have finished this turn;
// an observer's empty seat and a seat nobody took are never counted. In the scenario editor at
// least 1 once seat 0 has finished.
int PlayersFinished();
// Live seats: seats below numPlayers that someone plays; in the scenario editor at least 1.
int NumAlivePlayers();
// Starts the turn clock at seconds.
void StartAutoTimer(int seconds);
// Starts the last-player clock when it is on, no clock runs and all live seats but one have
// finished.
void CheckLastPlayerClock();
// Shows on the turn lights which seats have finished the turn (in a network game).
void DrawWhosDone();
// Scrolls the world map to the territory at tile (x, y) and activates it.
void CenterOnPos(int x, int y);
void ToggleSettlementView();
void RedrawBackWnd();
void RedrawWorldMap();
// The territories' debug numbers drawn over the satellite map (hot spot 1) and shown.
void DrawDebugSatellite();
// Opens the main panel (presentation/main_panel.h); 0 when its template cannot be loaded.
int InitMainInterface();
void CloseMainInterface();
// Allocates the settlement and combat back buffer; 1 on success, 0 on failure. FreeBackBuf
// frees it (presentation/settlement_ground.h).
int AllocBackBuf();
void FreeBackBuf();
// Loads the sprite set of a phase: 1 world map, 2 settlement, 3 combat.
void InitPhase(int n);
void PreloadSprites();
void LoadSettlementSprites();
void UnloadAllSprites();
// The width of frame 1 of the first building animation; 0 when it has no second frame.
int FirstBuildingSecondFrameWidth();
// Stills every building animation (the building rows of the sprite table): each frame after the
// first gets width and height 0, which ends its list.
void EmptyBuildingAnimations();
// The settlement view's tiles: the top-left of tile (p, q)'s 100 by 50 box on the play surface
// (p the column, q the row of the 6 by 6 grid).
void GetSettlementScreenCoord(int p, int q, int* sx, int* sy);
// Clears the bits of mask in the flags of all territory records.
void UnFlagAllTerritories(int32_t mask);
// Redraws the main panel's figures for player record p when it is the local seat's; the game
// state is not touched.
void UpdateGlobalStats(PLAYER* p);
// Stacking categories (presentation/unit_markers.cpp).
// Stacking category of a unit in a land territory: 1 artillery, colonizer, AAV; 2 bomber, air
// command; 3 missile; 0 every other class.
int GetLandUnitType(tagArmy* army);
// In a sea territory: 1 no class, trooper, artillery, general, spy, colonizer, fort, medic;
// 2 bomber, air command; 3 missile; 0 every other class.
int GetSeaUnitType(tagArmy* army);
// The sprite row of a building under construction, priced for the owner of activeSettlement
// (presentation/settlement_view.cpp).
int GetConstructionType(tagBuilding* b);

// --- combat replay (no effect on the battle state or its generator; presentation/combat_view.cpp)
// Each reports to combatViewHooks first, then works on the replayed warrior's sprite.
void SetWarriorMotion(WARRIOR* w, int speed);
void CreateShot(WARRIOR* w);
void CreateHit(WARRIOR* target, WARRIOR* shooter, int critter);  // critter 188: ordinary hit
void CreateBldgHit(BLDG* b, int shooterType);
void CreateMindBlastShot(WARRIOR* w);
void CreateMindBlastHit(WARRIOR* target, WARRIOR* shooter);
void CreateMindControlShot(WARRIOR* w);
void CreateMindControlHit(WARRIOR* target, WARRIOR* shooter);
void CreateJuggernautHit(WARRIOR* w);
void CreateJuggernautYell(WARRIOR* w);
void StopJuggernautYell(WARRIOR* w);
void CreateMineBlast(WARRIOR* w);
void CreateBoom(int x, int y, int size);  // size 0 to 2
void DestroyAnim(WARRIOR* w, int isMindBlast);
void KillCritter(tagAnim* anim);
void StartManeuver(tagAnim* anim, int maneuver, int interrupt);

// --- sound, music, video and palettes -----------------------------------------------------------
// Starts the sound layer; 0, or -1 when sound is wanted and cannot be opened.
int SoundFx_Init(int isSoundOn);
void SoundFx_Shutdown();
// Starts a sound (music streamed and looping); the buffer, or null when it did not start.
GLSndBuffer* SoundFx_StartSound(uint32_t sfxID, int loop, int randomPitch, int isStreamed,
                                uint32_t pan, int fadeIn, int loadOnly);
// Plays a sound effect (pan -10000 left to 10000 right, as an unsigned value); 0, or -1 when
// sound is off or the sound cannot start.
int SoundFx_Play(uint32_t sfxID, int loop, int randomPitch, int isStreamed, uint32_t pan,
                 int fadeIn);
// Starts looping music: mode 1 the title music, mode 2 the game music of the local race, mode 3
// a battle replay's music, mode 4 the given id.
void SoundFx_StartMusic(uint32_t musicMode, uint32_t sfxID);
// Two looping battle cries keyed by the caller's pointer: a key that holds a slot only changes
// its pan; a third cry is ignored.
void SoundFx_StartLoopCombat(uint32_t soundID, void* userData, uint32_t pan);
void SoundFx_StopLoopCombat(void* userData);
void SoundFx_StopAllLoopCombat();
// Ends a narrator film (none ever plays).
void EndNarrator();
// Volumes in hundredths of a decibel; -10000 silences.
void SoundFx_SetSFXVolume(int32_t volume);
void SoundFx_SetMusicVolume(int32_t volume);
void ServiceVideo();
void EndVideo();
// Plays a video full screen (id 0xFFFFFFFF: the intro) until it ends or is dismissed; 1 after
// playing, 0 when nothing started.
int PlayFullScreenVideo(uint32_t id, int border, const char* subTitle);
// Shows a picture full screen until dismissed or timeLimit milliseconds passed (-1: no limit).
void PlayStillPic(uint32_t id, int timeLimit, const char* text);
// Plays the end film of an end-of-game event; 0 without a film.
int PlayFinalVideo(int eventCode);
void LoadSmackerDLL();
void FreeSmackerDLL();
void ClearSystemPalette();
void GetSysColors();
void SetMainPalette();
// Installs the play-screen palette and repaints with it.
int SetRGBPalette();

// --- drawing objects the start-up makes and ends ------------------------------------------------
extern Offport* gpPlayOffport;      // the 640 by 480 play port
extern plat::HWND hWorldMap;        // the play window, once its surface stands
extern plat::HDC mainWndHDC;        // the main window's DC, kept for the program's life
extern plat::HPALETTE hPalApp;      // the application palette and the one it replaced
extern plat::HPALETTE hPalOld;
extern plat::HDC compatHDC;         // a memory DC compatible with the main window
extern plat::HBITMAP dialogPaper;   // program bitmap 2, the dialogs' paper
extern plat::HBRUSH hGrayBrush;     // a pattern brush of program bitmap 55
extern const uint8_t* DIBits;       // the pixel rows of the bitmap LoadDIB made last
extern const std::array<PLANET_RGBQUAD, 256> planetsPal;  // the planets' default colours
// The program's bitmap resource as a device bitmap for the window's DC; null when missing.
plat::HBITMAP LoadDIB(plat::HWND window, int resourceId);
// One frame of a sprite type (w times h bytes at an offset in the sprite file); a frame of
// width 0 ends a list.
struct objcel;
// The dialogs' paper: the erase handler (1) and the static controls' colour handler.
int PatternErase(plat::HWND dialog);
plat::HBRUSH FillStatic(plat::HDC dc, plat::HWND control, plat::HBITMAP pattern);
// Where LoadDIB finds a program bitmap resource's bytes; the start-up installs it.
using ProgramBitmapFinder = bool (*)(int resourceId, const uint8_t** data, size_t* size);
void SetProgramBitmapFinder(ProgramBitmapFinder finder);
// Frame `index` of a frame list: 1 with its size and file offset, 0 at or past the frame of
// width 0 that ends the list.
int GetObjcelFrame(const objcel* cels, int index, int* w, int* h, int32_t* offset);

// --- windows and drawing helpers ----------------------------------------------------------------
plat::LRESULT MainWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                          plat::LPARAM lParam);
plat::LRESULT BalloonWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                             plat::LPARAM lParam);
plat::LRESULT WinGWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                          plat::LPARAM lParam);
plat::LRESULT CustomWnd(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                        plat::LPARAM lParam);
plat::LRESULT BackWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam,
                          plat::LPARAM lParam);
// The 66 ms tick: video, cursor, tooltips, balloon time, received commands.
void MainWndTimer();
// Set while a tick runs: a tick entered again from a command it dispatched does nothing.
extern int inMainWndTimer;
// Rebuilds a surface window's drawing surface at a size over port; 0 on failure.
int WinGWndSize(plat::HWND window, plat::LPARAM size, Offport* port);
void WinGWndPaint(plat::HWND window);
void WinGWndDestroy(plat::HWND window);
// Invalidate, draw and poll the screen selected by curDialog. The poll returns non-zero when the
// screen used the input.
void InvalidateInterfaceDialog();
void DrawInterfaceDialog();
int CheckInterfaceDialog();
void EndBalloonHelp();
void SetActiveSurface(int n);
// Copies w by h pixels (rowBytes apart) to (x, y) of the active surface, clipped; solid 0 skips
// transparent pixels. 1 when anything was drawn.
int ClipBlit(const uint8_t* pixels, int x, int y, int w, int h, int rowBytes, int solid);
void CenteredTextOut(int x, int y, int w, int h, const char* text, int colour);
void SetFont(int which);
// The font slot selected when nothing asks for another, and the selected font's height.
extern int32_t defaultFont;
extern int32_t tallestChar;

// --- talking heads ------------------------------------------------------------------------------
// Prepares the talking-head film id (or its still picture); 1 when something can be shown.
int PrepareHeadFilm(const char* id);
