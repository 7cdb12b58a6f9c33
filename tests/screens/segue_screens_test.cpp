// The segue screen on the null display with the stand-in library's "D034" and "SG01", the built
// subtitle dictionary and the sound calls recorded: the race's picture and passage, the seventh
// passage only for the Tarth, numbers and races outside 0..6 opening nothing, closing leaving the
// passage to play on, and the screen hashed at 8 and 16 bits.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/state/globals.h"
#include "gamelib/res/resource_library.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/editor_commands.h"
#include "presentation/game_surfaces_teardown.h"
#include "presentation/presentation_services.h"
#include "presentation/sound_call_hooks.h"
#include "screens/message_box_fixture.h"
#include "screens/segue_screens.h"

namespace segue_screens_test {

class SegueScreenTest : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    CloseSegueScreen();
    soundCallHooks = SoundCallHooks{};
    DestroyGameSurfaces();
    // The game palette goes, and the palettes as they were come back for the tests after this one
    // (the dialogs' pictures draw through them).
    if (paletteKept) {
      plat::SetHardwarePalette(0, 256, kept.data());
      std::memcpy(pfinalPal, keptFinal, sizeof pfinalPal);
      std::memcpy(SysPal, keptSys, sizeof SysPal);
      std::memcpy(&logicalPalette, &keptLogical, sizeof logicalPalette);
    }
    paletteKept = false;
    ScreenTest::TearDown();
  }

  // A game under way: the local human at seat 0 playing `race`, the subtitle dictionary open and
  // the sounds started recorded; at 8 bits the game palette is on the screen, as in a game.
  void StartGame(int race, int depth = 16) {
    Start(depth);
    if (depth == 8) {
      plat::HDC screen = plat::GetDC(0);
      paletteKept = screen != nullptr && plat::GetSystemPaletteEntries(screen, 0, 256, kept.data()) == 256;
      if (screen != nullptr) plat::ReleaseDC(0, screen);
      std::memcpy(keptFinal, pfinalPal, sizeof pfinalPal);
      std::memcpy(keptSys, SysPal, sizeof SysPal);
      std::memcpy(&keptLogical, &logicalPalette, sizeof logicalPalette);
      UseGamePalette(window);
    }
    localHumanPlayer = 0;
    human = &player[0];
    player[0].race = static_cast<int8_t>(race);
    ASSERT_EQ(OpenHeadDictionary(KESTRANE_BINARY_DIR "/game/chat"), 1);
    played.clear();
    soundCallHooks.play = [this](uint32_t id, int, int, int, uint32_t, int) { played.push_back(id); };
  }

  std::function<void()> Click(int id) {
    return input->ClickAt([id] { return ItemRect(SegueScreenMenu(), id); });
  }
  static uint32_t Code(const char* id) { return KVLibCode(id[0], id[1], id[2], id[3]); }

  std::vector<uint32_t> played;
  std::array<plat::PALETTEENTRY, 256> kept{};
  PLANET_RGBQUAD keptFinal[256] = {};
  plat::PALETTEENTRY keptSys[20] = {};
  LogPalette256 keptLogical{};
  bool paletteKept = false;
};

