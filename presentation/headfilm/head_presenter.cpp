/*
 * Prepare turns a film id into a race index, a subtitle and three file paths, then builds a
 * HeadFilm from them; whatever stops the film on the way ends in ShowStill. Play starts the film,
 * Poll closes it once it has run out, and DrawBackground repaints its last frame. The flag
 * isStill_ ties these together: once a still is up, Play, Poll and DrawBackground leave any film
 * alone. Since only one film can hold the player, the old one is deleted before a new one is made.
 */
#include "presentation/headfilm/head_presenter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/game/command_line.h"
#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_types.h"
#include "platform/state_reset.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_dictionary.h"
#include "presentation/headfilm/head_film.h"
#include "presentation/presentation_services.h"

HeadDictionary* pHeadDict = nullptr;

KESTRANE_STATE_RESET(kResetState, [] {
  delete pHeadDict;
  pHeadDict = nullptr;
});

// The row number is the race index that HeadRaceOfId returns and the still tables use, so rows
// cannot be reordered alone. Folders end in a backslash because BuildPaths appends the id
// directly.
const std::array<HeadRaceFolders, kHeadSpeakers> kHeadRaceFolders = {{
    {'C', "CHCHTVOI\\", "ART\\CHCHT\\"},
    {'Y', "CYTHVOIC\\", "ART\\CYTH\\"},
    {'H', "HUMANVOI\\", "ART\\HUMAN\\"},
    {'M', "MAUGVOIC\\", "ART\\MAUG\\"},
    {'R', "RELUVOIC\\", "ART\\RELU\\"},
    {'T', "TARTHVOI\\", "ART\\TARTH\\"},
    {'U', "UVAMOSKV\\", "ART\\UVAMOSK\\"},
    {'N', "OOLANVOI\\", "ART\\DEREV\\"},
    {'S', "SKIRINEE\\", "ART\\SKIR\\"},
}};

namespace {

// On the developer drive the films lie in the CD's folders under this one, so the drive
// mapping of the path layer finds them beside the CD data.
constexpr const char* kDeveloperFolder = "KESTRANE\\";
constexpr plat::RECT kOffScreen{10000, 10000, 10200, 10200};
constexpr int kFilmIdChars = 8;

// The caller owns the copy and releases it with std::free. Null comes back for null input and when
// memory runs out.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// Items 0-7 by race, then one item for the dealers.
std::array<int32_t, kHeadSpeakers> ByRace(int32_t first, int32_t dealers) {
  // ByRace(5, 13) gives items 5 to 12 for indices 0 to 7 and 13 for index 8.
  std::array<int32_t, kHeadSpeakers> items{};
  for (int i = 0; i < 8; ++i) items[static_cast<size_t>(i)] = first + i;
  items[8] = dealers;
  return items;
}

std::array<int32_t, kHeadSpeakers> Fixed(int32_t item) {
  std::array<int32_t, kHeadSpeakers> items{};
  items.fill(item);
  return items;
}

}  // namespace

// The match is case-sensitive. An empty id yields -1, because its terminator equals no letter.
int HeadRaceOfId(const char* id) {
  if (id == nullptr) return -1;
  for (size_t i = 0; i < kHeadRaceFolders.size(); ++i) {
    if (kHeadRaceFolders[i].letter == id[0]) return static_cast<int>(i);
  }
  return -1;
}

HeadPresenterConfig HeadPresenterConfigFor(HeadScreen screen) {
  HeadPresenterConfig c;
  c.screen = screen;
  switch (screen) {
    case HeadScreen::kBlackMarket:
      c.filmPosition = {12, 30};
      c.developerFilmPosition = {10, 7};
      c.stillRect = {10, 7, 210, 207};
      c.stillItemByRace = Fixed(13);
      c.subtitleItem = 3;
      c.stillOffBeforeFilm = true;
      break;
    case HeadScreen::kChat:
      c.filmPosition = {20, 77};
      c.stillRect = {20, 33, 220, 233};
      // By the local player's race: 0-5 give 2-7, the others 8.
      c.stillItemByRace = {2, 3, 4, 5, 6, 7, 8, 8, 8};
      c.stillOfLocalRace = true;
      c.subtitleItem = 9;
      break;
    case HeadScreen::kEventLog:
      c.filmPosition = {16, 83};
      c.stillRect = {16, 83, 216, 283};
      c.stillItemByRace = ByRace(5, 13);
      c.subtitleItem = 2;
      // These are the items ByRace(5, 13) gives races 0 to 6, so the local player's own still is
      // moved away first; ShowStill brings it back when the speaker has the same race.
      c.localRaceStillOff = {5, 6, 7, 8, 9, 10, 11};
      break;
    case HeadScreen::kHeadScreen:
      c.filmPosition = {377 + 13, 0 + 10};
      c.stillRect = {13, 10, 213, 210};
      c.stillItemByRace = ByRace(3, 11);
      c.subtitleItem = 2;
      c.keepsFailedFilm = true;
      break;
    case HeadScreen::kHelp:
      c.filmPosition = {12, 207};
      c.stillRect = {12, 207, 212, 407};
      c.stillItemByRace = Fixed(3);
      c.subtitleItem = 4;
      break;
    case HeadScreen::kPactOffer:
      c.filmPosition = {424, 153};
      c.stillRect = {426, 155, 626, 355};
      c.stillItemByRace = ByRace(52, 60);
      c.subtitleItem = 39;
      c.blankWithoutRecord = false;
      c.keepsFailedFilm = true;
      break;
  }
  return c;
}

