// Text: 40 lines of 80 characters drawn with the build's tooltip font (DejaVu Sans Bold at 10
// pixels) on a 16-bit 640 by 480 port. Target: within 2 ms.
#include <benchmark/benchmark.h>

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
#include "tools/font_writer.h"

namespace {

void BM_FortyLinesOfEightyCharacters(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string why;
  // Rendering the font comes first because it can fail: at this point no port or handle has been
  // made, so the early return has nothing to release.
  if (!RenderFont(KESTRANE_FONT_SANS_BOLD, 10, "HelpBold10", &bytes, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  bytes.insert(bytes.begin(), 2, 0);  // the loaded form's reference count
  // The size is read after the insert above, so the copy takes in the two leading bytes as well as
  // the font.
  MPHandle font = CopyToMPHandle(bytes.data(), static_cast<int32_t>(bytes.size()));
  glPixDepth = glUsePixDepth = 16;
  glPixFormat = glUsePixFormat = PIXFORMAT_565;
  SetOffscreenAllocation(8);
  Offport* port = AllocateOffport2(640, 480, 16);
  ActivateOffport(port);
  SetDClip(&port->clipRect);
  InitKVBlitter(KV_BLIT_8_16);
  InitGLFont(40, 40);
  MPRefHandle pal = CreateKVPalette(256, 0);
  FSetPalette(static_cast<KVPalette*>(LockMPHandle(pal, 1)));
  LockMPHandle(pal, 0);
  FSetFont(font);
  FSetForeColor(200);
  FSetBackColor(FONT_NO_BACKGROUND);
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    std::string line;
    for (int c = 0; c < 80; ++c) line += static_cast<char>(c % 9 == 8 ? ' ' : 'a' + (c * 7 + i) % 26);
    lines.push_back(line);
  }
  for (auto _ : state) {
    for (int i = 0; i < 40; ++i) {
      // The pen is set anew for each line, 12 pixels further down; the last, at 10 + 12 * 39 =
      // 478, is still inside the 480 rows.
      FSetPen(4, 10 + 12 * i);
      FDrawCString(lines[static_cast<size_t>(i)].c_str());
    }
    benchmark::DoNotOptimize(port->base);
  }
  ShutdownGLFont();
  ActivateOffport(nullptr);
  DisposeOffport2(port);
  DeallocMPHandle(pal);
  DeallocMPHandle(font);
}
BENCHMARK(BM_FortyLinesOfEightyCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
