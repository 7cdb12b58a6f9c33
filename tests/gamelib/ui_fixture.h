// Shared by the widget toolkit's tests: the null display at a chosen depth with a window that
// takes double clicks, the font layer, a menu port of 640 by 480 in plain memory, scripted input,
// and libraries holding a test font, a menu palette, an image set and the menus under test,
// compiled from text by the asset tool's menu writer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "gamelib/ui/text_box_control.h"
#include "gamelib/ui/tooltips.h"
#include "gfx_display_fixture.h"
#include "library_display_fixture.h"
#include "support/scripted_input.h"
#include "tools/art_writers.h"
#include "tools/menu_writer.h"
#include "tools/resource_library_writer.h"

namespace ui_test {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMenuId = FourCharCode("D100");
constexpr uint32_t kFontId = FourCharCode("TFNT");
constexpr uint32_t kPaletteId = FourCharCode("MPAL");
constexpr uint32_t kArtId = FourCharCode("ART1");
// The image set's art set and the tiles it shows: frame list L (the art state), frame F is a
// solid tile of kArtW x kArtH filled with index 100 + 10 L + F.
constexpr uint32_t kArtSet = 1;
constexpr int kArtFrames = 3;
constexpr int kArtW = 12;
constexpr int kArtH = 10;
constexpr int ArtIndex(int list, int frame) { return 100 + 10 * list + frame; }

// Menu palette entry i: every entry a different colour.
inline PaletteColor MenuColor(int i) {
  return PaletteColor{static_cast<uint8_t>(i), static_cast<uint8_t>((i * 37) & 0xFF), static_cast<uint8_t>(255 - i), 0};
}

inline std::vector<PaletteColor> MenuPaletteColors() {
  std::vector<PaletteColor> p;
  for (int i = 0; i < 256; ++i) p.push_back(MenuColor(i));
  return p;
}

inline uint16_t Word565(const PaletteColor& c) {
  return static_cast<uint16_t>(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
}

inline Bytes SolidTile(int w, int h, int index) {
  TileImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w * h), static_cast<uint16_t>(index));
  TileSpec spec;
  spec.palettes = {MenuPaletteColors()};
  Bytes out;
  EXPECT_TRUE(BuildTile(image, spec, &out));
  return out;
}

