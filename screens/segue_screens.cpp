// The segue screen: the local race's picture, one of its spoken passages and the subtitle.
#include "screens/segue_screens.h"

#include <cstdlib>

#include "ai/ai_chat.h"
#include "commands/executor_hooks.h"
#include "engine/state/globals.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "gamelib/text/text_boxes.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/state_reset.h"
#include "presentation/headfilm/head_dictionary.h"
#include "presentation/game_drawing.h"
#include "presentation/headfilm/head_presenter.h"
#include "presentation/screen_dispatch.h"
#include "presentation/sound_effects.h"

namespace {

constexpr uint32_t kSegueTemplate = KVLibCode('D', '0', '3', '4');
// The picture ("SG01") and where the subtitle stands on it.
constexpr RECT kSegueArea = {0, 0, 640, 480};
constexpr RECT kSubtitleArea = {312, 17, 618, 404};

constexpr uint32_t G(char a, char b, char c) { return KVLibCode('G', a, b, c); }

InterfaceScreen segueScreen;
// The subtitle (the screen's own buffer) and the passage started, while the screen is open.
char* text = nullptr;
uint32_t curChat = 0;

void ReleaseText() {
  std::free(text);
  text = nullptr;
}

// The menu palette's entry its text colour is made from.
constexpr int kMenuTextEntry = 48;

// The subtitle's colour. On 8 bits in a game the screen shows the game palette, where the menu's
// own text index is a dim grey on the dark panel: there the subtitle takes the game palette's
// entry nearest to the menu's text colour. Deeper ports draw the menu's colour itself.
uint32_t SubtitleColour(SMenuItem* item, int32_t depth) {
  const uint32_t colour = SMenuTextColor(SMenuItemColor(item, 2, 0));
  const SMenu* menu = GetSMenuItemParent(item);
  if (depth != 8 || hPalApp == nullptr || menu == nullptr || menu->hPalette == nullptr) return colour;
  alignas(KVPalette) uint8_t bytes[KV_PALETTE_HEAD_BYTES + 4 * KV_PALETTE_MAX_COLORS];
  auto* menuPalette = reinterpret_cast<KVPalette*>(bytes);
  if (CopyKVPaletteRecord(menu->hPalette, menuPalette) <= kMenuTextEntry || (menuPalette->info & 0xF) != 0)
    return colour;
  const KVRGB want = KVPaletteEntries(menuPalette)[kMenuTextEntry];
  KVRGB game[KV_PALETTE_MAX_COLORS];
  for (int i = 0; i < KV_PALETTE_MAX_COLORS; ++i)
    game[i] = KVRGB{pfinalPal[i].rgbRed, pfinalPal[i].rgbGreen, pfinalPal[i].rgbBlue, 0};
  return FindColorMatchIn(want.red, want.green, want.blue, game, KV_PALETTE_MAX_COLORS);
}

// Item 1: the picture, then the subtitle over its right side.
int32_t SegueBackgroundProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  if (message != SMM_DRAW || item == nullptr) return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  DefaultSMenuItemDraw(GetSMenuItemParent(item), item);
  if (text == nullptr) return 1;
  FPushFont(nullptr);
  if (SetupSMenuItemFont(item, nullptr)) {
    const int32_t depth = gpActiveOffport != nullptr ? gpActiveOffport->depth : 8;
    const int32_t previous = InitKVBlitter(depth << 16 | 8);
    FSetForeColor(SubtitleColour(item, depth));
    FSetBackColor(FONT_NO_BACKGROUND);
    DrawTextBox(text, &kSubtitleArea, 0, 0);
    InitKVBlitter(previous);
  }
  FPopFont();
  return 1;
}

}  // namespace

const int segueParts[kSegueRaces] = {1002, 1003, 1006, 1007, 1008, 1009, 1010};

const uint32_t segueChats[kSegueRaces][kSeguePassages] = {
    {G('0', '0', '0'), G('0', '0', '1'), G('0', '0', '2'), G('0', '0', '3'), G('0', '0', '4'), G('0', '0', '5'), 0},
    {G('0', '0', '6'), G('0', '0', '7'), G('0', '0', '8'), G('0', '0', '9'), G('0', '1', '0'), G('0', '1', '1'), 0},
    {G('0', '1', '2'), G('0', '1', '3'), G('0', '1', '4'), G('0', '1', '5'), G('0', '1', '6'), G('0', '1', '7'), 0},
    {G('0', '1', '8'), G('0', '1', '9'), G('0', '2', '0'), G('0', '2', '1'), G('0', '2', '2'), G('0', '2', '3'), 0},
    {G('0', '2', '4'), G('0', '2', '5'), G('0', '2', '6'), G('0', '2', '7'), G('0', '2', '8'), G('0', '2', '9'), 0},
    {G('0', '3', '0'), G('0', '3', '1'), G('0', '3', '2'), G('0', '3', '3'), G('0', '3', '4'), G('0', '3', '5'),
     G('0', '3', '6')},
    {G('0', '3', '7'), G('0', '3', '8'), G('0', '3', '9'), G('0', '4', '0'), G('0', '4', '1'), G('0', '4', '2'), 0},
};

int InitSegueScreen(int which) {
  if (which < 0 || which >= kSeguePassages) return 0;
  if (localHumanPlayer < 0 || localHumanPlayer >= NUM_SEATS) return 0;
  const int race = player[localHumanPlayer].race;
  if (race < 0 || race >= kSegueRaces) return 0;
  if (!segueScreen.Open(DLG_SEGUE_SCREEN, kSegueTemplate, &kSegueArea)) return 0;
  SMenu* menu = segueScreen.menu();
  SendSMenuItemMessage(menu, kSegueBackground, SM_BY_ID, SMM_SET_PROC, 0,
                       reinterpret_cast<intptr_t>(&SegueBackgroundProc));
  SendSMenuItemMessage(menu, kSegueBackground, SM_BY_ID, SMM_SET_PART, 0, segueParts[race]);
  ReleaseText();
  const char* film = PickVideo(race, MSG_CAMPAIGN, which);
  if (film != nullptr && pHeadDict != nullptr) text = pHeadDict->Find(film, nullptr);
  curChat = segueChats[race][which];
  if (curChat != 0) SoundFx_Play(curChat, 0, 0, 0, 0, 0);
  return 1;
}

void CloseSegueScreen() {
  if (!segueScreen.IsOpen()) return;
  segueScreen.Close();
  ReleaseText();
  curChat = 0;
}

int CheckSegueScreen() {
  if (!segueScreen.IsOpen()) return 0;
  if (segueScreen.Poll() != kSegueClose) return 0;
  // The passage is left to finish on its own.
  CloseSegueScreen();
  return kSegueClose;
}

void DrawSegueScreen() {
  if (segueScreen.IsOpen()) segueScreen.Draw();
}

void InvalidateSegueScreen() {
  if (segueScreen.IsOpen()) InvalidateInterfaceRect(&kSegueArea);
}

void DisableSegueScreen(bool flag) { segueScreen.Disable(flag); }

const char* SegueText() { return text; }
uint32_t SegueChat() { return curChat; }
SMenu* SegueScreenMenu() { return segueScreen.menu(); }

void RunSegueScreenDialog(int which) {
  static int asked = 0;
  asked = which;
  RunInterfaceScreen([] { return InitSegueScreen(asked); }, DrawSegueScreen, CheckSegueScreen, CloseSegueScreen,
                     kSegueClose);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  segueScreen.Close();
  ReleaseText();
  curChat = 0;
});
