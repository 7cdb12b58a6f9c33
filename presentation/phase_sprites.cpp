/*
 * Chooses which sprite rows each phase of the game needs and has them loaded. Each phase loader
 * clears the lists, marks rows in loadWho through Want, and ends in LoadWanted, which packs the
 * marks into spritesToLoad and calls the sprite loader. PreloadSprites stands apart: it starts the
 * loader, then loads the global rows and the fonts. The last functions cut the building animations
 * down to their first frame, and the state reset puts the frame sizes back.
 */
#include "presentation/phase_sprites.h"

#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/game/debug_aids.h"
#include "engine/game/race_abilities.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_records.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "presentation/dialog_drawing.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"

// Indexed by sprite row, 1 where the row is wanted. Marking a row twice changes nothing, so seats
// of the same race need no special care.
int32_t loadWho[434] = {};
// The wanted row numbers packed from the front; only the first phaseCount entries count.
int32_t spritesToLoad[434] = {};

namespace {

// A second copy of the starting values, because PreloadSprites overwrites entry 0 of globalSprites
// and the state reset has to restore it.
constexpr int32_t kStartGlobalSprites[kNumGlobalSprites] = {
    5, 6, 7, 2, 3, 8, 11, 19, 21, 17, 180, 20, 0, 105, 106, 107, 108, 109, 110, 111, 13, 9};

// Race sets of the towns and armies.
constexpr int kSetRow = 138;
// Each set starts seven rows after the one before, and the race number is added to its first row:
// race 3 has 145 + 3 = 148 in this set.
constexpr int kTsetRow = 145;
constexpr int kMil1Row = 152;
constexpr int kMil7Row = 159;
constexpr int kMil16Row = 166;
constexpr int kMil32Row = 173;
constexpr int kFrameRow = 18;
// The building animations.
constexpr int kFirstBuildingRow = 22;
constexpr int kLastBuildingRow = 104;

// Building types with a picture per race: housing 1-3, Art Complex, City Center, SeaHab.
constexpr int kRaceSpecificBuildings[] = {1, 2, 3, 23, 37, 39};

// Combat extras.
constexpr int kSeaAavOffset = 7;
constexpr int kBerserkOffset = 402;
constexpr int kJuggernautOffset = 406;
constexpr int kMindBlastRows[2] = {411, 412};
constexpr int kMindControlRows[2] = {413, 414};
constexpr int kMindBlastAbility = 31;
constexpr int kMindControlAbility = 32;

int phaseCount = 0;

// The frames of the program's own frame arrays that EmptyBuildingAnimations cut off, with the
// sizes they had, so that the state reset can put them back. Frames a caller pointed a row at
// are its own business and are not kept here.
struct EmptiedFrame {
  objcel* cel;
  int16_t w;
  int16_t h;
};
std::vector<EmptiedFrame> emptiedFrames;

void ClearLists() {
  for (int32_t& w : loadWho) w = 0;
  for (int32_t& t : spritesToLoad) t = 0;
  phaseCount = 0;
}

// Marks a row; rows outside the table (race offsets of a seat without a race and the like) are
// passed over.
void Want(int row) {
  if (row < 0 || row >= kNumCritters) return;
  loadWho[row] = 1;
}

// The race of a seat, -1 for a seat without one.
int SeatRace(int seat) {
  const int race = player[seat].race;
  return race >= 0 && race < kNumRaces ? race : -1;
}

// Holds the count between 0 and NUM_SEATS, so that loops over it stay inside the player array.
int Seats() { return numPlayers < 0 ? 0 : (numPlayers > NUM_SEATS ? NUM_SEATS : numPlayers); }

bool IsRaceSpecific(int buildingType) {
  for (int t : kRaceSpecificBuildings)
    if (t == buildingType) return true;
  return false;
}

// Collects the wanted rows in increasing order and loads them; note on failure.
void LoadWanted(const char* failure) {
  phaseCount = 0;
  for (int t = 0; t < kNumCritters; ++t)
    if (loadWho[t] != 0) spritesToLoad[phaseCount++] = t;
  // phaseCount is already set at this point, so PhaseSpriteCount tells how many rows were asked
  // for even when loading failed.
  if (!LoadPhaseSprites(spritesToLoad, phaseCount)) DebugMessage(failure);
}

}  // namespace

