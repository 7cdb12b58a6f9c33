/*
 * Flattens the game's global state into one byte vector cut into named sections, so that two games
 * can be compared by hash or searched for the first byte that differs. The section builders share
 * an ImageWriter, and the two Take functions decide which builders run and in what order.
 * TakeStateImage writes references as they stand in memory, while TakeCanonicalImage uses builders
 * that rewrite them in copies, leaving the game's own records alone. The hash covers the bytes but
 * not the section names or sizes, and is computed after the last section is written.
 */
#include "support/state_image.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/game/global_ids.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/military/battle_records.h"
#include "engine/military/combat_phase.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"

namespace {

// Appends to an image the caller owns, which must outlive the writer. Begin has to come before the
// first Bytes or Value, because Bytes adds to the size of the last section and there must be one.
// The hash is not touched here, so whoever appends must compute it again.
class ImageWriter {
 public:
  explicit ImageWriter(StateImage& image) : image_(image) {}

  // Everything appended until the next Begin belongs to this section.
  void Begin(const char* name, size_t recordSize = 0) {
    // The section starts where the bytes end now, so a writer on an image that already has
    // sections carries on behind them.
    image_.sections.push_back({name, image_.bytes.size(), 0, recordSize});
  }
  void Bytes(const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    image_.bytes.insert(image_.bytes.end(), b, b + size);
    image_.sections.back().size += size;
  }
  template <typename T>
  void Value(T v) {
    // Copies the value as it lies in memory, so its type sets how many bytes are written; callers
    // name int32_t where the width must be fixed.
    Bytes(&v, sizeof v);
  }

 private:
  StateImage& image_;
};

// Pool indices of the records in use, by ascending global identifier and then pool index: the
// order every machine agrees on, whatever a load has done to the pool.
template <typename Record>
std::vector<size_t> InUseByGlobalId(std::span<const Record> pool) {
  std::vector<size_t> order;
  for (size_t i = 0; i < pool.size(); ++i) {
    // Type 0 marks a free record.
    if (pool[i].type != 0) order.push_back(i);
  }
  // The indices were collected in ascending order, so a stable sort on the identifier alone leaves
  // equal identifiers in pool order. Records 2, 5 and 9 with identifiers 7, 3 and 7 come out as 5,
  // 2, 9.
  std::stable_sort(order.begin(), order.end(), [pool](size_t a, size_t b) {
    const uint16_t ga = pool[a].globalID;
    const uint16_t gb = pool[b].globalID;
    return ga < gb;
  });
  return order;
}

// Writes the records unchanged, with the references they hold, so two games that match except for
// where records sit in the pools can still give different bytes.
template <typename Record>
void RecordsInUse(ImageWriter& w, const char* name, std::span<const Record> pool) {
  w.Begin(name, sizeof(Record));
  for (size_t i : InUseByGlobalId(pool)) w.Bytes(&pool[i], sizeof(Record));
}

void Technologies(ImageWriter& w) {
  w.Begin("technologies", sizeof(FILE_TECH));
  for (const TECH& tech : technology) {
    // Value-initialised, so a field not assigned below has the same content in every image.
    FILE_TECH saved{};
    saved.whoKnows = tech.whoKnows;
    saved.whoCanBuild = tech.whoCanBuild;
    int16_t invested[NUM_SEATS];
    std::memcpy(invested, tech.amountInvested, sizeof invested);
    std::memcpy(saved.amountInvested, invested, sizeof invested);
    w.Bytes(&saved, sizeof saved);
  }
}

// Each seat's queued technologies in queue order, ended by -1.
void ResearchQueues(ImageWriter& w) {
  // The queues vary in length, so the section has no record size and a difference is reported by
  // byte. A queue of technologies 5 and 9 takes 12 bytes (5, 9, -1), an empty one 4.
  w.Begin("research queues");
  for (const PLAYER& p : player) {
    TechNodeRef r = p.headTech;
    // A queue holds each technology once; the bound also stops a damaged chain.
    for (int n = 0; n < TOTAL_TECHNOLOGIES; ++n) {
      const tagTech* node = ResolveTechNode(r);
      if (node == nullptr) break;
      w.Value<int32_t>(node->techNum);
      r = node->nextTech;
    }
    w.Value<int32_t>(-1);
  }
}

// Each territory's five queues: the entry count (-1 without a queue) and the entries in order.
void ProductionQueues(ImageWriter& w) {
  w.Begin("production queues");
  std::vector<UnitTaskStats> entries(MAX_QUEUE_ENTRIES);
  for (tagTer& t : territory) {
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      const UnitList* q = GetQueuePointer(&t, uq);
      if (q == nullptr) {
        // Keeps a missing queue apart from an empty one, which writes 0.
        w.Value<int32_t>(-1);
        continue;
      }
      const int n = q->Entries(entries.data(), MAX_QUEUE_ENTRIES);
      w.Value<int32_t>(n);
      // The buffer is reused for every queue; only the first n entries are written, so what an
      // earlier, longer queue left behind them stays out of the image.
      w.Bytes(entries.data(), sizeof(UnitTaskStats) * static_cast<size_t>(n));
    }
  }
}