HeadPresenter::HeadPresenter(const HeadPresenterConfig& config) : config_(config) {}

HeadPresenter::~HeadPresenter() {
  Close();
  std::free(screenText_);
}

// Takes effect at the next Prepare and outlives Close; null lets the dictionary supply the
// subtitle again.
void HeadPresenter::SetScreenText(const char* text) {
  std::free(screenText_);
  screenText_ = CopyText(text);
}

void HeadPresenter::SetPlayHooks(std::function<void()> beforePlay, std::function<void()> playFailed) {
  beforePlay_ = std::move(beforePlay);
  playFailed_ = std::move(playFailed);
}

void HeadPresenter::SetSubtitle(const char* text) {
  if (menu_ == nullptr || config_.subtitleItem == 0) return;
  SendSMenuItemMessage(menu_, config_.subtitleItem, SM_BY_ID, SMM_SET_TEXT, 0,
                       reinterpret_cast<intptr_t>(text));
}

void HeadPresenter::MoveItem(int32_t item, const plat::RECT& rect) {
  if (menu_ == nullptr || item == 0) return;
  SendSMenuItemMessage(menu_, item, SM_BY_ID, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&rect));
}

// Answers 0 for a race outside the table, which MoveItem takes as no item.
int HeadPresenter::StillItem() const {
  const int race = config_.stillOfLocalRace ? localRace_ : race_;
  if (race < 0 || race >= kHeadSpeakers) return 0;
  return config_.stillItemByRace[static_cast<size_t>(race)];
}

void HeadPresenter::DropFilm() {
  if (film_ == nullptr) return;
  if (film_->IsPlaying()) film_->Stop();
  delete film_;
  film_ = nullptr;
}

void HeadPresenter::Close() {
  DropFilm();
  std::free(text_);
  text_ = nullptr;
  isStill_ = false;
}

// While a film exists on a screen that doesn't keep failed ones, this does nothing, so callers
// there must drop the film first.
void HeadPresenter::ShowStill() {
  if (film_ != nullptr && !config_.keepsFailedFilm) return;
  MoveItem(StillItem(), config_.stillRect);
  if (menu_ != nullptr) InvalidateSMenu(menu_);
  isStill_ = true;
}

// race_ must already be a valid index, and each buffer must hold kHeadPathBytes. For id "H01" the
// script is cdPath + "HUMANVOI\H01.SCT", or with drive letter E in developer mode
// "E:\KESTRANE\HUMANVOI\H01.SCT".
bool HeadPresenter::BuildPaths(const char* id, char* script, char* images, char* voice) const {
  const HeadRaceFolders& f = kHeadRaceFolders[static_cast<size_t>(race_)];
  int a;
  int b;
  int c;
  if (kavorheimDebug) {
    const std::string voiceFolder = std::string(kDeveloperFolder) + f.voiceFolder;
    const std::string imageFolder = std::string(kDeveloperFolder) + f.imageFolder;
    a = std::snprintf(script, kHeadPathBytes, "%c:\\%s%s.SCT", kavorheimDrive, voiceFolder.c_str(), id);
    b = std::snprintf(images, kHeadPathBytes, "%c:\\%s", kavorheimDrive, imageFolder.c_str());
    c = std::snprintf(voice, kHeadPathBytes, "%c:\\%s%s.WAV", kavorheimDrive, voiceFolder.c_str(), id);
  } else {
    a = std::snprintf(script, kHeadPathBytes, "%s%s%s.SCT", cdPath, f.voiceFolder, id);
    b = std::snprintf(images, kHeadPathBytes, "%s%s", cdPath, f.imageFolder);
    c = std::snprintf(voice, kHeadPathBytes, "%s%s%s.WAV", cdPath, f.voiceFolder, id);
  }
  // snprintf returns the length it needed, without the terminator: 1023 just fits, 1024 means the
  // path was cut.
  for (int n : {a, b, c}) {
    if (n < 0 || n >= kHeadPathBytes) return false;
  }
  return true;
}