// Starts from the unit type's combat row and adds an offset for race, sea or missile direction.
// With a base of 200, race 2 gives 202, and an AAV at sea 209. A result of -1 means no sprite,
// which Want passes over.
int WarriorCritterRow(const WARRIOR* w, bool atSea, const char* unknownMissileNote) {
  const UNIT_STATS& stats = unitStats[w->type];
  if (stats.cmbtCritter == 0) return -1;
  int row = stats.cmbtCritter;
  const int cls = stats.unitClass;
  if (cls != UC_MISSILE && cls != UC_FORT) {
    // Missiles and forts look the same for all races and skip this step, so they need no valid
    // race.
    const int race = BattleSeatRace(w->owner);
    if (race < 0 || race >= kNumRaces) return -1;
    row += race;
  }
  if (cls == UC_AAV && atSea) row += kSeaAavOffset;
  if (cls == UC_MISSILE) {
    // A missile's picture depends on the direction it came from; 8 is the base row itself. An
    // unknown direction leaves a note and keeps the base row.
    switch (w->dirOrig) {
      case 1: row += 3; break;
      case 2: row += 1; break;
      case 4: row += 2; break;
      case 8: break;
      default: DebugMessage(unknownMissileNote); break;
    }
  }
  // These states replace the row worked out above instead of adding to it, and the juggernaut goes
  // before the berserk. Type 3 gives 409 or 405.
  if (WarriorJuggernaut(w) != 0) return w->type + kJuggernautOffset;
  if (WarriorBerserk(w) != 0) return w->type + kBerserkOffset;
  return row;
}

int32_t globalSprites[kNumGlobalSprites] = {
    5, 6, 7, 2, 3, 8, 11, 19, 21, 17, 180, 20, 0, 105, 106, 107, 108, 109, 110, 111, 13, 9};
const int32_t defSetSprites[kNumDefSetSprites] = {112, 113, 114, 115, 116, 117, 118,
                                                  119, 16,  12,  120, 121, 122, 137};
const int32_t defCombatSprites[kNumDefCombatSprites] = {182, 183, 184, 185, 187, 188};
// Pairs of rows indexed by world.color, of which a settlement loads both.
const int32_t terrainSprites[7][2] = {{127, 128}, {133, 134}, {131, 132}, {129, 130},
                                      {125, 126}, {135, 136}, {123, 124}};

void PreloadSprites() {
  InitSpriteLoader();
  globalSprites[0] = 4;
  if (!LoadGlobalSprites(globalSprites, kNumGlobalSprites))
    DebugMessage("Could not load global sprites.");
  InitKS2StaticFont(kSmallStaticFontID, 0);
  InitKS2StaticFont(kLargeStaticFontID, 1);
  // A screen 1024 wide gets font 1, one 800 wide font 0.
  defaultFont = plat::GetSystemMetrics(plat::SM_CXSCREEN) >= 1000 ? 1 : 0;
  SetFont(defaultFont);
}

void InitPhase(int n) {
  switch (n) {
    case 1:
      LoadControlSprites();
      break;
    case 2:
      LoadSettlementSprites();
      break;
    case 3:
      LoadCombatSprites();
      break;
    default:
      break;
  }
}

void LoadControlSprites() {
  ClearLists();
  for (int seat = 0; seat < Seats(); ++seat) {
    const int race = SeatRace(seat);
    if (race < 0) continue;
    for (int set : {kSetRow, kTsetRow, kMil1Row, kMil7Row, kMil16Row, kMil32Row}) Want(set + race);
  }
  Want(kFrameRow);
  LoadWanted("Could not load Control Phase sprites.");
}