void RuleVariables(ImageWriter& w) {
  w.Begin("rule variables");
  // The loop needs one element type for the whole list, hence the int32_t{...} conversions; every
  // entry takes four bytes.
  for (int32_t v : {gameTurn, gameSeed, numPlayers, citiesToWin, numShrinesToWin, numTurnsToWin,
                    int32_t{gameVictoryType}, allowAlliances, eventsOn, fastProduction,
                    computerSkill, abilityType, fUseWorldSpecificResources, randomEventFlags,
                    CampaignGameNumber, fCampaignFeaturesFlags, int32_t{fOriginalPlayers}}) {
    w.Value(v);
  }
  w.Bytes(chSkillLevel, sizeof chSkillLevel);
  w.Bytes(ability, sizeof ability);
  // What a saved game keeps of the race to victory.
  w.Value(curCitiesToWin);
  w.Value(gameWon);
  w.Bytes(shrineTurns, sizeof shrineTurns);
  w.Bytes(completedVictoryConditions, sizeof completedVictoryConditions);
  w.Bytes(ScoreArray, sizeof ScoreArray);
  int8_t campaignFlags[FEATURES_PER_SCENARIO];
  GetCampaignFlags(campaignFlags);
  w.Bytes(campaignFlags, sizeof campaignFlags);
}

void Generators(ImageWriter& w) {
  w.Begin("generators");
  w.Value(MyRandLow());
  w.Value(MyRandHigh());
  w.Value(LocalRandState());
}

// The global identifier of the record a reference names, 0 for none.
uint16_t UnitId(ArmyRef r) {
  const tagArmy* a = ResolveArmy(r);
  // A reference to a record that has since been freed counts as none, so it gives the same bytes
  // as an empty reference.
  return a != nullptr && a->type != 0 ? a->globalID : 0;
}
uint16_t BuildingId(BuildingRef r) {
  const tagBuilding* b = ResolveBuilding(r);
  return b != nullptr && b->type != 0 ? b->globalID : 0;
}
// Stores a global identifier where a reference normally stands, which keeps the copied record's
// size and layout. The result is meant for the image only: resolving it would treat the identifier
// as a pool reference.
template <typename T>
Ref<T> AsId(uint16_t id) {
  return Ref<T>{id};
}

void CanonicalSeats(ImageWriter& w) {
  w.Begin("seats", sizeof(PLAYER));
  for (const PLAYER& p : player) {
    PLAYER copy = p;
    // The head depends on where the queue's nodes sit in their pool; ResearchQueues writes what
    // the queue holds instead.
    copy.headTech = TechNodeRef{0};
    copy.ai = ENEMY_AI{};
    w.Bytes(&copy, sizeof copy);
  }
}

void CanonicalTerritories(ImageWriter& w) {
  // Records follow the array, so record 12 in a reported difference is territory[12].
  w.Begin("territories", TERRITORY_SAVED_SIZE);
  for (const tagTer& t : territory) {
    tagTer copy = t;
    copy.defenders = AsId<tagArmy>(UnitId(t.defenders));
    copy.invaders = AsId<tagArmy>(UnitId(t.invaders));
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      S_TILE tile = t.settlement[k];
      tile.building = AsId<tagBuilding>(BuildingId(tile.building));
      copy.settlement[k] = tile;
    }
    // ProductionQueues writes the entries of these queues, so clearing the links loses no
    // difference in what is queued.
    copy.pQLandQueue = UnitListRef{0};
    copy.pQSeaQueue = UnitListRef{0};
    copy.pQAirQueue = UnitListRef{0};
    copy.pQMissileQueue = UnitListRef{0};
    copy.pQSpecialQueue = UnitListRef{0};
    // Writes only the leading saved part of the copy; whatever lies behind it in tagTer does not
    // reach the image.
    w.Bytes(&copy, TERRITORY_SAVED_SIZE);
  }
}

