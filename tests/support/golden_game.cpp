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
          {"turn and next global identifier", 0xC254158CFDE5A7D3ull},
          {"generators", 0x748AFCDE8E867CA7ull},
          {"rule variables", 0x0220C925471A5591ull},
          {"seats", 0xAB75E44DFE484AF9ull},
          {"technologies", 0xD492D4D9D95686D3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0xD0DC7371A5013F66ull},
          {"world", 0x3DC6F6A67B7FF7E3ull},
          {"world tiles", 0xD5AB0BE78AEC952Eull},
          {"buildings", 0x8AF9DBD3AA8BF065ull},
          {"units", 0xA19323DAB46E2A3Eull},
          {"production queues", 0xE51C419E614C9447ull},
          {"random events", 0x60E4D85CD34A9C46ull},}},
      {20, {
          {"turn and next global identifier", 0xB62A6CB93D9293DBull},
          {"generators", 0x08DC5B36963F9695ull},
          {"rule variables", 0x072030F6F046A422ull},
          {"seats", 0xA81CA887E4B7BF9Cull},
          {"technologies", 0x2FA8BD5F0DE973B3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0xDAAA3DBAB3992F64ull},
          {"world", 0x3DC6F6A67B7FF7E3ull},
          {"world tiles", 0xD5AB0BE78AEC952Eull},
          {"buildings", 0x2F111477A3EC23DCull},
          {"units", 0x40DD996671CC6D9Cull},
          {"production queues", 0xFBED9733C79E384Eull},
          {"random events", 0x06EB1274D373E9D3ull},}},
      {40, {
          {"turn and next global identifier", 0x7D73142BCDB7D7AEull},
          {"generators", 0x5E0BEC857FD6EE5Eull},
          {"rule variables", 0xCD35D35762AC7A02ull},
          {"seats", 0x0241F0A49FC935B3ull},
          {"technologies", 0x2FA8BD5F0DE973B3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x3CE94E1E4D792FBCull},
          {"world", 0x3DC6F6A67B7FF7E3ull},
          {"world tiles", 0xD5AB0BE78AEC952Eull},
          {"buildings", 0xA7F825E21AB41F3Eull},
          {"units", 0xACE0F998FB218703ull},
          {"production queues", 0x59980AA545D66373ull},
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
