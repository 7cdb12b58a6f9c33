// The head screen.
#include "screens/head_screen.h"

#include <cctype>
#include <cstdint>
#include <memory>

#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/headfilm/head_presenter.h"
#include "presentation/screen_dispatch.h"
#include "screens/screens_services.h"

namespace {

constexpr uint32_t kHeadTemplate = 0x37313044;  // "D017"

// How long the last picture of a film stays before the screen closes by itself.
constexpr uint32_t kAfterFilmMs = 1000;

// The speakers by the first letter of a film id, in race order.
constexpr char kSpeakerLetters[] = "CYHMRTUNS";

struct HeadScreenState {
  InterfaceScreen screen;
  std::unique_ptr<HeadPresenter> presenter;
  int curRace = -1;
  bool textOverridden = false;
};

// The film id: up to 8 characters and the terminating zero.
char whichFilm[kHeadFilmIdChars + 1] = {};

HeadScreenState& State() {
  static HeadScreenState state;
  return state;
}

void Present() {
  HeadScreenState& s = State();
  if (!s.screen.IsOpen()) return;
  DrawHeadScreen();
  const plat::HWND shown = PlayWindow() != 0 ? PlayWindow() : IntroWindow();
  if (shown != 0) plat::UpdateWindow(shown);
}

// The background as the template has it, then the last picture of a film that has played, so
// that a redraw keeps it.
int32_t BackgroundProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t result = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  HeadScreenState& s = State();
  if (message == SMM_DRAW && s.presenter != nullptr && s.screen.menu() != nullptr) {
    s.presenter->DrawBackground(s.screen.menu()->offport);
  }
  return result;
}

// Pumps the window messages once with the window procedures kept off the input.
void PumpOnce() {
  DontProcessMessagesGuard guard;
  CheckMessages();
}

}  // namespace

int HeadScreenSpeaker(const char* code) {
  if (code == nullptr || code[0] == '\0') return -1;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
  for (int i = 0; kSpeakerLetters[i] != '\0'; ++i) {
    if (kSpeakerLetters[i] == letter) return i;
  }
  return -1;
}

SMenu* HeadScreenMenu() { return State().screen.menu(); }
const char* HeadScreenFilm() { return whichFilm; }
int HeadScreenRace() { return State().curRace; }
bool HeadScreenFilmPlaying() { return State().presenter != nullptr && State().presenter->IsPlaying(); }

int InitHeadScreen(const char* code, const char* overrideText) {
  HeadScreenState& s = State();
  if (s.screen.IsOpen()) return 0;
  const int race = HeadScreenSpeaker(code);
  if (race < 0) return 0;
  if (!s.screen.Open(DLG_HEAD_PLAYER, kHeadTemplate, &kHeadScreenRect)) return 0;
  // The id is kept whole up to 8 characters, always terminated.
  int n = 0;
  for (; n < kHeadFilmIdChars && code[n] != '\0'; ++n) {
    whichFilm[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[n])));
  }
  whichFilm[n] = '\0';
  s.curRace = race;

  SMenu* menu = s.screen.menu();
  for (int32_t id = HEAD_STILL_FIRST; id <= HEAD_STILL_LAST; ++id) {
    SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&kHeadStillParked));
  }
  SendSMenuItemMessage(menu, HEAD_SUBTITLE, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(" "));
  SendSMenuItemMessage(menu, HEAD_BACKGROUND, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&BackgroundProc));

  s.presenter = std::make_unique<HeadPresenter>(HeadPresenterConfigFor(HeadScreen::kHeadScreen));
  s.presenter->SetMenu(menu);
  s.presenter->SetScreenRace(race);
  s.presenter->SetScreenText(overrideText);
  s.textOverridden = overrideText != nullptr;
  return 1;
}

void DrawHeadScreen() {
  HeadScreenState& s = State();
  if (s.screen.IsOpen()) s.screen.Draw();
}

void InvalidateHeadScreen() {
  if (State().screen.IsOpen()) InvalidateInterfaceRect(&kHeadScreenRect);
}

void DisableHeadScreen(bool flag) { State().screen.Disable(flag); }

void CloseHeadScreen() {
  HeadScreenState& s = State();
  if (!s.screen.IsOpen()) return;
  // The presenter stops and deletes the film and frees the subtitle it made.
  s.presenter.reset();
  s.screen.Close();
  s.textOverridden = false;
}

int CheckHeadScreen() {
  HeadScreenState& s = State();
  if (!s.screen.IsOpen()) return 1;
  HeadPresenter* p = s.presenter.get();
  const bool filmShown = p != nullptr && p->film() != nullptr && !p->isStill();
  if (filmShown && !s.textOverridden && !p->IsPlaying()) {
    // The last picture stays a moment; the screen keeps being shown meanwhile.
    PumpMessagesFor(kAfterFilmMs, Present);
    if (s.presenter != nullptr) s.presenter->Poll();
    CloseHeadScreen();
    return 1;
  }
  int answer = 0;
  {
    DontProcessMessagesGuard guard;
    bActive = 1;
    ProcessSystemEventsEx(0);
    if (!s.screen.IsOpen()) return 1;  // closed by something the pump ran
    if (s.presenter != nullptr) s.presenter->Poll();
    UpdateSMenu(s.screen.menu());
    if (MSPress(1, nullptr, nullptr, nullptr) == 1) {
      answer = 1;
    } else if (KRdy() != 0) {
      answer = KGet();
      if (answer == 0) answer = 1;
    }
  }
  if (answer != 0) CloseHeadScreen();
  return answer;
}

int RunHeadScreen(const char* code, const char* overrideText) {
  if (InitHeadScreen(code, overrideText) == 0) return 0;
  HeadScreenState& s = State();
  if (s.presenter->Prepare(whichFilm) == 0) {
    CloseHeadScreen();
    return 0;
  }
  Present();
  PumpOnce();
  if (s.presenter == nullptr || s.presenter->Play() == 0) {
    CloseHeadScreen();
    return 0;
  }
  for (;;) {
    const int answer = CheckHeadScreen();
    if (answer != 0) return answer;
    if (sessionDone != 0) {
      CloseHeadScreen();
      return 0;
    }
    IdleWait();
  }
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  CloseHeadScreen();
  HeadScreenState& s = State();
  s.presenter.reset();
  whichFilm[0] = '\0';
  s.curRace = -1;
  s.textOverridden = false;
});