int HeadPresenter::Prepare(const char* id, const char* customText) {
  isStill_ = false;
  DropFilm();
  // The old text goes before the new one is copied, so customText must not be the pointer text()
  // returned.
  std::free(text_);
  text_ = nullptr;

  if (localRace_ >= 0 && localRace_ < 7) {
    MoveItem(config_.localRaceStillOff[static_cast<size_t>(localRace_)], kOffScreen);
  }
  // A race set by the screen still needs a non-null id, since the id names the files. Resetting
  // race_ to -1 keeps a later ShowStill from moving a speaker's item.
  race_ = screenRace_ >= 0 ? screenRace_ : HeadRaceOfId(id);
  if (id == nullptr || race_ < 0 || race_ >= kHeadSpeakers) {
    race_ = -1;
    return 0;
  }

  // The first source that is not null wins, even if its text is empty. Find's result is owned here
  // too and is freed like the copies.
  if (customText != nullptr) {
    text_ = CopyText(customText);
  } else if (screenText_ != nullptr) {
    text_ = CopyText(screenText_);
  } else if (pHeadDict != nullptr) {
    text_ = pHeadDict->Find(id, nullptr);
  }
  if (text_ != nullptr) SetSubtitle(text_);
  else if (config_.blankWithoutRecord) SetSubtitle(" ");

  // Developer mode reads from its own drive and needs no CD.
  if (!kavorheimDebug && !cdFound) {
    ShowStill();
    return 1;
  }
  // Only plain short names become file names.
  if (!videoOn || !soundOn || !IsHeadPathId(id, kFilmIdChars)) {
    ShowStill();
    return 1;
  }
  if (config_.stillOffBeforeFilm) MoveItem(StillItem(), kOffScreen);
  film_ = new (std::nothrow) HeadFilm();
  if (film_ == nullptr) {
    if (text_ == nullptr) return 0;
    ShowStill();
    return 1;
  }
  // DropFilm comes first because ShowStill would otherwise return early. A kept film stays until
  // the next Prepare or Close.
  auto fail = [this] {
    if (!config_.keepsFailedFilm) DropFilm();
    ShowStill();
    return 1;
  };
  char script[kHeadPathBytes];
  char images[kHeadPathBytes];
  char voice[kHeadPathBytes];
  if (!BuildPaths(id, script, images, voice)) return fail();
  const bool developer = kavorheimDebug != 0 && config_.developerFilmPosition.x >= 0;
  const plat::POINT at = developer ? config_.developerFilmPosition : config_.filmPosition;
  Offport* port = filmPort_ != nullptr ? filmPort_ : &GamelibOffport;
  if (film_->Init(kavorheimDebug ? nullptr : pHeadMainCache, script, port, at.x, at.y) != 0) {
    return fail();
  }
  // Init makes the caches and Prepare loads the pictures and voice, so both paths are set between
  // them.
  film_->SetImagePath(images);
  if (film_->SetWaveFilename(voice) != 0 || film_->Prepare() != 0) return fail();
  // Reached only when a film is ready; a still keeps its subtitle even with subtitles off.
  if (!subTitlesOn) SetSubtitle(" ");
  return 1;
}

// playFailed_ runs only after beforePlay_ has had its turn, so it can undo what that hook did.
// With a still or no film, neither is called.
int HeadPresenter::Play() {
  if (isStill_ || film_ == nullptr) return 1;
  if (beforePlay_) beforePlay_();
  if (film_->Play() == 0) {
    filmFinished_ = false;
    return 1;
  }
  if (!config_.keepsFailedFilm) DropFilm();
  ShowStill();
  if (playFailed_) playFailed_();
  return 1;
}

// IsPlaying is also false before a film starts, so this belongs after Play, which clears
// filmFinished_ for each run.
void HeadPresenter::Poll() {
  if (film_ == nullptr || filmFinished_ || isStill_ || film_->IsPlaying()) return;
  film_->Finish();
  filmFinished_ = true;
}

void HeadPresenter::DrawBackground(Offport* port) {
  if (isStill_ || film_ == nullptr || film_->IsPlaying()) return;
  film_->DrawLastFrame(port);
}

bool HeadPresenter::IsPlaying() const { return film_ != nullptr && film_->IsPlaying(); }

void HeadPresenter::Finish() {
  if (film_ != nullptr) film_->Finish();
}

// The previous dictionary is gone even when opening fails; pHeadDict is then null and Prepare does
// without records.
int OpenHeadDictionary(const char* name) {
  delete pHeadDict;
  pHeadDict = new (std::nothrow) HeadDictionary();
  if (pHeadDict != nullptr && pHeadDict->Open(name, kHeadDictionaryRead)) return 1;
  delete pHeadDict;
  pHeadDict = nullptr;
  return 0;
}