void CanonicalBuildings(ImageWriter& w) {
  w.Begin("buildings", sizeof(tagBuilding));
  // A record number in this section is the rank by global identifier, not the pool index: record 3
  // is the fourth building in that order.
  for (size_t i : InUseByGlobalId(std::span<const tagBuilding>(building))) {
    tagBuilding copy = building[i];
    copy.nextBuilding = BuildingRef{0};
    copy.prevBuilding = BuildingRef{0};
    w.Bytes(&copy, sizeof copy);
  }
}

void CanonicalUnits(ImageWriter& w) {
  w.Begin("units", sizeof(tagArmy));
  for (size_t i : InUseByGlobalId(std::span<const tagArmy>(armies))) {
    const tagArmy& a = armies[i];
    tagArmy copy = a;
    copy.homeBuilding = AsId<tagBuilding>(BuildingId(a.homeBuilding));
    for (int slot = 0; slot < 3; ++slot) {
      // References are resolved from the original record and stored into the copy. Slots naming
      // units 40, none and 57 are written as 40, 0, 57.
      PACKED_SET(copy.cargo, slot, AsId<tagArmy>(UnitId(PACKED_GET(a.cargo, slot))));
    }
    // Unlike the building links these are kept, as identifiers, so units chained in a different
    // order show up as a difference.
    copy.nextArmy = AsId<tagArmy>(UnitId(a.nextArmy));
    copy.prevArmy = AsId<tagArmy>(UnitId(a.prevArmy));
    w.Bytes(&copy, sizeof copy);
  }
}

}  // namespace

StateImage TakeCanonicalImage() {
  StateImage image;
  ImageWriter w(image);
  // FirstDifference stops at the first section that differs, so games on different turns are
  // reported here rather than in the state that follows from the turn.
  w.Begin("turn and next global identifier");
  w.Value(gameTurn);
  w.Value(curGlobalID);
  Generators(w);
  RuleVariables(w);
  CanonicalSeats(w);
  Technologies(w);
  ResearchQueues(w);
  CanonicalTerritories(w);
  w.Begin("world");
  w.Bytes(&world, sizeof world);
  w.Begin("world tiles", sizeof(TILE));
  w.Bytes(worldMap, sizeof worldMap);
  CanonicalBuildings(w);
  CanonicalUnits(w);
  ProductionQueues(w);
  w.Begin("random events", sizeof(RND_EVENT));
  w.Bytes(randomEvent, sizeof randomEvent);
  image.hash = Fnv1a(image.bytes.data(), image.bytes.size());
  return image;
}

// Battles are written field by field because their records hold pointers, which differ between
// runs of the same game.
void AppendKeptBattles(StateImage& image) {
  ImageWriter w(image);
  w.Begin("kept battles");
  for (int i = 0; i < MAX_BATTLES; ++i) {
    if (!g_battleKept[i]) continue;
    const BATTLE& b = g_aBattles[i];
    // The record number is part of the bytes, so the same battle kept in another slot counts as
    // different.
    w.Value(i);
    w.Value(b.randSeed);
    w.Value(b.pTerr != nullptr ? int{b.pTerr->tNum} : -1);
    w.Value(b.idDef);
    w.Value(b.idInv);
    w.Value(b.participants);
    w.Value(b.isSettBattle);
    w.Bytes(b.isCommanderPresent, sizeof b.isCommanderPresent);
    w.Bytes(b.isSCPresent, sizeof b.isSCPresent);
    w.Bytes(b.isACPresent, sizeof b.isACPresent);
    w.Bytes(b.isMedicPresent, sizeof b.isMedicPresent);
    w.Bytes(b.roads, sizeof b.roads);
    w.Value(b.front);
    w.Bytes(&b.snap, sizeof b.snap);  // single bytes throughout: no padding
    int warriors = 0;
    // The bound ends the walk even if the chain loops. The count is known only afterwards, so it
    // follows the warriors; the building pieces below work the same way.
    for (const WARRIOR* v = b.pHeadWarrior; v != nullptr && warriors < WARRIOR_POOL_SIZE;
         v = v->pNext, ++warriors) {
      w.Value(v->type);
      w.Value(v->origOwner);
      w.Value(v->orders);
      w.Value(v->exp);
      w.Value(v->xPosOrig);
      w.Value(v->yPosOrig);
      w.Value(v->dirOrig);
      w.Value(v->origDmg);
      w.Value(v->maxDmg);
      w.Value(v->retreatTerr);
      w.Value(v->isUnderPaid);
      w.Value(v->retreatRefused);
      w.Value(v->isAlive);
      w.Value(v->owner);
      w.Value(v->xPos);
      w.Value(v->yPos);
      w.Value(v->dir);
      w.Value(v->damage);
    }
    w.Value(warriors);
    int pieces = 0;
    for (const BLDG* v = b.pHeadBldg; v != nullptr && pieces < BLDG_POOL_SIZE;
         v = v->pNext, ++pieces) {
      w.Value(v->type);
      w.Value(v->xPos);
      w.Value(v->yPos);
      w.Value(v->damage);
      w.Value(v->constType);
      w.Value(v->whoBuilt);
      w.Value(v->maxDmg);
    }
    w.Value(pieces);
  }
  // Hashes everything from the start, so the new value covers the earlier sections as well as the
  // battles.
  image.hash = Fnv1a(image.bytes.data(), image.bytes.size());
}

