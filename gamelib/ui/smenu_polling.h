// Polling a menu: the screen that owns it calls PollSMenu once per pass of its loop. Each call
// looks at the pointer and the buffered presses, releases and keys, moves the highlight, sends
// the hit, track and release messages to the pressed item, plays item sounds, advances the
// animations and reports a completed click: PollSMenu answered 0, *result is non-zero and the
// menu's poll.init is 0. A poll never blocks.
#pragma once

#include <cstdint>

#include "gamelib/ui/smenu_types.h"

int32_t PollSMenu(SMenu* menu, int32_t* result);
void SetSMenuReturnID(SMenu* menu, int32_t id);
// Modal loops: poll and redraw until a click is reported; the reported id.
int32_t GetSMenuItem(SMenu* menu);
int32_t DoSMenu(SMenu* menu);
void UpdateSMenu(SMenu* menu);

// --- keys ---------------------------------------------------------------------------------------

int32_t SendSMenuKeyMessage(SMenu* menu, SMenuItem* item, int32_t msg, int32_t iParam, intptr_t lParam);
int32_t DefaultSMenuKeyProc(SMenu* menu, SMenuItem* item, int32_t msg, int32_t iParam, intptr_t lParam);
int32_t GetSMenuKeyItem(SMenu* menu, SMenuItem* item, int32_t key);
int32_t ActiveSMenuItemKeyHandler(SMenu* menu, int32_t key);
SMenuItem* GetNextSMenuTabStop(SMenu* menu, SMenuItem* from, int32_t backward);

// --- hit testing ---------------------------------------------------------------------------------

int32_t GetSMenuItemPos(SMenu* menu, int32_t x, int32_t y, int32_t* partCode, int32_t* xOffset, int32_t* yOffset);
SMenuItem* GetSMenuItemPosIndexed(SMenu* menu, int32_t x, int32_t y, int32_t* index);
int32_t GetSMenuSubItemPos(SMenu* menu, int32_t index, int32_t x, int32_t y, int32_t* xOffset, int32_t* yOffset);
int32_t IsXYOverSMenuItemPart(SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                              int32_t yOffset);
int32_t GetSMenuItemPartCode(SMenu* menu, SMenuItem* item, int32_t x, int32_t y);
int32_t GetSMenuItemPartRect(SMenu* menu, SMenuItem* item, int32_t partCode, RECT* r);

// --- presses ----------------------------------------------------------------------------------------

void SendSMenuItemHitMessage(SMenuItem* item, SMPressInfo* pressInfo);
void SendSMenuItemReleaseMessage(SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                                 int32_t yOffset, int32_t button);
void SendSMenuItemTrackMessage(SMenuItem* item, int32_t x, int32_t y, int32_t partCode, int32_t xOffset,
                               int32_t yOffset);
void HighlightSMenuSubItem(SMenu* menu, SMenuItem* item, int32_t sub);

// --- sounds and animation ------------------------------------------------------------------------

void DoTrackingSound(SMenu* menu, SMenuItem* item);
int32_t DefaultSMenuPlaySound(SMenu* menu, SMenuItem* item, int32_t iParam, intptr_t lParam);
void UpdateSMenuAnimations(SMenu* menu);

// --- the layout aid (glGameDebugFlags bit 0x2) ------------------------------------------------------

constexpr int32_t kSMenuLayoutAidFlag = 0x2;
int32_t SMenuLayoutAidOn();
int32_t AdjustSMenuItemPos(SMenuItem* item, int32_t key);
