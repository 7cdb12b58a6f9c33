// Treats the input as an 'SMNU' resource: checks it, and when it is a template the program would
// build (one with an unknown code stops the program by design), builds a menu from it with a
// string table and a font, lays it out, draws it into a port under a draw clip, polls it through
// presses, drags and keys on every item, sends it a round of messages, and disposes it. Whatever
// the words, nothing is read outside the resource (AddressSanitizer) and nothing is drawn outside
// the clip (the port's border must stay as it is).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/res/string_tables.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "gamelib/ui/tooltips.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "fuzz_common.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kBorder = 8;
constexpr uint8_t kBorderByte = 0xA5;
constexpr RECT kInside{kBorder, kBorder, kWidth - kBorder, kHeight - kBorder};

Offport* port = nullptr;

// A 'FONT' resource as a library hands it out (a 16-bit count first): characters 32 to 126, each
// 4 pixels of ink in a strike 8 rows high, advancing 5.
std::vector<uint8_t> TinyFont() {
  constexpr int first = 32, last = 126, glyphs = last - first + 1, ink = 4, rows = 8;
  const int bits = (glyphs + 1) * ink;
  const int rowWords = (bits + 15) / 16;
  std::vector<uint8_t> b = {0, 0, 1, 'T', 1, 0};  // count, name "T", one word to the record
  auto word = [&](int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  const int strikeBytes = 2 * rowWords * rows;
  const int owAt = 26 + strikeBytes + 2 * (glyphs + 2);
  for (int v : {0x9000, first, last, 5, 0, 0, 0, rows, (owAt - 16) / 2, 6, 2, 1, rowWords}) word(v);
  for (int r = 0; r < rows; ++r)
    for (int w = 0; w < rowWords; ++w) word(r % 2 == 0 ? 0xFFFF : 0xAAAA);
  for (int g = 0; g <= glyphs + 1; ++g) word(g * ink);
  for (int g = 0; g <= glyphs; ++g) word(5);  // offset 0, advance 5; the last is the missing glyph
  word(0xFFFF);
  return b;
}

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  plat::UseVirtualClock(true);
  plat::SetVirtualClock(100000);
  glPixDepth = glUsePixDepth = 16;
  glPixFormat = glUsePixFormat = PIXFORMAT_565;
  SetOffscreenAllocation(8);
  port = AllocateOffport2(kWidth, kHeight, 16);
  Check(port != nullptr);
  InitKVBlitter(KV_BLIT_16_16);
  Check(InitKvLibProcessing(4, 1) == 1);
  Check(InitGLFont(40, 40) == 1);
  MPRefHandle pal = CreateKVPalette(256, 0);
  FSetPalette(static_cast<KVPalette*>(LockMPHandle(pal, 1)));  // copied
  LockMPHandle(pal, 0);
  DeallocMPHandle(pal);
  URSetMax(0, 0, kWidth, kHeight);
  URSetOrigin(0, 0);
  glProcessSystemEvents = 0;  // the rings are filled here, never from a window system
  InitGLKeys();
  InitGLMouse();
}

bool BorderIntact() {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= kInside.left && x < kInside.right && y >= kInside.top && y < kInside.bottom;
      if (!inside && (port->base[y * port->rowBytes + 2 * x] != kBorderByte ||
                      port->base[y * port->rowBytes + 2 * x + 1] != kBorderByte))
        return false;
    }
  return true;
}

void Redraw(SMenu* menu) {
  PushDClip();
  SetDClip(&kInside);
  DrawSMenu(menu);
  DrawTTip();
  PopDClip();
  URClear(0);
}

void PollOnce(SMenu* menu) {
  int32_t result = 0;
  PollSMenu(menu, &result);
  plat::AdvanceVirtualClock(150);
}

