// The screens' moving parts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "tools/font_writer.h"
#include "tools/menu_writer.h"
#include "tools/movie_writer.h"

namespace {

// --- menus --------------------------------------------------------------------------------------

// A full-screen menu of 40 items (buttons, check boxes, radio buttons, pop-ups, text boxes, a list
// box of 12 entries and its scroll bar, a slider) with the build's tooltip font, redrawn whole by
// UpdateSMenu into a 16-bit (5-6-5) port of its own. Target: within 2 ms.
std::string FullScreenMenu() {
  // The items come to 20 buttons, 6 check boxes, 6 radio buttons and the 8 written singly below,
  // 40 in all. The benchmark stops on any other count, so adding or dropping an item here means
  // changing that check too.
  std::string s = "menu rect 0 0 640 480\n";
  // Four columns of five rows: i = 7 falls in column 3 of row 1, at x = 475 and y = 46, with id 8.
  // The last row ends at 154 + 28 = 182, clear of the check boxes that start at 200.
  for (int i = 0; i < 20; ++i)
    s += "button rect " + std::to_string(10 + 155 * (i % 4)) + " " + std::to_string(10 + 36 * (i / 4)) +
         " 145 28 flags 0x2 id " + std::to_string(i + 1) + " text \"Button " + std::to_string(i + 1) + "\"\n";
  for (int i = 0; i < 6; ++i) {
    const std::string y = std::to_string(200 + 26 * i);
    s += "checkbox rect 10 " + y + " 140 20 flags " + (i % 2 ? "0x1" : "0") + " id " + std::to_string(30 + i) +
         " text \"Check " + std::to_string(i) + "\"\n";
    s += "radio rect 165 " + y + " 140 20 subtype 1 flags " + (i == 2 ? "0x1" : "0") + " id " +
         std::to_string(40 + i) + " text \"Radio " + std::to_string(i) + "\"\n";
  }
  s += "popup rect 320 200 140 24 subtype 1 id 50 choice \"First\" choice \"Second\"\n";
  s += "popup style 1 rect 475 200 140 24 id 51 text \"Choose\" choice \"One\" choice \"Two\"\n";
  s += "textbox rect 320 235 295 60 id 52 text \"A static text long enough to wrap over two or three lines of the box.\"\n";
  s += "textbox style 0x80 rect 320 300 295 22 id 53 text \"Editable\"\n";
  // This line is left open so that the twelve entries join it; the newline that ends it leads the
  // scroll bar's text below.
  s += "listbox rect 10 360 280 110 id 54";
  for (int i = 0; i < 12; ++i) s += " entry text \"List entry " + std::to_string(i) + "\" end";
  s += "\nscrollbar rect 290 360 20 110 id 55\n";
  s += "scrollbar style 0x20000040 rect 330 400 280 20 low 0 high 100 value 40 id 56\n";
  // The doubled backslash leaves a backslash and an r in the menu source, for the menu compiler to
  // read, instead of a real carriage return.
  s += "button style 16 rect 330 440 280 24 id 57 text \"Labels\\rover two lines\"\n";
  return s;
}

void BM_UpdateSMenuFullScreen40Items(benchmark::State& state) {
  std::vector<uint8_t> fontBytes;
  std::string why;
  if (!RenderFont(KESTRANE_FONT_SANS_BOLD, 10, "HelpBold10", &fontBytes, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  CompiledMenu compiled;
  if (!CompileMenuSource(FullScreenMenu(), &compiled, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<uint8_t> table;
  MenuStringTableBytes(compiled, &table);
  const std::vector<uint8_t> words = MenuTemplateBytes(compiled);
  fontBytes.insert(fontBytes.begin(), 2, 0);  // the loaded form's reference count

  glPixDepth = glUsePixDepth = 16;
  glPixFormat = glUsePixFormat = PIXFORMAT_565;
  SetOffscreenAllocation(8);
  Offport* port = AllocateOffport2(640, 480, 16);
  InitKVBlitter(KV_BLIT_16_16);
  InitKvLibProcessing(4, 1);
  InitGLFont(40, 40);
  URSetMax(0, 0, 640, 480);
  URSetOrigin(0, 0);
  MPHandle h = CreateSMenu(0, 0, 0, 0, 0, 0, CopyToMPHandle(table.data(), static_cast<int32_t>(table.size())));
  // The template is made from a pointer into words, which lives until the function returns. The
  // header is parsed from it first, then the items are added.
  const SMenuTemplate t = SMenuResourceTemplate(words.data(), static_cast<int32_t>(words.size()));
  ParseSMenuListForHeader(h, t);
  AddSMenuItem(h, 0, t);
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  // The port, font and palette are put in place before InitSMenu runs on the menu.
  menu->offport = port;
  menu->menuFont = CopyToMPHandle(fontBytes.data(), static_cast<int32_t>(fontBytes.size()));
  menu->hPalette = CreateKVPalette(256, 0);
  auto* pal = static_cast<KVPalette*>(LockMPHandle(menu->hPalette, 1));
  // The casts keep the low eight bits, so i * 3 wraps: entry 100 gets 100, 44 and 155.
  for (int i = 0; i < 256; ++i)
    KVPaletteEntries(pal)[i] = KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 0};
  LockMPHandle(menu->hPalette, 0);
  InitSMenu(menu);
  // Items are addressed by the ids FullScreenMenu gives them, 54 for the list box and 55 for the
  // scroll bar at its right edge, so a change of id there must be made here too.
  SendSMenuItemMessage(menu, 54, SM_BY_ID, SMM_LINK, 55, SM_BY_ID);
  SendSMenuItemMessage(menu, 54, SM_BY_ID, SMM_SUB_SELECT, 3, 0);
  // The time stands for 40 items; a menu with fewer would look faster only because it draws less.
  if (menu->itemCount != 40) {
    state.SkipWithError("the menu does not hold 40 items");
    return;
  }
  for (auto _ : state) {
    // Repeated in every pass, so that each update starts from the whole screen and not from
    // whatever the pass before left pending.
    URAdd(nullptr, 0);  // the whole screen is pending
    UpdateSMenu(menu);
    benchmark::DoNotOptimize(port->base);
  }
  // The lock is held through the loop because menu points into the handle. The port goes last,
  // since the menu refers to it.
  LockMPHandle(h, 0);
  DisposeSMenu(h);
  ShutdownGLFont();
  ShutdownKvLibProcessing();
  DisposeOffport2(port);
}
BENCHMARK(BM_UpdateSMenuFullScreen40Items)->Unit(benchmark::kMillisecond);

// --- movies -------------------------------------------------------------------------------------

// A full-screen frame of a movie decoded into a 16-bit (5-6-5) port of its own: twelve large
// shapes crossing the picture several pixels a frame, a whole new picture every 12 frames, the
// movie looping through its 60 frames. Target: within 3 ms a frame.
MovieRecipe FullScreenRecipe() {
  MovieRecipe r;
  r.width = 640;
  r.height = 480;
  r.frames = 60;
  r.background = 1;
  // Each entry packs three bytes: entry 10 is 202, 58 and 245, or 0xCA3AF5. The last byte differs
  // for every index, so no two colors are the same.
  for (uint32_t i = 0; i < 256; ++i) r.palette[i] = (i * 97 % 256) << 16 | (i * 57 % 256) << 8 | (255 - i);
  // Shape 7, for example, has color 129, starts at (280, 210), measures 170 by 80 and moves 8
  // across and 0 down a frame. The colors run from 10 to 197, so none matches background 1.
  for (int i = 0; i < 12; ++i)
    r.shapes.push_back(MovieShape{static_cast<uint8_t>(10 + 17 * i), 40 * i, 30 * i, 100 + 10 * i, 80, 6 + i % 5,
                                  (i % 3) * 4 - 4});
  return r;
}

void BM_MovieFrameTo16Bits(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!BuildMovie(FullScreenRecipe(), &bytes, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  // Ports in memory at the display's 5-6-5 format.
  glPixDepth = glUsePixDepth = 16;
  glPixFormat = glUsePixFormat = PIXFORMAT_565;
  // Five bits, six bits and five bits, together filling the 16 without overlap; they must agree
  // with PIXFORMAT_565 above.
  glRedMask = 0xF800;
  glGreenMask = 0x07E0;
  glBlueMask = 0x001F;
  SetOffscreenAllocation(8);
  InitGLMovie();
  SMK_InitGLMovie();
  // The descriptor points at the bytes instead of holding them, so the vector must stay unchanged
  // until the movie is closed.
  const BReadStreamDesc desc{BREAD_MEMORY, bytes.data(), static_cast<int32_t>(bytes.size())};
  GLMovie* movie = GLMovie_Open(&desc, BREAD_DESCRIPTOR, SMK_MOVIE_TYPE, 0, 0);
  // A movie that did not open leaves port null too, so the one test below covers both failures.
  Offport* port = movie != nullptr ? AllocateOffport2(movie->width, movie->height, 16) : nullptr;
  if (port == nullptr) {
    state.SkipWithError("the movie did not open");
    return;
  }
  movie->pOffport = port;
  // The benchmark library chooses the number of passes, which can exceed the 60 frames, so the
  // movie has to loop.
  movie->flags = GLMOVIE_FLAG_LOOP;
  for (auto _ : state) {
    // One pass is one frame: DrawFrame finds its port through the movie, then the movie steps on
    // for the next pass.
    movie->DrawFrame(movie);
    NextSmackerFrame(movie);
  }
  // The movie still refers to the port, so it is closed before the port is disposed of.
  movie->Close(movie);
  DisposeOffport2(port);
  ShutdownGLMovie();
}
BENCHMARK(BM_MovieFrameTo16Bits)->Unit(benchmark::kMillisecond);

}  // namespace
