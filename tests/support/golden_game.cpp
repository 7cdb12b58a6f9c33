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
          {"turn and next global identifier", 0x22596984A7AFEB42ull},
          {"generators", 0x57E1F5EE056FBFEFull},
          {"rule variables", 0x79CCCFA8D9C294F2ull},
          {"seats", 0x8FCE60F64963561Bull},
          {"technologies", 0xD492D4D9D95686D3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x391AEF3C5752E5FCull},
          {"world", 0xC36E94FF14868B88ull},
          {"world tiles", 0x25A085F67472717Dull},
          {"buildings", 0x31986647B2251E3Aull},
          {"units", 0x14650FB0739D0383ull},
          {"production queues", 0x2F135C92955B81F0ull},
          {"random events", 0x06EB1274D373E9D3ull},}},
      {20, {
          {"turn and next global identifier", 0x961A70D24033C98Eull},
          {"generators", 0x8FC3414599AD89BBull},
          {"rule variables", 0x208B86E911B89C30ull},
          {"seats", 0x202D78D1DD460F7Aull},
          {"technologies", 0x2FA8BD5F0DE973B3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x4E3B71064A15732Bull},
          {"world", 0xC36E94FF14868B88ull},
          {"world tiles", 0x25A085F67472717Dull},
          {"buildings", 0x9EBD04FBE76763EFull},
          {"units", 0x4AEDA88A82A7A3CBull},
          {"production queues", 0x09174B58C95FD835ull},
          {"random events", 0xD2341947CDF64A62ull},}},
      {40, {
          {"turn and next global identifier", 0x3D7DBC1B214C5E8Cull},
          {"generators", 0xB194C53CB0EA2D03ull},
          {"rule variables", 0x80115B0ED5485741ull},
          {"seats", 0xCDE3CEE68F42C4F3ull},
          {"technologies", 0x27DC9BBAE22609B9ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x415E83339C6DD7A2ull},
          {"world", 0xC36E94FF14868B88ull},
          {"world tiles", 0x25A085F67472717Dull},
          {"buildings", 0x8F2240206B742DA6ull},
          {"units", 0x3BD1AF1117368C79ull},
          {"production queues", 0x10526AD32E4DD3C2ull},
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
