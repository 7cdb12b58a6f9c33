/*
 * Runs the scrolling technology tree, where the local seat edits its research queue, and the popup
 * that describes one technology. InitTechTree copies the player's queue into tmpQueue, the clicks
 * that CheckTechTree polls change that copy, and TechTreeOK moves it back to the player and sends
 * the research choice; Cancel throws it away. Item images and queue numbers are worked out from
 * tmpQueue whenever the tree is drawn, and ScrollValue shifts items and connecting lines alike, so
 * a change to either must be followed by a redraw. A right click runs the popup in a loop of its
 * own, and the tree handles no further click until that loop ends.
 */
#include "screens/research_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/world_commands.h"
#include "engine/economy/research.h"
#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "platform/state_reset.h"
#include "presentation/game_library.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"

TechNodeRef tmpQueue{};
// Pixels the tree is shifted to the left, kept within 0..kTechScrollMax by SetTechScroll. It is
// subtracted from unscrolled x positions at drawing time; the technologies' own x and TechLines
// are never changed.
int ScrollValue = 0;

// The lines join each prerequisite to its dependents: a bar from the prerequisite's right edge at
// its line height (top + 23) to the prerequisite's own vertical bar in the gap after its column,
// and from that bar one bar to each dependent's left edge at the dependent's line height (a
// prerequisite level with its only dependent has one straight bar). The vertical bars of one
// column's prerequisites stand 4 pixels apart. A dependent has one line height, so the bars into
// it from two prerequisites lie on one row: such a bar is listed once, for the prerequisite
// whose vertical bar stands further left, and it runs on across the other's.
const RECT TechLines[] = {
    {327, 86, 336, 88}, {336, 26, 338, 104}, {338, 26, 372, 28}, {338, 65, 434, 67},
    {338, 102, 372, 104}, {327, 182, 340, 184}, {340, 102, 342, 256}, {342, 254, 372, 256},
    {342, 134, 434, 136}, {342, 178, 372, 180}, {342, 217, 434, 219}, {327, 287, 344, 289},
    {344, 254, 346, 370}, {346, 329, 372, 331}, {346, 293, 434, 295}, {346, 368, 434, 370},
    {327, 392, 348, 394}, {348, 368, 350, 446}, {350, 444, 434, 446}, {350, 406, 372, 408},
    {614, 26, 685, 28}, {685, 26, 687, 39}, {687, 37, 803, 39}, {676, 65, 689, 67},
    {689, 37, 691, 67}, {614, 102, 693, 104}, {693, 85, 695, 104}, {695, 85, 740, 87},
    {676, 134, 697, 136}, {697, 85, 699, 136}, {614, 178, 701, 180}, {701, 134, 703, 180},
    {703, 134, 803, 136}, {676, 217, 705, 219}, {705, 134, 707, 219}, {614, 254, 709, 256},
    {709, 183, 711, 256}, {711, 183, 740, 185}, {676, 293, 713, 295}, {713, 183, 715, 295},
    {715, 235, 803, 237}, {614, 329, 717, 331}, {717, 235, 719, 331}, {719, 288, 740, 290},
    {676, 368, 721, 370}, {721, 288, 723, 370}, {723, 340, 803, 342}, {614, 406, 725, 408},
    {725, 340, 727, 408}, {727, 391, 740, 393}, {676, 444, 729, 446}, {729, 391, 731, 446},
    {731, 444, 803, 446}, {1045, 37, 1054, 39}, {1054, 37, 1056, 88}, {1056, 86, 1100, 88},
    {982, 85, 1058, 87}, {1058, 85, 1060, 136}, {1060, 134, 1163, 136}, {1045, 134, 1062, 136},
    {1062, 134, 1064, 185}, {1064, 183, 1100, 185}, {982, 183, 1066, 185}, {1066, 183, 1068, 233},
    {1068, 231, 1163, 233}, {1045, 235, 1070, 237}, {1070, 235, 1072, 290}, {1072, 288, 1100, 290},
    {982, 288, 1074, 290}, {1074, 288, 1076, 342}, {1076, 340, 1163, 342}, {1045, 340, 1078, 342},
    {1078, 340, 1080, 393}, {1080, 391, 1100, 393}, {982, 391, 1084, 393}, {1045, 444, 1086, 446},
    {1086, 444, 1088, 453}, {1088, 451, 1522, 453}, {1342, 86, 1414, 88}, {1414, 37, 1416, 88},
    {1416, 37, 1522, 39}, {1416, 86, 1459, 88}, {1405, 134, 1418, 136}, {1418, 86, 1420, 137},
    {1420, 135, 1522, 137}, {1342, 183, 1422, 185}, {1422, 135, 1424, 185}, {1424, 183, 1459, 185},
    {1405, 231, 1426, 233}, {1426, 231, 1428, 290}, {1428, 236, 1522, 238}, {1428, 288, 1459, 290},
    {1342, 288, 1430, 290}, {1430, 288, 1432, 353}, {1432, 351, 1522, 353}, {1405, 340, 1434, 342},
    {1434, 340, 1436, 393}, {1436, 391, 1459, 393}, {1342, 391, 1440, 393}, {1764, 37, 1773, 39},
    {1773, 37, 1775, 88}, {1775, 86, 1840, 88}, {1701, 86, 1779, 88}, {1764, 135, 1781, 137},
    {1781, 135, 1783, 185}, {1783, 183, 1840, 185}, {1701, 183, 1787, 185}, {1764, 236, 1789, 238},
    {1789, 236, 1791, 289}, {1791, 287, 1840, 289}, {1764, 451, 1793, 453}, {1793, 287, 1795, 453},
    {1795, 392, 1840, 394}, {2082, 183, 2091, 185}, {2091, 183, 2093, 237}, {2093, 235, 2166, 237},
    {2082, 287, 2095, 289}, {2095, 235, 2097, 289}, {2082, 392, 2099, 394}, {2099, 235, 2101, 394},
};
const int kTechLineCount = static_cast<int>(sizeof TechLines / sizeof TechLines[0]);