// Passing one call's result as the next call's hash gives the same value as hashing both blocks
// joined together; a size of 0 returns hash unchanged. The product wraps modulo 2^64.
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

StateImage TakeStateImage() {
  StateImage image;
  ImageWriter w(image);
  w.Begin("seats", sizeof(PLAYER));
  for (const PLAYER& p : player) {
    PLAYER copy = p;
    copy.ai = ENEMY_AI{};
    w.Bytes(&copy, sizeof copy);
  }
  w.Begin("territories", sizeof(tagTer));
  // The whole array goes in, including the part of each territory behind TERRITORY_SAVED_SIZE that
  // the canonical image leaves out.
  w.Bytes(territory, sizeof territory);
  w.Begin("world");
  w.Bytes(&world, sizeof world);
  w.Begin("world tiles", sizeof(TILE));
  w.Bytes(worldMap, sizeof worldMap);
  RecordsInUse<tagBuilding>(w, "buildings", BuildingPool());
  RecordsInUse<tagArmy>(w, "units", ArmyPool());
  Technologies(w);
  ResearchQueues(w);
  ProductionQueues(w);
  w.Begin("random events", sizeof(RND_EVENT));
  w.Bytes(randomEvent, sizeof randomEvent);
  RuleVariables(w);
  Generators(w);
  w.Begin("next global identifier");
  w.Value(curGlobalID);
  image.hash = Fnv1a(image.bytes.data(), image.bytes.size());
  return image;
}

// Compares section by section in order and returns at the first difference, so later ones go
// unmentioned.
std::string FirstDifference(const StateImage& a, const StateImage& b) {
  const size_t common = std::min(a.sections.size(), b.sections.size());
  for (size_t s = 0; s < common; ++s) {
    const StateImage::Section& sa = a.sections[s];
    const StateImage::Section& sb = b.sections[s];
    if (sa.name != sb.name) return "section " + std::to_string(s) + ": " + sa.name + " / " + sb.name;
    // Only the common length is compared first. Sections of 40 and 48 bytes are reported by size
    // only if their first 40 bytes agree; otherwise the differing byte is named.
    const size_t n = std::min(sa.size, sb.size);
    const uint8_t* pa = a.bytes.data() + sa.offset;
    const uint8_t* pb = b.bytes.data() + sb.offset;
    const auto [ia, ib] = std::mismatch(pa, pa + n, pb);
    if (ia == pa + n) {
      if (sa.size != sb.size) {
        return sa.name + ", " + std::to_string(sa.size) + " bytes against " +
               std::to_string(sb.size) + " bytes";
      }
      continue;
    }
    const size_t at = static_cast<size_t>(ia - pa);
    if (sa.recordSize == 0) return sa.name + ", byte " + std::to_string(at);
    // With records of 100 bytes, a difference at byte 1230 of the section is record 12, byte 30.
    return sa.name + ", record " + std::to_string(at / sa.recordSize) + ", byte " +
           std::to_string(at % sa.recordSize);
  }
  // Reached only when all the sections both images have are equal, so one image just has more of
  // them.
  if (a.sections.size() != b.sections.size()) return "section count";
  return "";
}