void LoadSettlementSprites() {
  ClearLists();
  // world.color indexes a table of seven, so a value outside it loads no terrain rows.
  if (world.color >= 0 && world.color < 7) {
    Want(terrainSprites[world.color][0]);
    Want(terrainSprites[world.color][1]);
  }
  for (int32_t row : defSetSprites) Want(row);
  for (int b = 0; b < TOTAL_BUILDINGS; ++b) {
    const int row = buildingStats[b].critterType;
    Want(row);
    if (!IsRaceSpecific(b)) continue;
    // Adds the picture of every race in play to the base row, since a settlement of any seat may
    // be viewed.
    for (int seat = 0; seat < Seats(); ++seat)
      if (SeatRace(seat) >= 0) Want(row + SeatRace(seat));
  }
  for (int seat = 0; seat < Seats(); ++seat) {
    const int race = SeatRace(seat);
    if (race < 0) continue;
    for (int set : {kMil1Row, kMil7Row, kMil16Row, kMil32Row}) Want(set + race);
  }
  LoadWanted("Could not load Settlement Phase sprites.");
}

void LoadCombatSprites() {
  ClearLists();
  const BATTLE* battle = g_pBattle;
  // The lists are cleared before this return, so without a battle the phase count is 0 and no
  // earlier phase's rows remain.
  if (battle == nullptr) return;
  for (int32_t row : defSetSprites) Want(row);
  for (int32_t row : defCombatSprites) Want(row);
  for (const BLDG* b = battle->pHeadBldg; b != nullptr; b = b->pNext) {
    if (b->type < 0 || b->type >= TOTAL_BUILDINGS) continue;
    int row = buildingStats[b->type].critterType;
    // Only the builder's race is needed, as the buildings of a battle are known. Without a valid
    // race the building is passed over.
    if (IsRaceSpecific(b->type)) {
      const int race = BattleSeatRace(b->whoBuilt);
      if (race < 0 || race >= kNumRaces) continue;
      row += race;
    }
    Want(row);
  }
  const bool atSea = battle->snap.baseTerrain == TERRAIN_SEA;
  for (const WARRIOR* w = battle->pHeadWarrior; w != nullptr; w = w->pNext) {
    // The type indexes unitStats below and must be checked first.
    if (!IsUnitType(w->type)) continue;
    const UNIT_STATS& stats = unitStats[w->type];
    Want(WarriorCritterRow(w, atSea, "LoadCombatSprites: Missile from ?"));
    // 0 stands for no second sprite; row 0 exists, so it must not reach Want.
    if (stats.cmbtCritter2 != 0) Want(stats.cmbtCritter2);
    if (w->type == GENERAL) {
      const int race = BattleSeatRace(w->owner);
      if (RaceAbility(race, kMindBlastAbility) != 0)
        for (int row : kMindBlastRows) Want(row);
      if (RaceAbility(race, kMindControlAbility) != 0)
        for (int row : kMindControlRows) Want(row);
    }
  }
  LoadWanted("Could not load Combat Phase sprites.");
}

int PhaseSpriteCount() { return phaseCount; }

int FirstBuildingSecondFrameWidth() {
  const objcel* cels = critters[kFirstBuildingRow].baseObjcel;
  // A width of 0 ends a frame list, so an empty first frame means there is no second one to read.
  if (cels == nullptr || cels[0].w == 0) return 0;
  return cels[1].w;
}

void EmptyBuildingAnimations() {
  for (int row = kFirstBuildingRow; row <= kLastBuildingRow; ++row) {
    objcel* cels = critters[row].baseObjcel;
    if (cels == nullptr || cels[0].w == 0) continue;
    const bool built = cels == crittersAsBuilt[row].baseObjcel;
    // Starts at the second frame, leaving the first as a still picture, and runs to the frame of
    // width 0 that ends the list. Running it again finds nothing more to cut.
    for (objcel* c = cels + 1; c->w != 0; ++c) {
      // The sizes must be recorded before they are zeroed below.
      if (built) emptiedFrames.push_back(EmptiedFrame{c, c->w, c->h});
      c->w = 0;
      c->h = 0;
      c->pixelData = nullptr;
    }
  }
}

KESTRANE_STATE_RESET(kResetState, [] {
  ClearLists();
  for (int i = 0; i < kNumGlobalSprites; ++i) globalSprites[i] = kStartGlobalSprites[i];
  // The building animations come back whole, newest emptying first.
  for (auto e = emptiedFrames.rbegin(); e != emptiedFrames.rend(); ++e) {
    e->cel->w = e->w;
    e->cel->h = e->h;
  }
  emptiedFrames.clear();
});
