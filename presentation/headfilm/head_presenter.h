// The talking-head presenter of a screen: turns a film id into a playing head film at the
// screen's film position, puts the subtitle into the screen's subtitle item, and falls back to a
// still picture of the speaker (an item of the screen's menu moved into place) when the film
// cannot or may not play. Six screens show heads; each owns one presenter made from its
// configuration (HeadPresenterConfigFor).
//
// A film id's first letter names the speaker: C Y H M R T U (the seven races, in race order),
// N the narrator, S the dealers; it chooses the voice-and-script folder and the image folder
// (HeadRaceFolders). Only ids of at most 8 letters, digits and blanks become file names; any
// other id shows the still.
//
// How a screen drives its presenter:
//  1. Prepare; when it answers 1: draw the screen, redraw the play window, pump the messages
//     once with dontProcessMessages set, then Play.
//  2. Every poll: Poll (finishes a film that has played out).
//  3. After drawing its background item: DrawBackground into the screen's own port, so that
//     the film's last picture stays after redraws.
//  4. A screen that must wait for the end polls IsPlaying until false, then calls Finish.
//  5. On closing: Close (also done by the destructor).
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/gdi.h"

struct Offport;
struct SMenu;
class HeadFilm;
class HeadDictionary;

// The subtitle dictionary opened at start-up ("chat"), or null.
extern HeadDictionary* pHeadDict;

enum class HeadScreen : int32_t { kBlackMarket, kChat, kEventLog, kHeadScreen, kHelp, kPactOffer };

inline constexpr int kHeadSpeakers = 9;  // C Y H M R T U N S
inline constexpr int kHeadPathBytes = 1024;

struct HeadRaceFolders {
  char letter;
  const char* voiceFolder;  // scripts and voices, under the CD folder
  const char* imageFolder;  // pictures, under the CD folder
};
// Indexed by the speaker's race index 0..8.
extern const std::array<HeadRaceFolders, kHeadSpeakers> kHeadRaceFolders;
// The race index of a film id's first letter, or -1.
int HeadRaceOfId(const char* id);

struct HeadPresenterConfig {
  HeadScreen screen = HeadScreen::kHelp;
  plat::POINT filmPosition{0, 0};        // screen coordinates
  plat::POINT developerFilmPosition{-1, -1};  // in the developer-drive mode, when not (-1, -1)
  plat::RECT stillRect{0, 0, 0, 0};      // menu coordinates
  // The still item: by the race shown (index 0..8), the same item everywhere for a fixed one.
  std::array<int32_t, kHeadSpeakers> stillItemByRace{};
  // The still shows the local player's race rather than the speaker's (chat).
  bool stillOfLocalRace = false;
  int32_t subtitleItem = 0;
  // Moves the still item off the screen before making a film (black market).
  bool stillOffBeforeFilm = false;
  // Items to move off the screen before anything else, by the local player's race 0..6, or 0
  // (event log).
  std::array<int32_t, 7> localRaceStillOff{};
  // No dictionary record: " " in the subtitle item (else the item keeps its text: pact offer).
  bool blankWithoutRecord = true;
  // A film that fails Init, Prepare or Play stays (the screen deletes it when it closes), and
  // the still is shown regardless of it (head screen, pact offer).
  bool keepsFailedFilm = false;
};

HeadPresenterConfig HeadPresenterConfigFor(HeadScreen screen);

class HeadPresenter {
 public:
  explicit HeadPresenter(const HeadPresenterConfig& config);
  ~HeadPresenter();
  HeadPresenter(const HeadPresenter&) = delete;
  HeadPresenter& operator=(const HeadPresenter&) = delete;

  // The screen's menu (subtitle and still items) and the port films draw into (null: the
  // screen port GamelibOffport).
  void SetMenu(SMenu* menu) { menu_ = menu; }
  void SetFilmPort(Offport* port) { filmPort_ = port; }
  // The subtitle item, for screens whose pages differ (the black market's mercenary page).
  void SetSubtitleItem(int32_t item) { config_.subtitleItem = item; }
  // The local player's race 0..6 (chat's still, the event log's item moved off).
  void SetLocalRace(int race) { localRace_ = race; }
  // The head screen: the race the screen chose (it takes precedence over the id's letter) and
  // a subtitle it already has (used instead of the dictionary record); -1 and null: none.
  void SetScreenRace(int race) { screenRace_ = race; }
  void SetScreenText(const char* text);
  // Called before a film starts and when it fails to (the black market greys and restores its
  // deal buttons).
  void SetPlayHooks(std::function<void()> beforePlay, std::function<void()> playFailed);

  // 1 when the screen can go on (a film is prepared or the still shown), 0 when nothing can be
  // shown (the id's first letter names no speaker). customText (chat) replaces the dictionary.
  int Prepare(const char* id, const char* customText = nullptr);
  // Starts the prepared film; 1.
  int Play();
  // Shows the still picture of the race shown.
  void ShowStill();
  // Finishes a film that has played out (once).
  void Poll();
  // Draws the last frame of a film that has played into `port`, unless a still is shown.
  void DrawBackground(Offport* port);
  // Waits are the screen's: true while the film plays.
  bool IsPlaying() const;
  void Finish();
  // Stops and deletes the film, frees the text.
  void Close();

  HeadFilm* film() const { return film_; }
  const char* text() const { return text_; }
  bool isStill() const { return isStill_; }
  bool filmFinished() const { return filmFinished_; }
  int race() const { return race_; }

 private:
  void SetSubtitle(const char* text);
  void MoveItem(int32_t item, const plat::RECT& rect);
  int StillItem() const;
  void DropFilm();
  // Builds the script, image and voice paths; false when they do not fit.
  bool BuildPaths(const char* id, char* script, char* images, char* voice) const;

  HeadPresenterConfig config_;
  SMenu* menu_ = nullptr;
  Offport* filmPort_ = nullptr;
  HeadFilm* film_ = nullptr;
  char* text_ = nullptr;
  char* screenText_ = nullptr;
  bool isStill_ = false;
  bool filmFinished_ = false;
  int race_ = -1;
  int localRace_ = 0;
  int screenRace_ = -1;
  std::function<void()> beforePlay_;
  std::function<void()> playFailed_;
};
