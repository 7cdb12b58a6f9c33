// Tooltips: up to ten providers register with the manager, which asks them in turn whether they
// have a tooltip under the pointer and, once the pointer has rested 1000 ms, asks the claiming
// provider to show it. A tooltip is itself a menu with one static text box, built from a template
// written in memory and drawn with the menus into the update rectangles.
#pragma once

#include <cstdint>

#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu_types.h"

struct TTipProcEntry;
// proc(entry, x, y, msg, p1, p2): msg 1 hit test (p1, p2 point at the two values to write),
// msg 2 show (p1, p2 the values of the hit).
using TTipProc = int32_t (*)(TTipProcEntry* entry, int32_t x, int32_t y, int32_t msg, intptr_t p1, intptr_t p2);

struct TTipProcEntry {
  uint32_t id;  // 0: free
  intptr_t lParam1;
  intptr_t lParam2;
  TTipProc proc;
};

enum : int32_t {
  TTIP_HIT_TEST = 1,
  TTIP_SHOW = 2,
};

constexpr int32_t kTTipProviders = 10;
constexpr int32_t kTTipTextSize = 256;
constexpr int32_t kTTipTemplateWords = 25;
constexpr uint32_t kTTipPopupTime = 1000;
constexpr uint32_t TTIP_PALETTE_ID = 0x50495454;  // 'TTIP'

extern int32_t sgTTipInited;
extern int32_t sgTTipsOn;
extern uint32_t sgStandardTTFontID;
extern MPHandle sgStandardTTFont;
extern FFontInfoRec sgTTFontInfo;
extern MPHandle sgTTHMenu;
extern uint32_t sgPopupTime;
extern uint32_t sgHoverTimer;
extern int32_t sgTTMouseX;
extern int32_t sgTTMouseY;
extern int32_t sgHitProcIndex;
extern intptr_t sgHitValue1;
extern intptr_t sgHitValue2;
extern int32_t sgTTipProcIndex;
extern intptr_t sgTTipValue1;
extern intptr_t sgTTipValue2;
extern uint32_t sgTTipID;
extern TTipProcEntry sgTTipProcList[kTTipProviders];
extern char sgTTText[kTTipTextSize];
extern intptr_t sgTTipBuffer[kTTipTemplateWords];

int32_t InitTTipManager(uint32_t fontID);
void ShutdownTTipManager();
uint32_t RegisterTTipProc(TTipProc proc, intptr_t lParam1, intptr_t lParam2);
void UnregisterTTipProc(uint32_t id);
int32_t CheckTTipAt(int32_t x, int32_t y);
void PollTTip();
MPHandle CreateSimpleTTip(const char* text, int32_t x, int32_t y, Offport* port, SMenuURProc urProc,
                          int32_t posFlags);
void CreateTTipTemplate(const char* text);
int32_t TTipFrameProc(SMenu* menu, SMenuItem* item, int32_t msg, intptr_t lParam);
void DrawTTip();
void CloseTTip();
void SetTTipState(int32_t on);
int32_t GetTTipState();
int32_t DefaultSMenuTTipProc(TTipProcEntry* entry, int32_t x, int32_t y, int32_t msg, intptr_t p1, intptr_t p2);
