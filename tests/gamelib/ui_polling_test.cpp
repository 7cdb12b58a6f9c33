// Polling menus with scripted input on the null backend: presses inside and outside, tracking off
// and back on, button masks, double clicks, hot keys, keys left for the owner, Tab, animation
// timing, a disabled menu, item sounds, the modal loop and the layout aid.
#include <gtest/gtest.h>

#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/null/null_audio.h"
#include "tools/wave_writer.h"
#include "ui_fixture.h"

namespace ui_test {
namespace ui_polling_test {

constexpr const char* kMenu =
    "menu rect 100 100 300 200 font TFNT palette MPAL\n"
    "button rect 10 10 80 20 flags 0x2 id 1 text \"One\"\n"
    "button rect 100 10 80 20 flags 0x2 id 2 key 120 text \"Two\"\n"
    "button rect 190 10 80 20 flags 0x2 id 3 key 0x40041 text \"Shift A\"\n"
    "button rect 10 40 80 20 flags 0x6 id 4 key 121\n"
    "button rect 100 40 80 20 flags 0x2 id 5 key 122\n"
    "button rect 190 40 80 20 flags 0x2 mask 2 id 6\n"
    "textbox style 0x80 rect 10 80 100 20 flags 0x1000000 id 10 text \"abc\"\n"
    "button rect 120 80 50 20 flags 0x1000002 id 11\n"
    "button rect 180 80 50 20 flags 0x1000002 id 12\n"
    "picture style 2 art ART1 part 1 flags 0x100 delay 100 rect 10 120 -1 -1 id 20\n";

// Centres of items in port coordinates.
constexpr int kOneX = 150, kOneY = 120;
constexpr int kEmptyX = 350, kEmptyY = 250;

class SMenuPolling : public UiMenuTest {
 protected:
  SMenuPolling() : UiMenuTest(kMenu) {}
  bool Lit(int32_t id) { return (Item(menu, id)->flags & SM_FLAG_HIGHLIGHTED) != 0; }
  static bool PressBuffered() {
    int32_t x, y;
    return MSPeekPress(0x3, &x, &y, nullptr) != 0;
  }
};

TEST_F(SMenuPolling, APressOutsideStaysBufferedAndOneOnNoItemUnhighlights) {
  input->Click(50, 50);
  PollStep s = Poll(menu);
  EXPECT_EQ(s.answer, 0);
  EXPECT_TRUE(PressBuffered());
  MSFlush();

  // A hot key lights its item; a press on no item in the next poll puts it out and reports nothing.
  input->Type("x");
  Poll(menu);
  EXPECT_TRUE(Lit(2));
  input->Click(kEmptyX, kEmptyY);
  s = Poll(menu);
  EXPECT_FALSE(Lit(2));
  EXPECT_FALSE(s.Reported());
  EXPECT_FALSE(PressBuffered());
  EXPECT_EQ(PollUntilReported(menu), 0);
}

TEST_F(SMenuPolling, AClickCountsOnlyWhenReleasedOverThePressedItem) {
  input->MoveTo(kOneX, kOneY);
  input->Press();
  PollStep s = Poll(menu);
  EXPECT_EQ(s.answer, Item(menu, 1)->index + 1);
  EXPECT_EQ(s.result, 1);  // the item under the pointer, not a click
  EXPECT_EQ(s.init, 1);
  EXPECT_TRUE(Lit(1));
  input->MoveTo(kEmptyX, kEmptyY);
  s = Poll(menu);
  EXPECT_FALSE(Lit(1));
  EXPECT_NE(s.answer, 0);  // still held
  input->Release();
  EXPECT_EQ(PollUntilReported(menu), 0);

  input->MoveTo(kOneX, kOneY);
  input->Press();
  Poll(menu);
  input->MoveTo(kEmptyX, kEmptyY);
  Poll(menu);
  input->MoveTo(kOneX + 5, kOneY);
  Poll(menu);
  EXPECT_TRUE(Lit(1));
  input->Release();
  s = Poll(menu);
  EXPECT_EQ(s.answer, 0);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.init, 0);
  EXPECT_FALSE(Lit(1));
}

TEST_F(SMenuPolling, ReleasedOffTheItemInThePollThePointerLeavesItThePressStillEnds) {
  input->MoveTo(kOneX, kOneY);
  input->Press();
  Poll(menu);
  Poll(menu);
  EXPECT_TRUE(Lit(1));
  // Off and released between two polls: no click, and the button is no longer drawn pressed.
  input->MoveTo(kEmptyX, kEmptyY);
  input->Release();
  PollStep s = Poll(menu);
  EXPECT_FALSE(s.Reported());
  EXPECT_EQ(s.answer, 0);
  EXPECT_FALSE(Lit(1));
  EXPECT_EQ(menu->poll.activeItem, 0);
  EXPECT_EQ(PollUntilReported(menu), 0);
}

TEST_F(SMenuPolling, ButtonMasksDecideWhichPressesAnItemTakes) {
  input->Click(kOneX, kOneY, plat::MouseButton::Right);
  PollStep s = Poll(menu);
  EXPECT_EQ(s.answer, 0);
  EXPECT_FALSE(PressBuffered());  // taken from the buffer all the same
  EXPECT_FALSE(Lit(1));
  EXPECT_EQ(PollUntilReported(menu), 0);
  // The right-only item takes it.
  input->Click(330, 150, plat::MouseButton::Right);
  EXPECT_EQ(PollUntilReported(menu), 6);
}

TEST_F(SMenuPolling, ADoubleClickPressesWithTheDoubleBit) {
  static int32_t lastButton;
  lastButton = 0;
  SMenuItemProc proc = [](SMenuItem* item, int32_t m, int32_t i, intptr_t l) -> int32_t {
    if (m == SMM_PRESS) lastButton = reinterpret_cast<const SMPressInfo*>(l)->button;
    return DefaultSMenuItemMessageHandler(item, m, i, l);
  };
  Send(menu, 1, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(proc));
  // A screen polls between the two clicks; the second press comes as a double click.
  input->Click(kOneX, kOneY);
  EXPECT_EQ(PollUntilReported(menu), 1);
  EXPECT_EQ(lastButton, 0x1);
  input->Click(kOneX, kOneY);
  EXPECT_EQ(PollUntilReported(menu), 1);
  EXPECT_EQ(lastButton, 0x11);
  // The right-only item takes no left double click.
  input->Click(330, 150);
  EXPECT_EQ(PollUntilReported(menu), 0);
  input->Click(330, 150);
  EXPECT_EQ(PollUntilReported(menu), 0);
}

TEST_F(SMenuPolling, AHotKeyPressesForOnePollAndReportsInTheNext) {
  input->Type("x");
  PollStep s = Poll(menu);
  EXPECT_FALSE(s.Reported());
  EXPECT_TRUE(Lit(2));
  EXPECT_EQ(KRdy(), 0);  // the key left the buffer
  s = Poll(menu);
  EXPECT_TRUE(s.Reported());
  EXPECT_EQ(s.result, 2);
  EXPECT_FALSE(Lit(2));
  // A printable hot key matches with Shift held; one naming Shift needs it.
  input->Key('A', {plat::VK_SHIFT});
  EXPECT_EQ(PollUntilReported(menu), 3);
  input->Type("A");  // no Shift held: the key word has no Shift bit
  EXPECT_EQ(PollUntilReported(menu), 0);
  // Disabled or hidden items' hot keys press nothing.
  input->Type("y");
  EXPECT_EQ(PollUntilReported(menu), 0);
  Send(menu, 5, SMM_SHOW, 0);
  input->Type("z");
  EXPECT_EQ(PollUntilReported(menu), 0);
  EXPECT_FALSE(Lit(5));
}

TEST_F(SMenuPolling, AHotKeyInThePollOfAPressOnNoItemStillPressesItsItem) {
  input->MoveTo(kEmptyX, kEmptyY);
  input->Press();
  input->Type("x");
  PollStep s = Poll(menu);
  EXPECT_EQ(s.answer, 0);  // the press hit no item: nothing is tracked
  EXPECT_TRUE(Lit(2));
  s = Poll(menu);
  EXPECT_TRUE(s.Reported());
  EXPECT_EQ(s.result, 2);
  input->Release();
  MSFlush();
  // Nothing of that key is left over: a click on the text box (which reports nothing) stays silent.
  input->Click(150, 190);
  EXPECT_EQ(PollUntilReported(menu), 0);
}

TEST_F(SMenuPolling, KeysNobodyUsesStayOnlyWhenTheMenuAsks) {
  input->Type("q");
  Poll(menu);
  EXPECT_EQ(KRdy(), 0);
  menu->info |= SM_INFO_KEEP_KEYS;
  input->Type("q");
  Poll(menu);
  ASSERT_EQ(KRdy(), 1);
  EXPECT_EQ(KPeekEx(), 'q');
  // A hot key is still taken.
  KFlush();
  input->Type("x");
  EXPECT_EQ(PollUntilReported(menu), 2);
  EXPECT_EQ(KRdy(), 0);
}

TEST_F(SMenuPolling, TabAndShiftTabWalkTheTabStops) {
  menu->info |= SM_INFO_KEEP_KEYS;  // a Tab must be used, not merely discarded
  std::vector<int32_t> walk;
  auto tab = [&](bool back) {
    input->Key(plat::VK_TAB, back ? std::initializer_list<uint32_t>{plat::VK_SHIFT} : std::initializer_list<uint32_t>{});
    Poll(menu);
    EXPECT_EQ(KRdy(), 0);
    SMenuItem* focus = GetSMenuActivatedItem(menu);
    walk.push_back(focus != nullptr ? focus->id : 0);
  };
  for (int i = 0; i < 4; ++i) tab(false);
  tab(true);
  tab(true);
  EXPECT_EQ(walk, (std::vector<int32_t>{10, 11, 12, 10, 12, 11}));
  // The text box reached by Tab has all its text selected.
  Item(menu, 10)->flags &= ~SM_FLAG_ACTIVATED;
  GLTextBox* tb = GetSMenuTextBoxData(Item(menu, 10));
  tb->selStart = tb->selEnd = 1;
  ActivateSMenuItem(Item(menu, 12));
  tab(false);
  EXPECT_EQ(tb->selStart, 0);
  EXPECT_EQ(tb->selEnd, 3);
}

TEST_F(SMenuPolling, AnimationStepsAtMostOneFrameAPollAndWraps) {
  SMenuItem* art = Item(menu, 20);
  std::vector<intptr_t> frames;
  auto step = [&](uint32_t ms) {
    input->Wait(ms);
    Poll(menu);
    frames.push_back(art->data);
  };
  step(0);     // due at once
  step(0);     // not again in the same millisecond
  step(100);   // not yet strictly past
  step(1);     // now
  step(5000);  // long overdue: still one frame
  step(0);
  step(101);   // wraps after the last of three
  EXPECT_EQ(frames, (std::vector<intptr_t>{1, 1, 1, 2, 0, 0, 1}));
  // What the poll drew: frame list 0, frame 1.
  Update(menu);
  EXPECT_EQ(Pixel(110, 220), Word565(MenuColor(ArtIndex(0, 1))));
}

TEST_F(SMenuPolling, ADisabledMenuAnswersNothingAndLeavesTheResult) {
  DisableSMenu(menu, 1);
  input->Click(kOneX, kOneY);
  const PollStep s = Poll(menu);
  EXPECT_EQ(s.answer, 0);
  EXPECT_EQ(s.result, -12345);
  EXPECT_TRUE(PressBuffered());
  DisableSMenu(menu, 0);
  EXPECT_EQ(PollUntilReported(menu), 1);
  int32_t result = 5;
  EXPECT_EQ(PollSMenu(nullptr, &result), 0);
  EXPECT_EQ(result, 5);
}

TEST_F(SMenuPolling, AnItemProcedureCanReportAnotherId) {
  SMenuItemProc proc = [](SMenuItem* item, int32_t m, int32_t i, intptr_t l) -> int32_t {
    if (m == SMM_RELEASE) SetSMenuReturnID(GetSMenuItemParent(item), 77);
    return DefaultSMenuItemMessageHandler(item, m, i, l);
  };
  Send(menu, 1, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(proc));
  input->Click(kOneX, kOneY);
  EXPECT_EQ(PollUntilReported(menu), 77);
}

TEST_F(SMenuPolling, TheModalLoopTakesKeysThroughLastKeyAndRedraws) {
  input->Type("x");
  URClear(0);
  EXPECT_EQ(GetSMenuItem(menu), 2);
  EXPECT_EQ(menu->info & SM_INFO_LAST_KEY, 0);
  EXPECT_EQ(URCount(0), 0);  // every pending rectangle was drawn
  EXPECT_EQ(Pixel(210, 120), menu->buttonFillColor[0]);
}

TEST_F(SMenuPolling, TheLayoutAidMovesAndSizesTheFocusedItemWithCtrl) {
  glGameDebugFlags = kSMenuLayoutAidFlag;
  ActivateSMenuItem(Item(menu, 11));
  input->Hold(plat::VK_CONTROL);
  input->Key(plat::VK_RIGHT);
  Poll(menu);
  input->Key(plat::VK_DOWN, {plat::VK_SHIFT});
  Poll(menu);
  input->Key(plat::VK_LEFT, {plat::VK_SHIFT});
  Poll(menu);
  input->Let(plat::VK_CONTROL);
  const SMenuItem* b = Item(menu, 11);
  EXPECT_EQ(b->dx, 121);
  EXPECT_EQ(b->dy, 80);
  EXPECT_EQ(b->width, 49);
  EXPECT_EQ(b->height, 21);
  // Without Ctrl the keys do nothing to it.
  input->Key(plat::VK_RIGHT);
  Poll(menu);
  EXPECT_EQ(b->dx, 121);
}

class SMenuSounds : public SMenuPolling {
 protected:
  void SetUp() override {
    SMenuPolling::SetUp();
    const plat::WAVEFORMATEX preferred{plat::WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    ASSERT_EQ(InitGLSnd(1, &preferred), 1);
    LibraryContents c;
    for (uint32_t id : {5u, 6u}) {
      Bytes wave;
      std::string why;
      ASSERT_TRUE(SynthesizeWave(WaveRecipe{"tone", 200 * id, 300}, &wave, &why)) << why;
      AddLibraryResource(&c, GLSND_WAVE_TYPE, LibraryResource{id, "w" + std::to_string(id), wave});
    }
    OpenContents(c);
  }
  void TearDown() override {
    ShutdownGLSnd();
    SMenuPolling::TearDown();
  }
  static bool Playing(GLSndBuffer* b) { return b != nullptr && (GLSnd_DSGetStatus(b) & plat::DSBSTATUS_PLAYING); }
};

TEST_F(SMenuSounds, APressPlaysTheItemsSoundOrElseTheMenus) {
  auto master = [](uint32_t id) {
    return GLSndEntryBuffer(GetKvLibDataEntryEx(nullptr, GLSND_WAVE_TYPE, id, KVLIB_ID_VALUE, nullptr));
  };
  menu->snd[0] = 6;
  menu->snd[1] = 6;
  Send(menu, 1, SMM_SET_SOUND, 0, 5);
  input->MoveTo(kOneX, kOneY);
  input->Press();
  Poll(menu);
  GLSndBuffer* press = Item(menu, 1)->pSnd;
  ASSERT_TRUE(Playing(press));
  EXPECT_EQ(press->pMaster, master(5));
  input->Release();
  Poll(menu);
  // The release sound is the menu's; the press sound is let go as it plays, freed once stopped.
  GLSndBuffer* release = Item(menu, 1)->pSnd;
  ASSERT_TRUE(Playing(release));
  EXPECT_EQ(release->pMaster, master(6));
  EXPECT_TRUE(press->info & GLSND_INFO_FREE_WHEN_STOPPED);
  // Item 2 has no sound of its own: the menu's.
  input->Type("x");
  Poll(menu);
  ASSERT_TRUE(Playing(Item(menu, 2)->pSnd));
  EXPECT_EQ(Item(menu, 2)->pSnd->pMaster, master(6));
  // Without any id for a slot nothing plays and the held sound stays.
  menu->snd[0] = SM_NO_SOUND;
  GLSndBuffer* held = Item(menu, 2)->pSnd;
  EXPECT_EQ(Send(menu, 2, SMM_SOUND, 0), 0);
  EXPECT_EQ(Item(menu, 2)->pSnd, held);
}

TEST_F(SMenuSounds, APurgeLetsGoOfStoppedSoundsWhenTheMenuAsksForIt) {
  Send(menu, 1, SMM_SET_SOUND, 0, 5);
  Send(menu, 1, SMM_SOUND, 0);
  GLSndBuffer* sound = Item(menu, 1)->pSnd;
  ASSERT_TRUE(Playing(sound));
  SMenuSoundPurge(menu);
  EXPECT_EQ(Item(menu, 1)->pSnd, sound);  // still playing
  EXPECT_EQ(Send(menu, 1, SMM_SOUND, SM_SOUND_STOP), 1);
  SMenuSoundPurge(menu);
  EXPECT_EQ(Item(menu, 1)->pSnd, sound);  // the menu has not asked
  menu->info |= SM_INFO_SOUND_PURGE;
  SMenuSoundPurge(menu);
  EXPECT_EQ(Item(menu, 1)->pSnd, nullptr);
  EXPECT_TRUE(sound->info & GLSND_INFO_FREE_WHEN_STOPPED);
  Poll(menu);  // the poll frees it
  EXPECT_FALSE(GLSndBufferIsLive(sound));
}

}  // namespace ui_polling_test
}  // namespace ui_test