namespace {

constexpr uint32_t kTechTreeTemplate = KVLibCode('D', '0', '0', '2');
constexpr uint32_t kTechDetTemplate = KVLibCode('D', '9', '0', '6');
constexpr uint32_t kTechTreeFont = KVLibCode('H', 'B', '1', '0');
constexpr uint32_t kTechIcons = KVLibCode('T', 'T', '0', '1');

// The queue position's two boxes on an item, 15 by 10 at top + 21.
constexpr int kNumberTop = 21;
constexpr int kNumberWidth = 15;
constexpr int kNumberHeight = 10;
// The index is the box, not the side: both boxes are filled with the same number, and the
// picture's side decides which of the two arrays is used.
constexpr int kNumberLeftPictureLeft[2] = {55, 221};
constexpr int kNumberRightPictureLeft[2] = {172, 5};
constexpr uint32_t kNumberColour = 0x80101010u;  // RGB
constexpr int kIconInset = 4;
constexpr int kIconRightPictureLeft = 191;

// The right button, as a menu poll keeps the button of the press it reports.
constexpr int32_t kRightButton = 0x2;

// The static inside the function is built at first use, so code that runs during program start can
// reach the screen whatever the order in which source files are initialised.
InterfaceScreen& TreeScreen() {
  static InterfaceScreen screen;
  return screen;
}

InterfaceScreen& DetScreen() {
  static InterfaceScreen screen;
  return screen;
}

SMenu* Tree() { return TreeScreen().menu(); }

// The tree's font and the icons' image set, loaded at the first opening and kept.
struct TreeArt {
  MPHandle font = nullptr;
  KVLibData iconsHandle = nullptr;
  ImageDef* icons = nullptr;
  // Set even when the load fails, so that missing icons are not looked for again at every item
  // drawn. ReleaseIcons clears it, which gives the next opening a new attempt.
  bool iconsTried = false;