// Passage `which` of the local race: its picture part, its sound and its subtitle; the seventh
// passage exists for the Tarth alone, so another race's screen opens silent; a passage or a race
// outside 0..6 opens nothing at all.
TEST_F(SegueScreenTest, EachRaceShowsItsPictureAndPlaysItsPassage) {
  struct Case {
    const char* what;
    int race;
    int which;
    bool opens;
    int part;
    const char* sound;     // null: none
    const char* subtitle;  // how the passage's campaign subtitle begins
  };
  const Case cases[] = {
      {"ChCh't first", CHCHT, 0, true, 1002, "G000", "Long ago we of the hive set out"},
      {"Cyth last", 1, 5, true, 1003, "G011", "If we Cyth fail here"},
      {"Human fourth", HUMAN, 3, true, 1006, "G015", "Others have come for the same prize."},
      {"Tarth seventh", TARTH, 6, true, 1009, "G036", "Remember this day."},
      // Six campaign films for the others: the seventh passage's film comes round to the first.
      {"Human seventh", HUMAN, 6, true, 1006, nullptr, "Long ago we humans set out"},
      {"Uva Mosk seventh", 6, 6, true, 1010, nullptr, "Long ago we Uva Mosk set out"},
      {"Uva Mosk first", 6, 0, true, 1010, "G037", "Long ago we Uva Mosk set out"},
      {"passage 12", TARTH, 12, false, 0, nullptr, nullptr},
      {"passage -1", TARTH, -1, false, 0, nullptr, nullptr},
      {"race not chosen", -1, 2, false, 0, nullptr, nullptr},
      {"race 7", 7, 2, false, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartGame(c.race);
    ASSERT_EQ(InitSegueScreen(c.which), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(curDialog, DLG_SEGUE_SCREEN);
      const SMenuItem* picture = FindSMenuItemID(SegueScreenMenu(), kSegueBackground);
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->part, c.part);
      // The subtitle is the dictionary's record of the race's campaign film for the passage.
      ASSERT_NE(SegueText(), nullptr);
      EXPECT_EQ(std::string(SegueText()).rfind(c.subtitle, 0), 0u) << SegueText();
    } else {
      EXPECT_EQ(curDialog, DLG_SETTLEMENT);
      EXPECT_EQ(SegueScreenMenu(), nullptr);
    }
    if (c.sound != nullptr) {
      EXPECT_EQ(played, std::vector<uint32_t>{Code(c.sound)});
      EXPECT_EQ(SegueChat(), Code(c.sound));
    } else {
      EXPECT_TRUE(played.empty());
      EXPECT_EQ(SegueChat(), 0u);
    }
    CloseSegueScreen();
    TearDown();
    SetUp();
  }
}

// The editor's "GLIDE n" reaches the screen with n checked: 12 is no passage, so the command is
// refused and nothing opens or plays; 6 opens the Tarth's seventh passage.
TEST_F(SegueScreenTest, TheSegueCommandOpensOnlyPassagesThatExist) {
  StartGame(TARTH);
  whichSegue = 0;
  EXPECT_EQ(MatchCheatCode("GLIDE 12"), CHEAT_NONE);
  EXPECT_EQ(whichSegue, 0);
  ASSERT_EQ(MatchCheatCode("GLIDE 6"), CHEAT_SEGUE);
  input->AfterPolls(2, Click(kSegueClose));
  Watchdog();
  CheatSegue();
  EXPECT_EQ(played, std::vector<uint32_t>{Code("G036")});
  whichSegue = 0;
}

// Item 2 ends the screen: the passage is forgotten (it plays on to its end), the subtitle
// goes with the screen and the play window has its screen back; the other routines do nothing
// once it is closed.
TEST_F(SegueScreenTest, ClosingLeavesThePassagePlaying) {
  StartGame(TARTH);
  input->AfterPolls(2, Click(kSegueClose));
  Watchdog();
  RunSegueScreenDialog(6);
  EXPECT_EQ(played, std::vector<uint32_t>{Code("G036")});
  EXPECT_EQ(SegueChat(), 0u);
  EXPECT_EQ(SegueText(), nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  const uint64_t closed = Hash();
  InvalidateSegueScreen();
  DrawSegueScreen();
  DisableSegueScreen(true);
  EXPECT_EQ(Hash(), closed);
  EXPECT_EQ(CheckSegueScreen(), 0);
}

// The Tarth's seventh passage with its subtitle over the picture, at 8 and 16 bits. A wrong hash
// leaves the screen as a PNG.
TEST_F(SegueScreenTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "tarth-8", 0x27d3a3e5f7549cdull},
      {16, "tarth-16", 0xa8ab457453d9849bull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartGame(TARTH, c.depth);
    ASSERT_EQ(InitSegueScreen(6), 1);
    InvalidateInterfaceDialog();
    DrawInterfaceDialog();
    ExpectHash(c.hash, c.label);
    CloseSegueScreen();
    TearDown();
    SetUp();
  }
}

}  // namespace segue_screens_test
