// The records of the widget toolkit: a menu (SMenu) is one movable handle holding the menu record
// followed directly by its items (SMenuItem), contiguous and in index order. Screens build a
// menu from an 'SMNU' template, attach their own item procedures, poll it in their loop and
// redraw it into the update rectangles.
//
// These records never leave memory, so they keep native pointers and natural layouts.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/drawing_ports.h"
#include "platform/win_types.h"

struct SMenu;
struct SMenuItem;
struct GLSndBuffer;

// proc(item, message, iParam, lParam): the item's message procedure.
using SMenuItemProc = int32_t (*)(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
// keyProc(menu, 0, msg, iParam, lParam): 0 peek, 1 remove, 2 discard, 3 process.
using SMenuKeyProc = int32_t (*)(SMenu* menu, SMenuItem* item, int32_t msg, int32_t iParam, intptr_t lParam);
// framep(menu, 0, msg, lParam): 1 adjust the frame RECT at lParam, 3 draw; non-zero: handled.
using SMenuFrameProc = int32_t (*)(SMenu* menu, SMenuItem* item, int32_t msg, intptr_t lParam);
// urProc(menu, rect, 0): takes the rectangle instead of update page 0.
using SMenuURProc = int32_t (*)(SMenu* menu, const RECT* r, intptr_t lParam);

// A rectangle by corner and size; -1 for a size reaches to the item's edge.
struct WHRect {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
};

// A library art reference: an 'IMAG' id and the frame to show.
struct GLArtDef {
  int32_t type;
  uint32_t id;  // 0: none
  uint32_t set;
  int32_t dir;
  int32_t frame;
  void* pData;
};

// --- polling state -----------------------------------------------------------------------------

struct SMenuPollingData {
  int32_t init;
  int32_t activeItem;  // index + 1, as are the other item fields
  int32_t buttonPressed;
  int32_t keyDownItem;
  int32_t keyReleaseItem;
  int32_t mouseDownItem;
  int32_t mouseReleaseItem;
  int32_t mouseOverItem;
  int32_t overPartCode;
  int32_t partCode;
  int32_t xOffset;
  int32_t yOffset;
  int32_t returnID;
  int32_t restoreValue;
};

struct SMPressInfo {
  int32_t x;
  int32_t y;
  int32_t partCode;
  int32_t xOffset;
  int32_t yOffset;
  int32_t button;  // 1 left, 2 right, | 0x10 double click, | 0x20 held; 8 a hot key
};

struct SMScrollBarInfo {
  uint32_t flags;  // which of the following are set: 0x1 pos, 0x2 min, 0x4 max, 0x8 page
  int32_t pos;
  int32_t min;
  int32_t max;
  int32_t page;
};

enum : uint32_t {
  SB_INFO_POS = 0x1,
  SB_INFO_MIN = 0x2,
  SB_INFO_MAX = 0x4,
  SB_INFO_PAGE = 0x8,
  SB_INFO_ALL = 0xF,
};

// One list box entry.
struct SMenuItem_ListItem {
  GLListNode link;
  uint32_t userData;
  uint32_t flags;  // 0x1 selected; 0x4 or 0x8 disabled
  char* pText;
  GLArtDef pic;
};

enum : uint32_t {
  SM_LIST_SELECTED = 0x1,
  SM_LIST_DISABLED = 0xC,
};

// --- the records ---------------------------------------------------------------------------------

struct SMenuItem {
  int32_t dx;
  int32_t dy;
  int32_t height;
  int32_t width;
  int32_t type;
  int32_t subType;
  int32_t style;
  int32_t flags;
  int32_t hotKey;
  int32_t id;
  char* itemText;
  void* itemArt;  // the 'IMAG' handle (art kind 2) or the 'PICT' picture (art kind 4)
  MPHandle itemFont;
  SMenuItemProc itemProc;
  int32_t options;
  int32_t index;
  int32_t value;
  int32_t floatValue;
  intptr_t data;  // animated art: the frame; pop-up: the string table handle of its entries
  int32_t part;
  int32_t delay;
  uint32_t timer;
  int32_t animate;
  void* backSave;
  int32_t userData;
  int32_t subItemHeight;
  int32_t subItemWidth;
  int32_t subItemIconAreaWidth;
  int32_t subItemIconAreaHeight;
  int32_t adx;
  int32_t ady;
  int32_t aheight;
  int32_t awidth;
  int32_t acount;
  int32_t ahighlight;
  void* itemData;  // list box: its GLListHeader; text box: its GLTextBox
  int32_t viewIndex;
  uint32_t fontForeColor[3];
  uint32_t fontBackColor[3];
  uint32_t fontSelForeColor[3];
  uint32_t fontSelBackColor[3];
  uint32_t itemForeColor[3];
  uint32_t itemBackColor[3];
  MPRefHandle hPalette;
  int32_t rangeLow;
  int32_t rangeHigh;
  int32_t partCode;
  int32_t page;
  uint32_t cursorStyle;
  SMenuItem* pLink;
  char* pHelpText;
  int32_t visible;
  int32_t buttonMask;
  uint32_t snd[3];
  GLSndBuffer* pSnd;
  uint32_t artID;
  WHRect textRect;
  // Not in the template: the art kind itemArt was loaded as, so that a later style change never
  // makes a picture of an image set or the other way round.
  int32_t artKind;
};

struct SMenu {
  int32_t x;
  int32_t y;
  int32_t height;
  int32_t width;
  int32_t itemCount;
  int32_t info;
  int32_t frameStyle;
  int32_t userData;
  uint32_t ttipID;
  int32_t lastKey;
  uint32_t defaultArtID;
  MPHandle menuFont;
  Offport* offport;
  RECT updateRect;
  MPRefHandle hPalette;
  MPHandle textTbl;
  SMenuKeyProc keyProc;
  SMenuFrameProc framep;
  SMenuURProc urProc;
  SMenuPollingData poll;
  uint32_t buttonFillColor[3];
  uint32_t buttonLightEdgeColor[3];
  uint32_t buttonDarkEdgeColor[3];
  uint32_t fontForeColor[3];
  uint32_t fontForeColorHighlight[3];
  uint32_t fontBackColorHighlight[3];
  uint32_t fontButtonFillColor[3];
  uint32_t frameFillColor[3];
  uint32_t frameLightEdgeColor[3];
  uint32_t frameDarkEdgeColor[3];
  uint32_t checkFillColor[3];
  uint32_t snd[3];
  SMenuItem menuItems[];  // itemCount of them
};

// The handle's size for a menu of n items.
constexpr int32_t SMenuHandleSize(int32_t n) {
  return static_cast<int32_t>(sizeof(SMenu) + sizeof(SMenuItem) * static_cast<uint32_t>(n));
}

// --- values --------------------------------------------------------------------------------------

// Item types.
enum : int32_t {
  SM_BUTTON = 0,
  SM_CHECKBOX = 1,
  SM_RADIO = 2,
  SM_PICTURE = 3,
  SM_POPUP = 4,
  SM_TEXTBOX = 5,
  SM_LISTBOX = 6,
  SM_SCROLLBAR = 9,
};

constexpr int32_t SM_HEADER_RECORD = 1000;

// Menu info bits.
enum : int32_t {
  SM_INFO_OWN_PORT_COPY = 0x2,
  SM_INFO_TOOLTIPS = 0x4,
  SM_INFO_DISABLED = 0x8,
  SM_INFO_LAST_KEY = 0x10,
  SM_INFO_SOUND_PURGE = 0x20,
  SM_INFO_KEEP_KEYS = 0x40,
};

// Art kinds (style bits 0-4) and the other style bits.
enum : int32_t {
  SM_ART_MASK = 0x1F,
  SM_ART_PLAIN = 0,
  SM_ART_LABELLED = 1,
  SM_ART_IMAG = 2,
  SM_ART_PICT = 4,
  SM_ART_NONE = 8,
  SM_ART_TEXT_ONLY = 16,
  SM_STYLE_ADD_SELECTION = 0x20,
  SM_STYLE_HORIZONTAL = 0x40,
  SM_STYLE_EDITABLE = 0x80,
  SM_STYLE_SLIDER = 0x20000000,
  SM_STYLE_NO_THUMB_LENGTH = 0x40000000,
  SM_STYLE_NO_ARROWS = static_cast<int32_t>(0x80000000u),
};

// Item flag bits.
enum : int32_t {
  SM_FLAG_CHECKED = 0x1,
  SM_FLAG_REPORT = 0x2,
  SM_FLAG_DISABLED = 0x4,
  SM_FLAG_HIGHLIGHTED = 0x10,
  SM_FLAG_POPUP_OVER = 0x20,
  SM_FLAG_SAVE_BACK = 0x40,
  SM_FLAG_NO_POINTER = 0x80,
  SM_FLAG_ANIMATED = 0x100,
  SM_FLAG_TOOLTIP = 0x400,
  SM_FLAG_TIP_TOP = 0x800,
  SM_FLAG_TIP_BOTTOM = 0x1000,
  SM_FLAG_TIP_LEFT = 0x2000,
  SM_FLAG_TIP_RIGHT = 0x4000,
  SM_FLAG_ALIGN_MASK = 0x438000,
  SM_FLAG_ACTIVATED = 0x800000,
  SM_FLAG_TAB_STOP = 0x1000000,
};

// Alignment codes (within SM_FLAG_ALIGN_MASK).
enum : int32_t {
  SM_ALIGN_FILL = 0,
  SM_ALIGN_TOP_LEFT = 0x8000,
  SM_ALIGN_TOP = 0x10000,
  SM_ALIGN_TOP_RIGHT = 0x18000,
  SM_ALIGN_RIGHT = 0x20000,
  SM_ALIGN_BOTTOM_RIGHT = 0x28000,
  SM_ALIGN_BOTTOM = 0x30000,
  SM_ALIGN_BOTTOM_LEFT = 0x38000,
  SM_ALIGN_LEFT = 0x400000,
  SM_ALIGN_CENTER = 0x408000,
};

// Colour words: bit 30 defers an item colour to the menu's; in a colour list bit 29 keeps the
// state's colour.
constexpr uint32_t SM_COLOR_DEFER = 0x40000000u;
constexpr uint32_t SM_COLOR_KEEP = 0x20000000u;
constexpr uint32_t SM_NO_SOUND = 0xFFFFFFFFu;
// Lookups by (item, type).
enum : int32_t {
  SM_BY_INDEX = 0,
  SM_BY_ID = 1,
  SM_BY_POINTER = 2,
};

// Item messages.
enum : int32_t {
  SMM_GET_RECT = 1,
  SMM_DISPOSE = 2,
  SMM_DRAW = 3,
  SMM_ANIMATE = 4,
  SMM_INIT = 6,
  SMM_SET_PROC = 7,
  SMM_INVALIDATE = 8,
  SMM_HIGHLIGHT = 9,
  SMM_DISABLE = 10,
  SMM_CHECK = 11,
  SMM_IS_CHECKED = 12,
  SMM_SET_RECT = 13,
  SMM_GET_TEXT = 14,
  SMM_SET_TEXT = 15,
  SMM_GET_FONT = 16,
  SMM_LOAD_FONT = 17,
  SMM_GET_COLORS = 18,
  SMM_SET_COLORS = 19,
  SMM_GET_OPTIONS = 21,
  SMM_SET_OPTIONS = 22,
  SMM_SUB_HEIGHT = 23,
  SMM_SUB_COUNT = 24,
  SMM_SUB_DRAW = 25,
  SMM_SUB_WIDTH = 26,
  SMM_SUB_SELECT = 27,
  SMM_SUB_SELECT_RANGE = 28,
  SMM_SUB_RECT = 29,
  SMM_SUB_COLUMNS = 30,
  SMM_SUB_STATE = 31,
  SMM_SCROLL_VIEW = 33,
  SMM_FIND_SELECTED = 34,
  SMM_SUB_SET_TEXT = 35,
  SMM_SUB_SET_ICON = 36,
  SMM_SUB_SET_DATA = 37,
  SMM_SUB_INSERT = 38,
  SMM_SUB_REMOVE = 39,
  SMM_SB_GET_INFO = 40,
  SMM_SB_SET_INFO = 41,
  SMM_SB_LINE_UP = 42,
  SMM_SB_LINE_DOWN = 43,
  SMM_SB_PAGE_UP = 44,
  SMM_SB_PAGE_DOWN = 45,
  SMM_SB_THUMB_MOVED = 46,
  SMM_PRESS = 47,
  SMM_KEY_FILTER = 48,
  SMM_LINK = 49,
  SMM_UPDATE_LINK = 50,
  SMM_VIEW_SIZE = 51,
  SMM_ACTIVATE = 52,
  SMM_SUB_GET_TEXT = 53,
  SMM_SUB_GET_ICON = 54,
  SMM_SUB_GET_DATA = 55,
  SMM_GET_HELP = 56,
  SMM_SET_HELP = 57,
  SMM_SUB_MAY_CHANGE = 58,
  SMM_SUB_CHANGED = 59,
  SMM_SHOW = 60,
  SMM_SOUND = 61,
  SMM_SET_SOUND = 62,
  SMM_GET_ART_ID = 63,
  SMM_SET_ART = 64,
  SMM_GET_PART = 65,
  SMM_SET_PART = 66,
  SMM_GET_STYLE = 67,
  SMM_SET_ART_KIND = 68,
  SMM_RELEASE = 69,
};

// Sound commands of SMM_SOUND besides the slots 0-2.
enum : int32_t {
  SM_SOUND_PRESS = 0,
  SM_SOUND_RELEASE = 1,
  SM_SOUND_STOP = 128,
  SM_SOUND_LET_GO = 129,
};

// Key procedure messages.
enum : int32_t {
  SM_KEY_PEEK = 0,
  SM_KEY_REMOVE = 1,
  SM_KEY_DISCARD = 2,
  SM_KEY_PROCESS = 3,
};

// Scroll bar parts.
enum : int32_t {
  SB_PART_NONE = 0,
  SB_PART_ARROW1 = 1,
  SB_PART_ARROW2 = 2,
  SB_PART_THUMB = 3,
  SB_PART_TRACK = 4,
  SB_PART_BEFORE_THUMB = 5,
  SB_PART_AFTER_THUMB = 6,
};

// Key words: the code in the low 16 bits, modifiers above.
enum : int32_t {
  SM_KEY_SHIFT = 0x40000,
  SM_KEY_CTRL = 0x80000,
  SM_KEY_ALT = 0x40000000,
  SM_KEY_CODE_MASK = 0xFFFF,
  SM_KEY_BACKSPACE = 8,
  SM_KEY_TAB = 9,
  SM_KEY_PAGE_UP = 257,
  SM_KEY_RIGHT = 258,
  SM_KEY_PAGE_DOWN = 259,
  SM_KEY_DOWN = 260,
  SM_KEY_END = 261,
  SM_KEY_LEFT = 262,
  SM_KEY_HOME = 263,
  SM_KEY_UP = 264,
  SM_KEY_INSERT = 265,
  SM_KEY_DELETE = 266,
};