  ImageDef* Icons() {
    if (iconsTried) return icons;
    iconsTried = true;
    iconsHandle = GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, kTechIcons, KVLIB_ID_VALUE, KVLIB_ADD_REF);
    // The data stays locked for as long as icons points into it; ReleaseIcons undoes the lock
    // before it disposes of the handle.
    if (iconsHandle != nullptr) icons = static_cast<ImageDef*>(LockMPHandle(KvLibMemHandle(iconsHandle), 1));
    return icons;
  }
  void ReleaseIcons() {
    if (icons != nullptr) LockMPHandle(KvLibMemHandle(iconsHandle), 0);
    if (iconsHandle != nullptr) DisposeKvLibDataHandleEx(iconsHandle, 1);
    iconsHandle = nullptr;
    icons = nullptr;
    iconsTried = false;
  }
  void Release() {
    ReleaseIcons();
    ReleaseResource(font);
    font = nullptr;
  }
};

TreeArt& Art() {
  static TreeArt art;
  return art;
}

// The popup's title and text: the title, the two help texts and their separators.
char techDetTitle[kTechDetTitleChars + 1];
// The 5 extra characters are the two pairs of line breaks between the three parts and the ending
// zero, so the longest title and texts still fit whole.
char techDetText[kTechDetTitleChars + 2 * kTechDetPartChars + 5];

// Entry 0 is not a technology: 0 serves as "none" in TechOfItem, and the loops over technology
// start at 1.
bool ValidTechNumber(int t) { return t >= 1 && t < TOTAL_TECHNOLOGIES; }

bool LocalSeatValid() { return localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS; }

bool LocalKnows(int t) {
  // whoKnows holds one bit per seat: seat 2 tests 1 << 2, which is 4. The seat is checked first
  // because a shift by a negative number is undefined.
  return LocalSeatValid() && (technology[t].whoKnows & (1 << localHumanPlayer)) != 0;
}

// The technology whose item has this id; 0 for none.
int TechOfItem(int item) {
  if (item < TTI_FIRST_TECH || item > TTI_LAST_TECH) return 0;
  // Item ids need not follow the order of the technologies, so the match is searched for through
  // dialogID. An id inside the range that no technology uses also gives 0.
  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
    if (technology[t].dialogID == item) return t;
  }
  return 0;
}

bool PictureAtRight(int t) { return technology[t].alignment == -1; }

// Places every technology's item at its scrolled position and shows its state. Only what changed
// is touched: each change marks the item for redrawing.
void UpdateTechTree() {
  SMenu* menu = Tree();
  if (menu == nullptr) return;
  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
    SMenuItem* item = FindSMenuItemID(menu, technology[t].dialogID);
    if (item == nullptr) continue;
    const int32_t left = technology[t].x - ScrollValue;
    // The comparison is made in screen coordinates, as item->dx is relative to the menu. A
    // technology with x 372 at scroll 100 belongs at 272; if its item already stands there with
    // the right width, it is left alone.
    if (item->dx + menu->x != left || item->width != kTechItemWidth) {
      const RECT r{left, menu->y + item->dy, left + kTechItemWidth, menu->y + item->dy + item->height};
      SetSMenuItemPart(menu, item->id, SM_BY_ID, 2, reinterpret_cast<intptr_t>(&r));
    }
    const int32_t image = TechItemImage(t);
    if (item->part != image) SetSMenuItemPart(menu, item->id, SM_BY_ID, 13, image);
  }
}

uint32_t LineColour() {
  const Offport* port = gpActiveOffport;
  // An 8-bit surface takes the palette index itself. Deeper ones need the colour spelled out, with
  // the top bit marking a direct RGB value: red 0x10, green 0x20, blue 0x30 become 0x80102030.
  if (port == nullptr || port->depth == 8) return kTechLineColour;
  const PLANET_RGBQUAD& c = pfinalPal[kTechLineColour];
  return 0x80000000u | static_cast<uint32_t>(c.rgbRed) << 16 | static_cast<uint32_t>(c.rgbGreen) << 8 | c.rgbBlue;
}

void DrawTechTreeDetails() {
  const uint32_t colour = LineColour();
  for (int i = 0; i < kTechLineCount; ++i) {
    RECT r;
    if (TechLineOnScreen(TechLines[i], ScrollValue, &r)) DRect(r.left, r.top, r.right, r.bottom, colour);
  }
}

