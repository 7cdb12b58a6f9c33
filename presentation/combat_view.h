// The combat view: a battle of this turn replayed over its territory's settlement. The battle is
// rewound to its start and its rounds are run again, one round every second tick of the play
// window's timer, while the combat rules call back here to move, turn, shoot, hit and destroy
// the warriors' sprites. Everything chosen here at random (explosion variants, start delays,
// sounds, yells) comes from the machine-local generator, which the battle never reads, so the
// replay shows exactly the fight that was resolved.
//
// The view is screen DLG_COMBAT with the control bar 'D001' in the bottom strip (previous,
// next, pause, repeat, skip to end, close) and the frame art 'CM01' around the battlefield.
//
// The engine's callbacks (SetWarriorMotion ... DestroyAnim, declared in
// presentation_services.h) report to combatViewHooks first, then work on the sprites; a call
// for a warrior without a sprite of its own only reports.
#pragma once
#include <cstdint>

#include "presentation/combat_view_routines.h"

struct BATTLE;
struct WARRIOR;
struct SMenu;
struct tagAnim;

// --- state --------------------------------------------------------------------------------------
// (isCombatReplay is declared in presentation_services.h for the engine.)
extern int32_t roundTimer;            // ticks since the last round
extern int32_t lastBattle;            // record index of the battle shown last, -1 none
extern int32_t oldActiveTer;          // activeTerritory, screenLayout and curDialog before
extern int32_t oldLayout;             // the replay, given back after it
extern int32_t oldComDialog;
extern SMenu* gpViewCombat;           // the control bar, while the view is open

// Ticks of the play window's timer per battle round, and the divisor of a warrior's motion
// (the road vehicles keep their own speed).
inline constexpr int kCombatPlaybackSpeed = 2;

// The control bar's items.
enum CombatBarItem : int {
  kCombatPrevious = 1,
  kCombatNext = 2,
  kCombatPause = 3,
  kCombatRepeat = 4,
  kCombatSkipToEnd = 5,
  kCombatClose = 6,
};

// The frame art: image 'CM01', set 1010, frame lists 0-3 (top, left, right, bottom), drawn
// around the 600 by 400 battlefield at these places.
inline constexpr int kCombatFrameSet = 1010;
struct CombatFramePiece {
  int x, y, w, h;
};
inline constexpr CombatFramePiece kCombatFramePieces[4] = {
    {0, 0, 640, 24}, {0, 24, 22, 400}, {622, 24, 18, 400}, {0, 424, 640, 56}};

// --- the screen ---------------------------------------------------------------------------------
// Opens the view over the current screen with battle as the active one (it does not start the
// replay: the caller does). 0 with nothing opened when the bar's template is missing or the
// view is already open.
int InitViewCombat(BATTLE* battle);
// CheckViewCombat polls the bar once: a released item acts (1 previous, 2 next, 3 pause,
// 4 repeat, 5 skip to end, 6 close); the bar is drawn; it answers the poll's answer.
// (InvalidateViewCombat, DrawViewCombat, DisableViewCombat and CheckViewCombat are in
// combat_view_routines.h.)
void DrawViewCombatFrame();
// Ends the replay and closes the view; the screen, layout and territory from before come back.
void CloseViewCombat();
// The view is open.
bool IsViewCombatOpen();

// --- replay control -----------------------------------------------------------------------------
void StartReplayBattle(BATTLE* b);
void EndReplayBattle();
void SkipToEndOfBattle();
void PauseReplayBattle();
void RepeatThisBattle();
void ReplayPreviousBattle();
void ReplayNextBattle();
// The first kept battle record after (before) index i in which the local seat defended,
// invaded or took part (any battle while the reveal-all switch is on); -1 when none.
int FindNextBattle(int i);
int FindPreviousBattle(int i);

// --- sprites ------------------------------------------------------------------------------------
// Births the sprite of every warrior of activeBattle that has one (the view's opening calls it).
// Every warrior's sprite pointer is cleared first.
void BirthCombatSprites();
// The sprite of w when it is the one born for it and still live, else null.
tagAnim* WarriorSprite(const WARRIOR* w);
// The draw priority of a warrior standing on cell (x, y) (-9..26 either way).
int CombatCellPriority(int x, int y, bool fort, bool flies);
inline constexpr int kFlyerPriority = 30003;
inline constexpr int kFreeExplosionPriority = 30002;
inline constexpr int kFreeHitPriority = 30001;

// --- sounds -------------------------------------------------------------------------------------
void StartBerserkYells(BATTLE* b);
void StopAllYelling();
// Sets the sprite's frame and move delays to frames times the playback speed.
void PauseWarrior(int frames, tagAnim* anim);
// The pan of a sound at play-window x: -10000 at the map view's left edge to 10000 at its right.
int GetStereo(int x);
