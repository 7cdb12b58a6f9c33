#include "support/golden_game.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/game/campaign.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "support/game_script.h"
#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/pool_compaction.h"
#include "support/scripted_front_end.h"

namespace {

constexpr int kSeats = 4;
constexpr int kScenario = 8;  // a Ch'Ch't seat arrives at turn 20

}  // namespace

void ZeroUnsavedTails() {
  constexpr size_t kTail = offsetof(tagTer, healing);
  constexpr size_t kAi = offsetof(tagTer, ai);
  constexpr size_t kAfterAi = kAi + sizeof(AI_TERRITORY);
  for (tagTer& t : territory) {
    auto* bytes = reinterpret_cast<unsigned char*>(&t);
    std::memset(bytes + kTail, 0, kAi - kTail);
    std::memset(bytes + kAfterAi, 0, sizeof(tagTer) - kAfterAi);
  }
}

GoldenGameRun PlayGoldenGame(const GoldenGameOptions& options) {
  ResetGameState();
  GoldenGameRun run;
  ScriptedFrontEnd fe;
  EventRecorder log;  // after the front end, whose hook it passes events on to
  GameScript script(options.seed);
  GeneratedGame game;
  game.seed = options.seed;
  game.seats = kSeats;
  game.size = WT_MEDIUM;
  // The image after the last turn is taken at the start of the turn after it.
  game.turns = options.turns + 1;
  game.rules = [] {
    eventsOn = 1;
    CampaignGameNumber = kScenario;
    fCampaignFeaturesFlags = 1 << LATE_ARRIVAL;
  };
  game.onTurn = [&] {
    if (gameTurn >= 2) run.images.push_back(TakeCanonicalImage());
    if (gameTurn > options.turns) return;
    if (gameTurn == options.compactAtTurn) CompactPools();
    if (options.zeroUnsavedTails) ZeroUnsavedTails();
    script.PlayTurn();
  };
  PlayGeneratedGame(game, fe);
  run.events = log.events;
  return run;
}

const std::vector<GoldenPin>& GoldenPins() {
  static const std::vector<GoldenPin> pins = {
      {10, {
          {"turn and next global identifier", 0x423EC5AE56BC9A17ull},
          {"generators", 0x748AFCDE8E867CA7ull},
          {"rule variables", 0x91B19B7842C33321ull},
          {"seats", 0x767E82E07FF7291Bull},
          {"technologies", 0xD492D4D9D95686D3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0xDFC73AC0F9606ADBull},
          {"world", 0x3DC6F6A67B7FF7E3ull},
          {"world tiles", 0xD5AB0BE78AEC952Eull},
          {"buildings", 0xE6B0A2AE780ACA10ull},
          {"units", 0xB5BAB5D47106DEBEull},
          {"production queues", 0x69A596E3976E57E3ull},
          {"random events", 0x60E4D85CD34A9C46ull},}},
      {20, {
          {"turn and next global identifier", 0xD63A68A03AF15E28ull},
          {"generators", 0x08DC5B36963F9695ull},
          {"rule variables", 0x7A706D37BEE986FDull},
          {"seats", 0x5DC0A210BF965139ull},
          {"technologies", 0x2FA8BD5F0DE973B3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x70A21B6948F8C073ull},
          {"world", 0x3DC6F6A67B7FF7E3ull},
          {"world tiles", 0xD5AB0BE78AEC952Eull},
          {"buildings", 0x6FA405E1EE4A9E25ull},
          {"units", 0x04054F7E03566E34ull},
          {"production queues", 0x54D8BAD2830704F3ull},
          {"random events", 0x06EB1274D373E9D3ull},}},
      {40, {
          {"turn and next global identifier", 0x407CF76AA3124CFCull},
          {"generators", 0x58B60AACF0CABAAEull},
          {"rule variables", 0xE37679DEC2BFA1E1ull},
          {"seats", 0x04DFCC96BE56D283ull},
          {"technologies", 0xDF92EAA0A369E323ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0xA99850162C378C8Eull},
          {"world", 0x3DC6F6A67B7FF7E3ull},
          {"world tiles", 0xD5AB0BE78AEC952Eull},
          {"buildings", 0x0784656553E0D573ull},
          {"units", 0xFB78C29969C12EA3ull},
          {"production queues", 0x718868B304830B2Full},
          {"random events", 0x06EB1274D373E9D3ull},}},
  };
  return pins;
}

std::string CompareWithPin(const StateImage& image, const GoldenPin& pin) {
  std::string first;
  const size_t n = std::min(image.sections.size(), pin.sections.size());
  for (size_t i = 0; i < n && first.empty(); ++i) {
    const StateImage::Section& s = image.sections[i];
    if (s.name != pin.sections[i].first) {
      first = "section " + std::to_string(i) + " is " + s.name + ", pinned " + pin.sections[i].first;
    } else if (SectionHash(image, s) != pin.sections[i].second) {
      first = s.name;
    }
  }
  if (first.empty() && image.sections.size() != pin.sections.size()) first = "the section count";
  if (first.empty()) return "";
  std::string out = "after turn " + std::to_string(pin.turn) + " the first section that differs is " +
                    first + "; this build's image:\n      {" + std::to_string(pin.turn) + ", {";
  for (const StateImage::Section& s : image.sections) {
    char line[128];
    std::snprintf(line, sizeof line, "\n          {\"%s\", 0x%016llXull},", s.name.c_str(),
                  static_cast<unsigned long long>(SectionHash(image, s)));
    out += line;
  }
  return out + "}},";
}
