// The research tree (screen 3, template "D002") and the technology details popup (screen 4,
// template "D906").
//
// The tree shows every technology as an item laid out on a strip wider than the screen and
// scrolled sideways; the first 65 pixels of the screen hold the buttons and never scroll. A left
// click adds a technology to the working queue (tmpQueue, a copy of the local seat's queue) or
// takes it out with whatever then loses its footing; a right click shows the technology's help
// texts and picture in the popup. OK makes the working queue the seat's and sends its head as
// the research project; Cancel drops the working queue; Clear empties it.
//
// InitTechTree is declared in screens/screens_services.h for the other layers as well.
#pragma once

#include <cstdint>

#include "engine/state/records.h"
#include "platform/win_types.h"

struct SMenu;
struct SMenuItem;

// Items of "D002": the technologies at their TECH::dialogID, the buttons after them.
enum TechTreeItem : int32_t {
  TTI_TITLE = 1,
  TTI_FIRST_TECH = 2,
  TTI_LAST_TECH = 48,
  TTI_OK = 50,
  TTI_CANCEL = 51,
  TTI_HELP = 52,
  TTI_CLEAR = 53,
};

// Items of "D906".
enum TechDetailsItem : int32_t {
  TDI_TITLE = 2,
  TDI_TEXT = 3,
  TDI_PICTURE = 4,
  TDI_OK = 5,
};

// The tree's geometry, in tree coordinates (a technology's x is its item's left at scroll 0).
inline constexpr int kTechScrollMax = 2060;
inline constexpr int kTechScrollStep = 64;
inline constexpr int kTechFixedWidth = 65;  // the buttons' strip: nothing scrolls under it
inline constexpr int kTechItemWidth = 242;
inline constexpr int kTechItemHeight = 54;
inline constexpr int kTechLineColour = 218;  // palette index of the connecting lines

// The item pictures: image 9004 + state for items with the picture at their left, 9008 + state
// for those with it at their right.
enum TechItemState : int32_t {
  kTechQueued = 0,
  kTechKnown = 1,
  kTechAvailable = 2,
  kTechNotAvailable = 3,
};
inline constexpr int32_t kTechItemLeftImage = 9004;
inline constexpr int32_t kTechItemRightImage = 9008;
// The technology icons: image 9015 of "TT01", direction technology - 1.
inline constexpr int32_t kTechIconImage = 9015;
inline constexpr int kTechIconSize = 46;
// The popup's picture: image 1000 + technology - 1.
inline constexpr int32_t kTechPictureFirst = 1000;

// The bounds of the popup's texts: the title, and each of the two help texts.
inline constexpr int kTechDetTitleChars = 127;
inline constexpr int kTechDetPartChars = 1063;

// The connecting lines between each prerequisite's right edge and its dependents' left edges:
// 2-pixel bars (left, top, right, bottom; right and bottom exclusive) in tree coordinates.
extern const RECT TechLines[];
extern const int kTechLineCount;

// The working queue while the tree is open (empty otherwise) and the tree's scroll in pixels.
extern TechNodeRef tmpQueue;
extern int ScrollValue;

// --- the tree -----------------------------------------------------------------------------------
// InitTechTree (screens_services.h) answers 0 when the font or the template cannot be had.
int CheckTechTree();
void DrawTechTree();
void InvalidateTechTree();
void DisableTechTree(bool flag);
void CloseTechTree();

// Scrolls by 64 pixels a step, dir 0 left and 1 right; the change in pixels (0 at either end,
// nothing redrawn then).
int ScrollTech(int dir, int steps);
// Sets the scroll, clamped to 0..2060, redrawing only when it changed; the change.
int SetTechScroll(int value);

// A technology item clicked: left (queue or unqueue) and right (the details popup).
void PressTech(int item);
void RightPressTech(int item);
void TechTreeOK();
void TechTreeCancel();
void TechTreeClear();

// The technology items' procedure: the item clipped off the buttons' strip, its icon and its
// queue position drawn over it.
int32_t TechTreeItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

// Where a line (tree coordinates) is filled at a scroll: shifted left, cut at the strip's edge.
// False when none of it shows.
bool TechLineOnScreen(const RECT& line, int scroll, RECT* out);

// The item picture a technology shows now (9004..9011), from what the local seat knows and the
// working queue.
int32_t TechItemImage(int tech);

// Lets go of the font the tree keeps between openings (before the libraries close).
void ReleaseTechTreeArt();

// What the open tree shows (for tests and tools): its menu (null when closed).
SMenu* TechTreeMenu();

// --- the details popup --------------------------------------------------------------------------
// Modal: 1 when closed with OK, 2 when it could not open.
int RunTechDet(const char* title, const char* text1, const char* text2, int picture);
// 0 when already open or the template cannot be had.
int InitTechDet(const char* title, const char* text1, const char* text2, int picture);
int CheckTechDet();
void DrawTechDet();
void InvalidateTechDet();
void DisableTechDet(bool flag);
void CloseTechDet();
void TechDetOK();
void TechDetCancel();

// The popup's title and text as last composed.
const char* TechDetTitle();
const char* TechDetText();
SMenu* TechDetMenu();