// A press, a drag across the item and out, a release, a double click and a few keys for item i.
void Exercise(SMenu* menu, SMenuItem* item) {
  RECT r;
  GetSMenuItemGlobalRect(item, &r);
  const int32_t x = r.left + (r.right - r.left) / 2, y = r.top + (r.bottom - r.top) / 2;
  const int32_t wp = plat::MK_LBUTTON;
  MSPlace(x, y);
  StoreMouseEvent(plat::WM_LBUTTONDOWN, wp, x, y);
  PollOnce(menu);
  MSPlace(r.right - 1, r.bottom - 1);
  PollOnce(menu);
  MSPlace(r.right + 40, y);
  PollOnce(menu);
  MSPlace(x, y);
  StoreMouseEvent(plat::WM_LBUTTONUP, 0, x, y);
  PollOnce(menu);
  StoreMouseEvent(plat::WM_LBUTTONDBLCLK, wp, x, y);
  PollOnce(menu);
  StoreMouseEvent(plat::WM_LBUTTONUP, 0, x, y);
  PollOnce(menu);
  for (int32_t key : {int32_t{'a'}, int32_t{9}, SM_KEY_LEFT | SM_KEY_SHIFT, int32_t{8}, int32_t{SM_KEY_DOWN}, int32_t{SM_KEY_PAGE_DOWN}, int32_t{SM_KEY_END}, int32_t{SM_KEY_DELETE},
                      item->hotKey}) {
    if (key == 0) continue;
    evKeyBuffer[evKeyBufferTail] = GLEvKeyEntry{static_cast<uint16_t>(key), static_cast<uint16_t>(key >> 16)};
    evKeyBufferTail = (evKeyBufferTail + 1) % kKeyBufferSize;
    PollOnce(menu);
    PollOnce(menu);
  }
  CheckTTipAt(x, y);
}

void SendRound(SMenu* menu, SMenuItem* item) {
  RECT r{};
  char text[64];
  SMScrollBarInfo info{SB_INFO_ALL, 3, -5, 40, 4};
  const intptr_t item_ = reinterpret_cast<intptr_t>(item);
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_GET_RECT, 0, reinterpret_cast<intptr_t>(&r));
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_GET_TEXT, sizeof(text), reinterpret_cast<intptr_t>(text));
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SUB_INSERT, -1, reinterpret_cast<intptr_t>("entry"));
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SUB_SELECT_RANGE, 2, 0 | 3 << 16);
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SCROLL_VIEW, 3, 1);
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info));
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SB_PAGE_DOWN, SB_PART_AFTER_THUMB, 0);
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>("new text"));
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_HIGHLIGHT, 1, SB_PART_THUMB);
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SHOW, 0, 0);
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SHOW, 1, 0);
  SendSMenuItemMessage(menu, 0, SM_BY_INDEX, SMM_LINK, item->index, SM_BY_INDEX);
  SendSMenuItemMessage(menu, item_, SM_BY_POINTER, SMM_SUB_REMOVE, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  StartOnce();
  // The resource in a block of its own size, as the library would hand it out.
  MPHandle resource = CopyToMPHandle(data, static_cast<int32_t>(size));
  const void* words = LockMPHandle(resource, 1);
  const SMenuTemplate t = SMenuResourceTemplate(words, static_cast<int32_t>(size));
  if (CheckSMenuTemplate(t) != SMT_OK) {
    LockMPHandle(resource, 0);
    DeallocMPHandle(resource);
    return 0;
  }
  MPHandle strings = CreateKVStrTbl();
  for (const char* s : {"OK", "Cancel", "a longer label\rwith two lines", "", "x"}) AddKVStrTblStr(strings, -1, s);
  LockMPHandle(strings, 1);  // as a loaded table stays
  MPHandle h = CreateSMenu(0, 0, 0, 0, 0, 0, strings);
  Check(h != nullptr);
  ParseSMenuListForHeader(h, t);
  AddSMenuItem(h, 0, t);
  {
    auto* built = static_cast<SMenu*>(LockMPHandle(h, 1));
    if (built->info & SM_INFO_TOOLTIPS) built->ttipID = RegisterTTipProc(DefaultSMenuTTipProc, reinterpret_cast<intptr_t>(h), 0);
    LockMPHandle(h, 0);
  }
  LockMPHandle(resource, 0);
  DeallocMPHandle(resource);

  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  DisposeSMenuFont(menu);
  const std::vector<uint8_t> font = TinyFont();
  menu->menuFont = CopyToMPHandle(font.data(), static_cast<int32_t>(font.size()));
  menu->offport = port;
  menu->info &= ~SM_INFO_DISABLED;
  std::memset(port->base, kBorderByte, static_cast<size_t>(port->rowBytes) * kHeight);
  ActivateOffport(port);
  InitSMenu(menu);
  Redraw(menu);
  // At most 64 items are exercised, so a long template still finishes quickly.
  const int32_t n = menu->itemCount < 64 ? menu->itemCount : 64;
  for (int32_t i = 0; i < n; ++i) Exercise(menu, &menu->menuItems[i]);
  Redraw(menu);
  for (int32_t i = 0; i < n; ++i) SendRound(menu, &menu->menuItems[i]);
  Redraw(menu);
  Check(BorderIntact());
  KFlush();
  MSFlush();
  CloseTTip();
  LockMPHandle(h, 0);
  DisposeSMenu(h);
  ActivateOffport(nullptr);
  return 0;
}