class UiTest : public LibraryDisplayTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    ResetDrawingState();
  }

  void TearDown() override {
    for (MPHandle h : menus_) {
      LockMPHandle(h, 0);
      DisposeSMenu(h);
    }
    menus_.clear();
    ShutdownTTipManager();
    for (TTipProcEntry& e : sgTTipProcList) e = TTipProcEntry{};
    ActivateOffport(nullptr);
    if (port != nullptr) DisposeOffport2(port);
    port = nullptr;
    StopLibraryDisplay();
    glGameDebugFlags = 0;
    ResetDrawingState();
    GLErrLogLevel = 0;
    NullBackendTest::TearDown();
  }

  // The display at the depth, the font layer, the library manager, scripted input and the menu
  // port, active and clipped to itself, cleared to index 0.
  void Start(int depth) {
    ASSERT_NO_FATAL_FAILURE(StartLibraryDisplay(depth));
    // The fixture's own reference, whoever else shares it.
    palette = MakeTestPalette(
        [](int i) {
          const PaletteColor c = MenuColor(i);
          return KVRGB{c.red, c.green, c.blue, 0};
        },
        3);
    port = MemoryPort(640, 480, depth, palette);
    ASSERT_NE(port, nullptr);
    std::memset(port->base, 0, static_cast<size_t>(port->rowBytes) * port->height);
    ActivateOffport(port);
    SetDClip(&port->clipRect);
    InitKVBlitter(depth);
  }

  // A library holding the shared resources and the menu compiled from `source` under `id`
  // (without its string table when asked); the menu loaded, locked, placed in the port and
  // initialised. Null when it does not load.
  SMenu* Load(const std::string& source, uint32_t id = kMenuId, bool withStrings = true, bool init = true) {
    MPHandle h = LoadHandle(source, id, withStrings);
    if (h == nullptr) return nullptr;
    auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
    menus_.push_back(h);
    menu->offport = port;
    if (init) InitSMenu(menu);
    return menu;
  }

  // The menu's handle, unlocked and not kept by the fixture.
  MPHandle LoadHandle(const std::string& source, uint32_t id = kMenuId, bool withStrings = true) {
    OpenLibrary(source, id, withStrings);
    return GetSMenu(nullptr, id);
  }

  void OpenLibrary(const std::string& source, uint32_t id, bool withStrings) {
    CompiledMenu compiled;
    std::string error;
    ASSERT_TRUE(CompileMenuSource(source, &compiled, &error)) << error;
    LibraryContents contents = BaseLibrary();
    AddLibraryResource(&contents, FourCharCode("SMNU"), LibraryResource{id, "menu", MenuTemplateBytes(compiled)});
    if (withStrings) {
      Bytes table;
      ASSERT_TRUE(MenuStringTableBytes(compiled, &table));
      AddLibraryResource(&contents, FourCharCode("STRT"), LibraryResource{id, "strings", table});
    }
    OpenContents(contents);
  }

  MPHandle OpenContents(const LibraryContents& contents) {
    const std::string path = folder_ / ("ui" + std::to_string(libraries_++) + ".cam");
    EXPECT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
    MPHandle lib = AddKvLibDesciptor(path.c_str());
    EXPECT_NE(lib, nullptr);
    return lib;
  }

  // The test font, the menu palette (also as "TTIP") and the image set with its tiles.
  static LibraryContents BaseLibrary() {
    LibraryContents c;
    AddLibraryResource(&c, FONT_RESOURCE_TYPE, LibraryResource{kFontId, "font", BuildTestFont(TestFont{}).bytes});
    Bytes pal;
    EXPECT_TRUE(BuildPalette(MenuPaletteColors(), &pal));
    AddLibraryResource(&c, FourCharCode("PALT"), LibraryResource{kPaletteId, "menu palette", pal});
    AddLibraryResource(&c, FourCharCode("PALT"), LibraryResource{FourCharCode("TTIP"), "tips", pal});
    ImageSpec image;
    image.id = kArtId;
    ImageSetSpec set;
    set.setType = kArtSet;
    for (int list = 0; list < 6; ++list) {
      ImageFrameListSpec fl;
      fl.parts = 1;
      fl.frames = kArtFrames;
      for (int f = 0; f < kArtFrames; ++f) fl.frameList.push_back(ImageFrameSpec{0, 0, static_cast<uint32_t>(ArtIndex(list, f))});
      set.lists.push_back(fl);
    }
    image.sets.push_back(set);
    Bytes imageBytes;
    EXPECT_TRUE(BuildImage(image, 2, &imageBytes));
    AddLibraryResource(&c, IMAG_TYPE_CODE, LibraryResource{kArtId, "art", imageBytes});
    for (int list = 0; list < 6; ++list)
      for (int f = 0; f < kArtFrames; ++f)
        AddLibraryResource(&c, TILE_TYPE_CODE,
                           LibraryResource{static_cast<uint32_t>(ArtIndex(list, f)), "t" + std::to_string(ArtIndex(list, f)),
                                           SolidTile(kArtW, kArtH, ArtIndex(list, f))});
    return c;
  }

  // The menu's pending update rectangles drawn into the port, then the page emptied.
  void Update(SMenu* menu) { UpdateSMenu(menu); }
  // The whole menu drawn now, whatever is pending.
  void DrawAll(SMenu* menu) {
    PushDClip();
    SetDClip(&port->clipRect);
    DrawSMenu(menu);
    PopDClip();
    URClear(0);
  }

  uint32_t Pixel(int x, int y) const {
    return OffportPixel(port, x, y);
  }
  void Clear(uint32_t value = 0) {
    PushDClip();
    SetDClip(&port->clipRect);
    DRect(0, 0, 640, 480, value);
    PopDClip();
  }

  // One poll as a screen makes it.
  PollStep Poll(SMenu* menu) {
    PollStep s;
    s.result = -12345;
    s.answer = PollSMenu(menu, &s.result);
    s.init = menu->poll.init;
    return s;
  }
  int32_t PollUntilReported(SMenu* menu, int maxPolls = 8) {
    return PollUntilReport([&] { return Poll(menu); }, maxPolls);
  }

  static SMenuItem* Item(SMenu* menu, int32_t id) { return FindSMenuItemID(menu, id); }
  static int32_t Send(SMenu* menu, int32_t id, int32_t message, int32_t iParam = 0, intptr_t lParam = 0) {
    return SendSMenuItemMessage(menu, id, SM_BY_ID, message, iParam, lParam);
  }

  Offport* port = nullptr;
  TempFolder folder_;
  int libraries_ = 0;
  std::vector<MPHandle> menus_;
};

// A fixture whose tests work on one menu: the display at 16 bits and the menu compiled from the
// source given, loaded into `menu`.
class UiMenuTest : public UiTest {
 protected:
  explicit UiMenuTest(const char* source) : source_(source) {}
  void SetUp() override {
    UiTest::SetUp();
    Start(16);
    menu = Load(source_);
    ASSERT_NE(menu, nullptr);
  }

  SMenu* menu = nullptr;

 private:
  const char* source_;
};

}  // namespace ui_test
