// Treats the input as a 'FONT' resource: selects it, measures every character and strings of
// the input's bytes, and draws them, alone and through a text box, into small 8- and 16-bit
// ports under a draw clip. Whatever the input, no glyph is read outside the font or drawn
// outside the clip (AddressSanitizer watches the reads, the ports' borders the writes).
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
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "fuzz_common.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr uint8_t kBorder = 0xA5;
// Drawing is clipped to the port's inside; the border of 4 pixels must stay as it is.
constexpr RECT kInside{4, 4, kWidth - 4, kHeight - 4};

Offport* ports[2];

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  glPixDepth = glUsePixDepth = 16;
  glPixFormat = glUsePixFormat = PIXFORMAT_565;
  SetOffscreenAllocation(8);
  ports[0] = AllocateOffport2(kWidth, kHeight, 8);
  ports[1] = AllocateOffport2(kWidth, kHeight, 16);
  Check(ports[0] != nullptr && ports[1] != nullptr);
  InitKVBlitter(KV_BLIT_8_8);
  Check(InitGLFont(40, 40) == 1);
  MPRefHandle pal = CreateKVPalette(256, 0);
  FSetPalette(static_cast<KVPalette*>(LockMPHandle(pal, 1)));  // copied
  LockMPHandle(pal, 0);
  DeallocMPHandle(pal);
}

bool BorderIntact(const Offport* p) {
  const int bpp = p->depth / 8;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= kInside.left && x < kInside.right && y >= kInside.top && y < kInside.bottom;
      for (int b = 0; !inside && b < bpp; ++b)
        if (p->base[y * p->rowBytes + x * bpp + b] != kBorder) return false;
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  StartOnce();
  std::vector<uint8_t> block(2, 0);
  block.insert(block.end(), data, data + size);
  MPHandle font = CopyToMPHandle(block.data(), static_cast<int32_t>(block.size()));
  if (font == nullptr) return 0;
  FSetFont(font);
  const bool selected = FGetFont() == font;

  for (int16_t ch = -2; ch < 260; ++ch) {
    const int16_t w = FCharWidth(ch), d = FCharDisp(ch);
    Check(selected || (w == 0 && d == 0));
    RECT r;
    FCharBounds(ch, &r);
  }
  // A string made of the input's last bytes.
  std::string text;
  for (size_t i = size > 40 ? size - 40 : 0; i < size; ++i) text.push_back(data[i] ? static_cast<char>(data[i]) : ' ');
  RECT bounds;
  FCStringBounds(text.c_str(), &bounds);
  Check(bounds.left <= 0);

  const uint8_t knob = size > 0 ? data[size / 2] : 0;
  for (Offport* p : ports) {
    std::memset(p->base, kBorder, static_cast<size_t>(p->rowBytes) * kHeight);
    ActivateOffport(p);
    SetDClip(&kInside);
    InitKVBlitter(p->depth << 16 | 8);
    FSetDrawEffect(knob % 3);
    FSetForeColor(knob);
    FSetBackColor(knob & 1 ? FONT_NO_BACKGROUND : knob / 2);
    for (int y : {-20, 3, 15, 40}) {
      FSetPen((knob % 64) - 20, y);
      FDrawCString(text.c_str());
    }
    GLTextBox box{text.data(), RECT{2, 2, kWidth - 2, kHeight - 2},
                  static_cast<uint32_t>(knob & (GLTB_CENTER | GLTB_CENTER_VERTICAL | GLTB_SHOW_SELECTION)), knob % 7, 3};
    SetDClip(&kInside);
    box.r = kInside;
    GLDrawTextBox(&box);
    int32_t at = 0;
    GLTextBoxFindCharAtXY(&box, 10, 10, &at);
    Check(at >= 0 && at <= static_cast<int32_t>(text.size()));
    int32_t x = 0, y = 0;
    CalcTBCharPos(text.c_str(), 30, knob % 41, &x, &y, 1);
    Check(BorderIntact(p));
    ActivateOffport(nullptr);
  }
  FSetFont(nullptr);
  DeallocMPHandle(font);
  return 0;
}
