/*
 * Plays one fixed, seeded game and reduces it to state images whose section hashes can be checked
 * against a stored table. PlayGoldenGame sets up the game and hangs its work on the per-turn
 * callback, which records the state left by the turn before and then gives the script's orders.
 * GoldenPins holds the expected hashes for four of the turns, and CompareWithPin finds the first
 * mismatch and prints a replacement entry. The hashes depend on the seed, the rules set here and
 * the order of the script's draws, so changing one of these calls for new pins.
 */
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
  // Two stretches are cleared, from healing up to ai and from the end of ai to the end of the
  // record. Were healing at byte 100 and a 60-byte ai at 140 in a record of 220, bytes 100 to 139
  // and 200 to 219 would go. This needs healing to lie before ai, or the first length would wrap
  // round to a huge value.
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
  // Must come before the front end and the recorder are made, because the reset drops installed
  // hooks.
  ResetGameState();
  GoldenGameRun run;
  ScriptedFrontEnd fe;
  EventRecorder log;  // after the front end, whose hook it passes events on to
  GameScript script(options.seed);
  script.Invade();
  script.Research();
  GeneratedGame game;
  game.seed = options.seed;
  game.seats = kSeats;
  game.size = WT_MEDIUM;
  // The image after the last turn is taken at the start of the turn after it.
  game.turns = options.turns + 1;
  // The feature flags are assigned whole, not added to, so late arrival is the only campaign
  // feature left on.
  game.rules = [] {
    eventsOn = 1;
    CampaignGameNumber = kScenario;
    fCampaignFeaturesFlags = 1 << LATE_ARRIVAL;
  };
  // Runs at the start of a turn, so the image belongs to the turn before: at gameTurn 2 it becomes
  // images[0], the state after turn 1. It is taken before compaction, tail clearing and new
  // orders, so none of these shows in it.
  game.onTurn = [&] {
    if (gameTurn >= 2) {
      run.images.push_back(TakeCanonicalImage());
      // Adds the battles as a further section, which is why the pins end with one for them.
      AppendKeptBattles(run.images.back());
      run.eventsBefore.push_back(log.events.size());
    }
    // The extra turn exists only for its image. With 40 turns, the call at turn 41 stores
    // images[39] and gives no orders.
    if (gameTurn > options.turns) return;
    if (gameTurn == options.compactAtTurn) CompactPools();
    if (options.zeroUnsavedTails) ZeroUnsavedTails();
    script.PlayTurn();
  };
  PlayGeneratedGame(game, fe);
  // Copied after the game has ended, so events of the extra turn are included and the list can be
  // longer than the last eventsBefore count.
  run.events = log.events;
  return run;
}

// Sections are matched by position, so their order here must be that of the image. The pin for
// turn 10 goes with images[9].
const std::vector<GoldenPin>& GoldenPins() {
  static const std::vector<GoldenPin> pins = {
      {10, {
          {"turn and next global identifier", 0x624EC195541B6464ull},
          {"generators", 0x8EF1D4B8544AA2F6ull},
          {"rule variables", 0x588FA8E83D4EA8AAull},
          {"seats", 0x009F39254061A90Eull},
          {"technologies", 0xD492D4D9D95686D3ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x81E3306528623637ull},
          {"world", 0xC36E94FF14868B88ull},
          {"world tiles", 0x25A085F67472717Dull},
          {"buildings", 0x4DB5BF19E7B5ECEDull},
          {"units", 0x14650FB0739D0383ull},
          {"production queues", 0x9C395F322004C5CDull},
          {"random events", 0x06EB1274D373E9D3ull},
          {"kept battles", 0x14650FB0739D0383ull},}},
      {20, {
          {"turn and next global identifier", 0x961A70D24033C98Eull},
          {"generators", 0xE43C621D57790300ull},
          {"rule variables", 0x0A55843449B838D8ull},
          {"seats", 0x51E26414AC32E476ull},
          {"technologies", 0x5EBFDE36A79A9716ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x1D0C8C8AFC8286F7ull},
          {"world", 0xC36E94FF14868B88ull},
          {"world tiles", 0x25A085F67472717Dull},
          {"buildings", 0x245BFBD48186A323ull},
          {"units", 0x0579549F3D2513F4ull},
          {"production queues", 0x9872EC7FFBDECE9Eull},
          {"random events", 0xD2341947CDF64A62ull},
          {"kept battles", 0x14650FB0739D0383ull},}},
      {30, {
          {"turn and next global identifier", 0x6F35F83CF793C749ull},
          {"generators", 0x1A9758DA944BD905ull},
          {"rule variables", 0x10D235D636E0E15Dull},
          {"seats", 0x0665A5C34279EFC6ull},
          {"technologies", 0x997CC7D365740719ull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x8638223210C9D9A2ull},
          {"world", 0xC36E94FF14868B88ull},
          {"world tiles", 0x25A085F67472717Dull},
          {"buildings", 0x6CE034830BACA067ull},
          {"units", 0x90DC481BEEE45D44ull},
          {"production queues", 0x62BE1D5FEE646367ull},
          {"random events", 0x06EB1274D373E9D3ull},
          {"kept battles", 0x5720585E6ABBEB96ull},}},
      {40, {
          {"turn and next global identifier", 0x206CFB83A5B382AFull},
          {"generators", 0xA7D7BFC61283E4FBull},
          {"rule variables", 0xD8B6B15B1E732903ull},
          {"seats", 0xE20A5FD3BD17B7A8ull},
          {"technologies", 0x0E421C512D8B2DACull},
          {"research queues", 0x257ACCEFF8F47497ull},
          {"territories", 0x1C4469B0EB73F2B7ull},
          {"world", 0xC36E94FF14868B88ull},
          {"world tiles", 0x25A085F67472717Dull},
          {"buildings", 0xBC8276227BAFE014ull},
          {"units", 0x9FD85F664E8C8883ull},
          {"production queues", 0x022BAC272D308831ull},
          {"random events", 0x06EB1274D373E9D3ull},
          {"kept battles", 0x14650FB0739D0383ull},}},
  };
  return pins;
}

// Stops at the first difference. The name is checked before the hash, so an inserted or renamed
// section is reported as such and not as changed contents.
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
  // Reached with nothing found only when the shared sections agree: 15 sections against 14 pinned
  // ones are told apart here.
  if (first.empty() && image.sections.size() != pin.sections.size()) first = "the section count";
  if (first.empty()) return "";
  std::string out = "after turn " + std::to_string(pin.turn) + " the first section that differs is " +
                    first + "; this build's image:\n      {" + std::to_string(pin.turn) + ", {";
  // Prints the matching sections too, so that the text can replace the whole entry in GoldenPins.
  for (const StateImage::Section& s : image.sections) {
    // The fixed text takes 39 characters, which leaves 88 for the name; a longer one would cut off
    // the end of the line.
    char line[128];
    std::snprintf(line, sizeof line, "\n          {\"%s\", 0x%016llXull},", s.name.c_str(),
                  static_cast<unsigned long long>(SectionHash(image, s)));
    out += line;
  }
  return out + "}},";
}