// The order is the stacking: lines drawn before the menu would be painted over by it, and what
// DrawTTip draws has to end up above both.
void PaintTechTree(SMenu* menu) {
  DrawSMenu(menu);
  DrawTechTreeDetails();
  DrawTTip();
}

void DrawIcon(int t, const RECT& r) {
  ImageDef* icons = Art().Icons();
  if (icons == nullptr) return;
  // Frames count from 0 and technologies from 1, hence t - 1. A technology with no frame, or with
  // one marked empty, simply shows no icon.
  const ImageFrame* f = ImgGetFramePtr(icons, kTechIconImage, t - 1, 0, 0);
  if (f == nullptr || (ImgFrameWord(f) & IMG_FRAME_EMPTY) != 0) return;
  // For an item whose left edge is at 372, the icon starts at 376 when the picture is on the left
  // and at 563 when it is on the right.
  const int x = r.left + (PictureAtRight(t) ? kIconRightPictureLeft : kIconInset);
  ImgDraw(icons, kTechIconImage, t - 1, 0, x, r.top + kIconInset, -1);
}

// Draws the technology's place in tmpQueue, counted from 1, and nothing if it is not queued. With
// the item's left edge at 372 and its picture on the left, the boxes start at x 427 and 593 and
// are 15 wide.
void DrawQueuePosition(int t, const RECT& r) {
  const int n = FoundQueueTech(tmpQueue, t);
  if (n <= 0 || Art().font == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof text, "%i", n);
  const int* lefts = PictureAtRight(t) ? kNumberRightPictureLeft : kNumberLeftPictureLeft;
  FPushFont(Art().font);
  // Dark on the light item pictures.
  FSetForeColor(kNumberColour);
  for (int i = 0; i < 2; ++i) {
    const RECT box{r.left + lefts[i], r.top + kNumberTop, r.left + lefts[i] + kNumberWidth,
                   r.top + kNumberTop + kNumberHeight};
    DrawTextBox(text, &box, GLTB_CENTER | GLTB_CENTER_VERTICAL, 0);
  }
  FPopFont();
}

int32_t TechDetItemText(int32_t id, const char* text) {
  return SendSMenuItemMessage(DetScreen().menu(), id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

// At most `chars` characters of src into dst.
void CopyBounded(char* dst, const char* src, int chars) {
  const size_t n = std::min(std::strlen(src != nullptr ? src : ""), static_cast<size_t>(chars));
  if (n > 0) std::memcpy(dst, src, n);
  dst[n] = 0;
}

}  // namespace

// --- the tree -----------------------------------------------------------------------------------

int32_t TechItemImage(int tech) {
  if (!ValidTechNumber(tech)) return kTechItemLeftImage + kTechNotAvailable;
  const int32_t base = PictureAtRight(tech) ? kTechItemRightImage : kTechItemLeftImage;
  if (LocalKnows(tech)) return base + kTechKnown;
  if (FoundQueueTech(tmpQueue, tech) > 0) return base + kTechQueued;
  if (IsAvailable(localHumanPlayer, tmpQueue, tech) != 0) return base + kTechAvailable;
  return base + kTechNotAvailable;
}

// Shifts a line by the scroll and cuts off what lies under the fixed strip at the left. The right
// side is not cut: at scroll 0 the line from 614 to 685 passes with its right edge still at 685,
// while the one starting at 685 is rejected. A line ending exactly at the strip's edge is rejected
// too. The result is stored only on success, and out may be null.
bool TechLineOnScreen(const RECT& line, int scroll, RECT* out) {
  RECT r{line.left - scroll, line.top, line.right - scroll, line.bottom};
  if (r.left < kTechFixedWidth && r.right > kTechFixedWidth) r.left = kTechFixedWidth;
  if (r.left < kTechFixedWidth || r.left >= 640 || r.right <= r.left) return false;
  if (out != nullptr) *out = r;
  return true;
}

SMenu* TechTreeMenu() { return Tree(); }

// Answers 1 once the tree is open and drawn. It answers 0, changing nothing, if the tree is
// already open or there is no valid local seat, and also 0 if the font or the screen's template
// cannot be loaded.
int InitTechTree() {
  InterfaceScreen& screen = TreeScreen();
  if (screen.IsOpen() || !LocalSeatValid()) return 0;
  TreeArt& art = Art();
  if (art.font == nullptr) art.font = LoadCountedResource(kResFont, kTechTreeFont);
  if (art.font == nullptr) return 0;
  // The font is taken before the screen is opened, so a failed opening has just that one resource
  // to give back.
  if (!screen.Open(DLG_TECH_TREE, kTechTreeTemplate)) {
    ReleaseResource(art.font);
    art.font = nullptr;
    return 0;
  }
  // The working copy: when the pool has no room for it, the tree starts from an empty queue.
  ClearTechQueue(&tmpQueue);
  const TechNodeRef head = player[localHumanPlayer].headTech;
  CopyTechQueue(head, &tmpQueue);
  SMenu* menu = Tree();
  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
    const int32_t id = technology[t].dialogID;
    if (FindSMenuItemID(menu, id) == nullptr) continue;
    // Stores the technology number in the item, where TechTreeItemProc reads it back as userData.
    // Without it the item would be drawn with no icon and no queue position.
    SetSMenuItemPart(menu, id, SM_BY_ID, 17, t);
    SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&TechTreeItemProc));
  }
  ScrollValue = 0;
  InvalidateTechTree();
  DrawTechTree();
  return 1;
}

