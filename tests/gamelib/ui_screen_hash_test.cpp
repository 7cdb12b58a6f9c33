// A screen holding every item type, in several states, drawn through the update rectangles into
// its own port and copied to the screen: the same screen twice from a fresh start, and the
// stored hash, at 8 and at 16 bits. A wrong hash leaves the screen as a PNG.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Draws one menu holding every item below and compares hashes of the result. Draw sets up a port
// at the given depth, puts some items into states the template does not give them, and draws;
// Again takes it all down, so that a second Draw starts from nothing. Draw reaches the items by
// id, so an id changed here must change there too, and any visible change needs new stored hashes.
constexpr const char* kEveryItem =
    "menu rect 20 20 600 440 font TFNT palette MPAL info 0x2\n"
    "button rect 10 10 100 24 id 1 text \"Button\"\n"
    "button rect 120 10 100 24 id 2 text \"Pressed\"\n"
    "button rect 230 10 100 24 id 3 text \"Off\" flags 0x4\n"
    "button style 16 rect 340 10 100 24 id 20 text \"Text\\rTwo\"\n"
    "checkbox rect 10 50 120 20 id 4 text \"Check\" flags 0x1\n"
    "checkbox rect 140 50 120 20 id 5 text \"Plain\"\n"
    "checkbox style 2 art ART1 part 1 rect 270 50 80 20 id 21 text \"Art\" flags 0x1\n"
    "radio rect 10 80 120 20 subtype 1 id 6 text \"One\" flags 0x1\n"
    "radio rect 140 80 120 20 subtype 1 id 7 text \"Two\" flags 0x4\n"
    "picture style 2 art ART1 part 1 rect 400 50 -1 -1 id 8\n"
    "popup rect 10 110 120 22 id 9 subtype 1 choice \"Red\" choice \"Green\"\n"
    "popup style 1 rect 140 110 120 22 id 10 text \"Menu\" choice \"Alpha\" choice \"Beta\"\n"
    "textbox rect 10 150 150 40 id 11 text \"Static text that wraps over two lines\"\n"
    "textbox style 0x80 rect 220 150 150 20 id 12 text \"Edit\"\n"
    "listbox rect 10 200 200 60 iconwidth 16 id 13 entry text \"First\" icon ART1 set 1 end entry text \"Second\" end "
    "entry text \"Third\" end entry text \"Fourth\" end entry text \"Fifth\" end\n"
    "scrollbar rect 210 200 20 60 id 14\n"
    "scrollbar style 0x20000040 rect 250 200 150 20 low 0 high 100 value 30 id 15\n"
    "scrollbar style 0x40 rect 250 230 150 20 low 0 high 10 value 10 id 16\n";

class EveryItemScreen : public UiTest {
 protected:
  uint64_t Draw(int depth) {
    Start(depth);
    SMenu* menu = Load(kEveryItem);
    EXPECT_NE(menu, nullptr);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is only
    // recorded above and 0 ends the drawing early.
    if (menu == nullptr) return 0;
    Send(menu, 2, SMM_HIGHLIGHT, 1);
    Send(menu, 10, SMM_HIGHLIGHT, 1);
    Item(menu, 10)->ahighlight = 2;
    ActivateSMenuItem(Item(menu, 12));
    // The two halves are the two ends of the selection; with both at 2 nothing is selected.
    Send(menu, 12, SMM_SUB_SELECT_RANGE, 0, 2 | 2 << 16);  // caret after "Ed"
    Send(menu, 13, SMM_LINK, 14, SM_BY_ID);
    Send(menu, 13, SMM_SUB_SELECT, 1);
    Update(menu);
    return Hash();
  }
  // The menus go first, while the port and the libraries still exist. The list is emptied and the
  // pointers cleared, so that no freed handle is kept.
  void Again() {
    for (MPHandle h : menus_) {
      LockMPHandle(h, 0);
      DisposeSMenu(h);
    }
    menus_.clear();
    ActivateOffport(nullptr);
    DisposeOffport2(port);
    port = nullptr;
    ShutdownKvLibProcessing();
    ShutdownGLFont();
    DeallocMPHandle(palette);
    palette = nullptr;
    input.reset();
    ResetDrawingState();
  }
};

TEST_F(EveryItemScreen, DrawsAlikeEveryTimeAndAsStored) {
  const struct {
    int depth;
    uint64_t hash;
  } cases[] = {{8, 0x72ea38141d0b494full}, {16, 0x75087733d6ed3179ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const uint64_t first = Draw(c.depth);
    Again();
    const uint64_t second = Draw(c.depth);
    // A difference here means that the drawing depends on what ran before it; a wrong stored hash
    // alone means that the drawing itself has changed.
    EXPECT_EQ(first, second);
    ExpectHash(c.hash, std::to_string(c.depth) + "-bit");
    Again();
  }
}

}  // namespace
}  // namespace ui_test