// Positions and images are brought up to date before painting, so callers only have to change
// tmpQueue or ScrollValue and never touch the items themselves.
void DrawTechTree() {
  if (Tree() == nullptr) return;
  UpdateTechTree();
  DrawInterfaceDialogWith(Tree(), PaintTechTree);
}

void InvalidateTechTree() {
  if (TreeScreen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableTechTree(bool flag) { TreeScreen().Disable(flag); }

void CloseTechTree() {
  InterfaceScreen& screen = TreeScreen();
  if (!screen.IsOpen()) return;
  ClearTechQueue(&tmpQueue);
  ScrollValue = 0;
  // The icons are held while the tree shows; the font stays loaded for the next opening.
  Art().ReleaseIcons();
  screen.Close();
}

void ReleaseTechTreeArt() { Art().Release(); }

// Handles at most one click per call and answers its item, or 0 if there was none or the tree is
// closed. The item is answered even when the click fell on the hidden part and had no effect.
int CheckTechTree() {
  InterfaceScreen& screen = TreeScreen();
  if (!screen.IsOpen()) return 0;
  int item = screen.PollClick(DrawTechTree);
  // The poll can come back with the tree closed, so this is tested again before the menu is read
  // below.
  if (item == 0 || !screen.IsOpen()) return 0;
  // Read before the switch because OK and Cancel close the screen whose menu holds the button.
  const bool right = (Tree()->poll.buttonPressed & kRightButton) != 0;
  switch (item) {
    case TTI_OK: TechTreeOK(); break;
    case TTI_CANCEL: TechTreeCancel(); break;
    case TTI_HELP: ShowHelp(nullptr, kHelpTechnology, -1); break;
    case TTI_CLEAR: TechTreeClear(); break;
    default:
      if (item >= TTI_FIRST_TECH && item <= TTI_LAST_TECH) {
        // The part of an item scrolled under the buttons' strip is hidden and takes no click.
        int32_t x = 0, y = 0;
        MSPos(&x, &y);
        if (x < kTechFixedWidth) break;
        if (right) {
          RightPressTech(item);
        } else {
          PressTech(item);
        }
      }
      break;
  }
  DrawTechTree();
  return item;
}

// Direction 0 scrolls back towards the start and any other value scrolls forward. From 0, three
// steps back give a negative target that is clamped to 0, so nothing moves, nothing is redrawn and
// the answer is 0.
int ScrollTech(int dir, int steps) {
  // Worked out wide and clamped first: a step count of any size ends at one end of the tree.
  const int64_t target = ScrollValue + static_cast<int64_t>(dir == 0 ? -kTechScrollStep : kTechScrollStep) * steps;
  return SetTechScroll(static_cast<int>(std::clamp<int64_t>(target, 0, kTechScrollMax)));
}

// Answers the signed distance really moved, which is shorter than asked for at either end of the
// tree. 0 means no movement or a closed tree.
int SetTechScroll(int value) {
  if (!TreeScreen().IsOpen()) return 0;
  const int next = std::clamp(value, 0, kTechScrollMax);
  const int change = next - ScrollValue;
  if (change == 0) return 0;
  ScrollValue = next;
  RedrawBackWnd();
  return change;
}

// Works as a toggle: a queued technology is taken out, and one that is available is added. In any
// other state the queue stays as it is.
void PressTech(int item) {
  const int t = TechOfItem(item);
  if (t == 0 || !TreeScreen().IsOpen()) return;
  if (FoundQueueTech(tmpQueue, t) > 0) {
    RemoveQueueTech(&tmpQueue, &technology[t]);
    // Availability is judged against the queue as well as the seat, so entries still queued may
    // have counted on the one just removed. The queue is therefore put through FixQueue after a
    // removal; an addition has passed IsAvailable already.
    FixQueue(localHumanPlayer, &tmpQueue);
  } else if (IsAvailable(localHumanPlayer, tmpQueue, t) != 0) {
    AddQueueTech(&tmpQueue, t);
  }
  RedrawBackWnd();
}

void RightPressTech(int item) {
  const int t = TechOfItem(item);
  const HELP_MENU* node = TechnologyHelpPage(t);
  // An item that belongs to no technology arrives here as number 0, and with no help page there is
  // nothing to show.
  if (node == nullptr) return;
  char title[kTechDetTitleChars + 1] = {};
  char listing[kTechDetPartChars + 1] = {};
  char description[kTechDetPartChars + 1] = {};
  LoadHelpString(node->menuText, title, sizeof title);
  LoadHelpString(node->listing, listing, sizeof listing);
  LoadHelpString(node->description, description, sizeof description);
  // The popup counts pictures from 0: technology 1 passes 0 and gets the image kTechPictureFirst.
  // The call returns only after the popup has closed, so the redraw that follows shows the tree
  // without it.
  RunTechDet(title, listing, description, t - 1);
  RedrawBackWnd();
}

void TechTreeOK() {
  if (!TreeScreen().IsOpen() || !LocalSeatValid()) return;
  PLAYER* p = &player[localHumanPlayer];
  // The head must be read before MoveTechQueue hands the nodes over to the player, since tmpQueue
  // no longer holds them afterwards.
  int choice = GetHeadTech(tmpQueue);
  TechNodeRef head = p->headTech;
  MoveTechQueue(&tmpQueue, &head);
  p->headTech = head;
  // -1 means that nothing is queued, for example when OK follows Clear; NextAvailTech then picks
  // the research. If that gives 0 there is nothing to choose and no command is sent.
  if (choice == -1) choice = NextAvailTech(p, 0);
  if (choice != 0) SendSetResearch(localHumanPlayer, choice);
  CloseTechTree();
}

// The player's own headTech has not been touched while the tree was open, so dropping the working
// copy is all it takes to undo the edits.
void TechTreeCancel() {
  ClearTechQueue(&tmpQueue);
  CloseTechTree();
}

// Empties the working copy only and scrolls back to the start. The player's queue stays in force
// until OK, so Cancel after Clear still keeps it.
void TechTreeClear() {
  if (!TreeScreen().IsOpen()) return;
  ClearTechQueue(&tmpQueue);
  ScrollValue = 0;
  RedrawBackWnd();
}

// Takes over drawing alone; other messages go straight to the default handler. The default handler
// paints the item first, then the icon and the queue position go on top of it.
int32_t TechTreeItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  SMenu* menu = GetSMenuItemParent(item);
  // The strip at the screen's left does not scroll: nothing of an item shows over it.
  const RECT visible{menu->x + kTechFixedWidth, menu->y, menu->x + menu->width, menu->y + menu->height};
  // Each path out must pop this clip again, or the narrowed area would go on limiting whatever is
  // drawn after this item.
  PushDClip();
  if (SetSubDClip(&visible)) {
    const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
    RECT r;
    GetSMenuItemGlobalRect(item, &r);
    const int t = item->userData;
    if (ValidTechNumber(t)) {
      DrawIcon(t, r);
      DrawQueuePosition(t, r);
    }
    PopDClip();
    return answer;
  }
  PopDClip();
  return 1;
}

// --- the details popup --------------------------------------------------------------------------

const char* TechDetTitle() { return techDetTitle; }
const char* TechDetText() { return techDetText; }
SMenu* TechDetMenu() { return DetScreen().menu(); }

// Fills the popup's texts and opens it, answering 0 if it is already open or its template cannot
// be loaded. Going through local copies bounds each part separately, so a long listing cannot
// crowd out the description, and it lets a caller pass TechDetTitle() or TechDetText() without a
// buffer being formatted onto itself.
int InitTechDet(const char* title, const char* text1, const char* text2, int picture) {
  InterfaceScreen& screen = DetScreen();
  if (screen.IsOpen()) return 0;
  char a[kTechDetTitleChars + 1], b[kTechDetPartChars + 1], c[kTechDetPartChars + 1];
  CopyBounded(a, title, kTechDetTitleChars);
  CopyBounded(b, text1, kTechDetPartChars);
  CopyBounded(c, text2, kTechDetPartChars);
  std::snprintf(techDetTitle, sizeof techDetTitle, "%s", a);
  std::snprintf(techDetText, sizeof techDetText, "%s\n\n%s\n\n%s", a, b, c);
  if (!screen.Open(DLG_TECH_TREE_ITEM, kTechDetTemplate)) return 0;
  SendSMenuItemMessage(screen.menu(), TDI_PICTURE, SM_BY_ID, SMM_SET_PART, 0, kTechPictureFirst + picture);
  TechDetItemText(TDI_TITLE, techDetTitle);
  TechDetItemText(TDI_TEXT, techDetText);
  return 1;
}

// Runs the popup until OK is pressed. It answers 2 if the popup could not be opened and otherwise
// 1, including when the session ended first, so 1 does not prove that OK was pressed.
int RunTechDet(const char* title, const char* text1, const char* text2, int picture) {
  if (InitTechDet(title, text1, text2, picture) == 0) return 2;
  InvalidateTechDet();
  DrawTechDet();
  while (CheckTechDet() != TDI_OK) {
    // Without this test, a session that ends while the popup is up would leave the loop waiting
    // for a click on OK.
    if (sessionDone != 0) {
      CloseTechDet();
      break;
    }
    IdleWait();
  }
  return 1;
}

// OK is the only item acted on. The popup is already closed when TDI_OK is answered, so the caller
// must not close it or use its menu afterwards.
int CheckTechDet() {
  InterfaceScreen& screen = DetScreen();
  if (!screen.IsOpen()) return 0;
  const int item = screen.Poll(DrawTechDet);
  if (item != TDI_OK) return 0;
  TechDetOK();
  return TDI_OK;
}

void DrawTechDet() { DetScreen().Draw(); }

void InvalidateTechDet() {
  if (DetScreen().IsOpen()) InvalidateInterfaceRect(&kWholeScreenRect);
}

void DisableTechDet(bool flag) { DetScreen().Disable(flag); }

void CloseTechDet() { DetScreen().Close(); }

void TechDetOK() { CloseTechDet(); }

void TechDetCancel() { CloseTechDet(); }

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  // The screens are closed directly, not through CloseTechTree, which would clear tmpQueue node by
  // node. The art goes last, once no screen that draws with it is open.
  DetScreen().Close();
  TreeScreen().Close();
  // The pool's own reset frees the nodes; the reference is only forgotten here.
  tmpQueue = TechNodeRef{};
  ScrollValue = 0;
  techDetTitle[0] = 0;
  techDetText[0] = 0;
  Art().Release();
});
