/*
 * Turns the live globals into the byte image of a saved game in a chosen layout. WriteLegacySave
 * runs the section writers in a fixed order, and each appends to the same vector, so the vector's
 * size at that moment is the section's offset. Some records go out field by field, others as
 * copied images in which memory references become global ids, tile positions or zeros. Family and
 * version decide which sections, record sizes and padding appear. The patch, cut and insert
 * helpers work on the finished vector, guided by the offsets in LegacySaveLayout.
 */
#include "support/legacy_save_writer.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ai/ai_services.h"
#include "ai/continents.h"
#include "ai/job_pool.h"
#include "engine/game/global_ids.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "engine/save/saved_game_format.h"
#include "screens/event_log.h"

// The records below are copied into the file as their byte images once every reference in them
// has been turned into its file form; that is the file's byte order only on a little-endian host.
static_assert(std::endian::native == std::endian::little,
              "the legacy writer copies record images and needs a little-endian host");

namespace {

constexpr size_t kHeaderSize = 156;
constexpr size_t kWorldSize = 20;
constexpr size_t kBuildingSize = 290;
constexpr size_t kOldBuildingSize = 310;
// Both links sit in the last 8 of the 290 bytes; the old 310-byte record is 282 + 20 dropped bytes
// + 8.
constexpr size_t kBuildingLinksAt = 282;  // nextBuilding, prevBuilding
constexpr size_t kArmySize = 92;
constexpr size_t kOldTaskForceBlock = 3136;
constexpr int kEventTextMax = 1023;
// Images are copied whole, so a struct that changes size must stop the build here instead of
// shifting later sections.
static_assert(sizeof(SAVE_HEADER) == kHeaderSize && sizeof(WORLD) == kWorldSize &&
              sizeof(tagArmy) == kArmySize && sizeof(tagBuilding) == kBuildingSize);

const tagJob* LegacyNextJob(const tagJob& j) { return ResolveJob(j.nextJob); }
std::string LegacyEventText(int i) { return GetEventText(i); }

// Appends to a vector it does not own, which must outlive it. Integers go out low byte first, so
// U16(0x1234) adds 34 then 12, and bits above the width are dropped.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint32_t v) { Put(v, 1); }
  void U16(uint32_t v) { Put(v, 2); }
  void U32(uint32_t v) { Put(v, 4); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void Fill(size_t n, uint8_t value) { out_.insert(out_.end(), n, value); }
  // Copies the first n bytes of the record. A smaller n leaves out the tail, as for buildings and
  // old territories; it must not exceed sizeof(T).
  template <typename T>
  void Image(const T& record, size_t n = sizeof(T)) {
    uint8_t image[sizeof(T)];
    std::memcpy(image, &record, sizeof(T));
    Raw(image, n);
  }
  size_t size() const { return out_.size(); }

 private:
  void Put(uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t>& out_;
};

// A reference only means something in memory, so the file gets the army's global id instead, with
// 0 for no army.
uint32_t ArmyId(ArmyRef r) {
  const tagArmy* a = ResolveArmy(r);
  return a == nullptr ? 0u : a->globalID;
}

uint32_t BuildingId(BuildingRef r) {
  const tagBuilding* b = ResolveBuilding(r);
  return b == nullptr ? 0u : b->globalID;
}

// The pieces add up to 156 bytes: 87 characters and a zero, four 32-bit values, then 52 bytes of
// zeros.
void WriteHeader(Bytes& out, const LegacySaveOptions& o) {
  const std::string id = LegacySaveId(o.family);
  out.Raw(id.data(), id.size());
  out.U8(0);
  out.U32(static_cast<uint32_t>(o.headerVersion >= 0 ? o.headerVersion : o.version));
  out.U32(static_cast<uint32_t>(o.fileType));
  out.U32(0);            // isMapStored
  out.U32(0xFFFFFFFFu);  // checksum
  out.Fill(20 + 32, 0);  // password, pad
}

// The general block as family 4 lays out its 172 bytes; an older block is its first bytes (a
// 170-byte block ends in the middle of allowAlliances).
void WriteGenData(Bytes& file, const LegacySaveOptions& o) {
  // The whole 172 bytes are built aside and cut at the end, so the field order must stay fixed.
  // With seven seats, families 0 to 3 stop after completedVictoryConditions (116); in family 4,
  // versions below 3 stop after fOriginalPlayers (136) and versions 3 to 6 after two campaign
  // flags (166).
  std::vector<uint8_t> block;
  Bytes out(block);
  out.U32(static_cast<uint32_t>(gameTurn));
  out.U32(static_cast<uint32_t>(gameSeed));
  out.U32(static_cast<uint32_t>(turnSeed));
  out.U32(static_cast<uint32_t>(numPlayers));
  out.U32(static_cast<uint32_t>(citiesToWin));
  out.U32(static_cast<uint32_t>(numShrinesToWin));
  out.U32(static_cast<uint32_t>(numTurnsToWin));
  out.U8(static_cast<uint8_t>(gameVictoryType));
  out.U8(0);
  out.U32(static_cast<uint32_t>(fastProduction));
  out.U32(static_cast<uint32_t>(eventsOn));
  out.U32(static_cast<uint32_t>(computerSkill));
  // These 16 bytes start at offset 42 and are written in both cases, so later fields keep their
  // place.
  for (int i = 0; i < 8; ++i) out.U16(o.family < 4 ? o.playerNextID[i] : 0u);
  out.U32(static_cast<uint32_t>(randomEventFlags));
  out.U32(static_cast<uint32_t>(localHumanPlayer));
  out.U32(static_cast<uint32_t>(numContinents));
  out.U32(static_cast<uint32_t>(numEvents));
  out.U32(static_cast<uint32_t>(autoTimer));
  out.U32(static_cast<uint32_t>(sendTo));
  out.U32(static_cast<uint32_t>(autoTimerClock));
  out.U32(static_cast<uint32_t>(lastPlayerTimer));
  out.U32(static_cast<uint32_t>(lastPlayerClock));
  out.U32(static_cast<uint32_t>(abilityType));
  out.U32(0);  // aiCheatFlags
  for (int p = 0; p < NUM_SEATS; ++p) out.U16(static_cast<uint16_t>(completedVictoryConditions[p]));
  out.U32(static_cast<uint32_t>(fUseWorldSpecificResources));
  out.U32(curGlobalID);
  out.U32(static_cast<uint32_t>(CampaignGameNumber));
  for (int p = 0; p < NUM_SEATS; ++p) out.U8(static_cast<uint8_t>(chSkillLevel[p]));
  out.U8(static_cast<uint8_t>(fOriginalPlayers));
  for (int p = 0; p < NUM_SEATS; ++p) out.U32(static_cast<uint32_t>(shrineTurns[p]));
  int8_t flags[FEATURES_PER_SCENARIO] = {};
  GetCampaignFlags(flags);
  for (int f = 0; f < FEATURES_PER_SCENARIO; ++f) out.U8(static_cast<uint8_t>(flags[f]));
  out.U8(0);
  out.U32(static_cast<uint32_t>(allowAlliances));
  file.Raw(block.data(), LegacyGenDataSize(o.family, o.version));
}

void WriteWorld(Bytes& out) {
  out.U32(static_cast<uint32_t>(world.randSeed1));
  out.U32(static_cast<uint32_t>(world.randSeed2));
  out.U16(static_cast<uint16_t>(world.numTerritories));
  out.U8(static_cast<uint8_t>(world.w));
  out.U8(static_cast<uint8_t>(world.h));
  out.U8(static_cast<uint8_t>(world.color));
  for (int i = 0; i < 6; ++i) out.U8(static_cast<uint8_t>(world.percentTerrain[i]));
  out.U8(static_cast<uint8_t>(world.terSize));
}

// A seat as the file holds it: the queue head and the computer player's name and handler rows
// are memory references, written as zeros.
PLAYER FileSeat(int p) {
  // Works on a copy, because the running game still needs its handlers, and WritePlayers later
  // walks the live queue from its head.
  PLAYER seat = player[p];
  seat.headTech = TechNodeRef{0};
  ENEMY_AI ai = seat.ai;
  ai.name = 0;
  ai.InitAI = AiPlayerHandlerIndex{0};
  ai.President = AiPlayerHandlerIndex{0};
  ai.GetChat = AiChatHandlerIndex{0};
  ai.GetCustom = AiCustomHandlerIndex{0};
  ai.GetEvent = AiEventHandlerIndex{0};
  for (MINISTER& m : ai.minister) {
    m.ai1 = MinisterPassHandlerIndex{0};
    m.ai2 = MinisterPassHandlerIndex{0};
    m.ai3 = MinisterPassHandlerIndex{0};
    m.ai4 = MinisterPassHandlerIndex{0};
  }
  seat.ai = ai;
  return seat;
}

void WritePlayers(Bytes& out, const LegacySaveOptions& o, LegacySaveLayout& layout) {
  const int copies = o.family <= 2 ? numPlayers : 1;
  for (int c = 0; c < copies; ++c) {
    if (c == 0) layout.players = out.size();
    for (int p = 0; p < NUM_SEATS; ++p) out.Image(FileSeat(p));
  }
  layout.queueList = out.size();
  if (o.version < 7) return;
  // With no valid local seat the list is just its end mark. A queue of technologies 12 and 30
  // gives 12, 30, 0xFFFFFFFF.
  if (localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS) {
    for (const tagTech* node = ResolveTechNode(player[localHumanPlayer].headTech); node != nullptr;
         node = ResolveTechNode(node->nextTech)) {
      out.U32(static_cast<uint32_t>(node->techNum));
    }
  }
  out.U32(0xFFFFFFFFu);
}

void WriteAbilities(Bytes& out, const LegacySaveOptions& o) {
  // Family 0 lacks the last row: 61 rows of seven 16-bit values make 854 bytes.
  const int rows = o.family == 0 ? ABILITY_ROWS - 1 : ABILITY_ROWS;
  for (int r = 0; r < rows; ++r) {
    for (int p = 0; p < NUM_SEATS; ++p) out.U16(static_cast<uint16_t>(ability[r][p]));
  }
}

void WriteTechnologies(Bytes& out) {
  for (const TECH& t : technology) {
    out.U16(static_cast<uint16_t>(t.whoKnows));
    out.U16(static_cast<uint16_t>(t.whoCanBuild));
    for (int p = 0; p < NUM_SEATS; ++p) out.U16(static_cast<uint16_t>(t.amountInvested[p]));
  }
}

// A job as the file holds it: nextJob says only whether another record follows, prevJob is a
// memory reference.
void WriteJobRecord(Bytes& out, tagJob job, bool more) {
  job.nextJob = JobRef{more ? 1u : 0u};
  job.prevJob = JobRef{0};
  out.Image(job);
}

// Each seat's own jobQueue record comes first, so a seat without further jobs still writes one
// record. No count is stored: a chain of three carries nextJob 1, 1, 0.
void WriteJobs(Bytes& out) {
  for (int p = 0; p < NUM_SEATS; ++p) {
    std::vector<const tagJob*> chain{&jobQueue[p]};
    // The size test ends the walk after JOB_POOL_SIZE + 1 records, so links that form a ring
    // cannot loop forever.
    for (const tagJob* j = LegacyNextJob(jobQueue[p]); j != nullptr && chain.size() <= JOB_POOL_SIZE;
         j = LegacyNextJob(*j)) {
      chain.push_back(j);
    }
    for (size_t i = 0; i < chain.size(); ++i) WriteJobRecord(out, *chain[i], i + 1 < chain.size());
  }
}

// The number of events is not repeated here; it stands in the general block as numEvents. Each
// record is 12 bytes and then its text without a closing zero, so an empty text takes 12 bytes.
void WriteEvents(Bytes& out) {
  for (int i = 0; i < numEvents && i < EVENT_LOG_SIZE; ++i) {
    const std::string text = LegacyEventText(i);
    // A text of 1500 characters is cut to 1023, and the cut length is the one stored, so it
    // matches the bytes that follow.
    const size_t n = text.size() > static_cast<size_t>(kEventTextMax) ? kEventTextMax : text.size();
    out.U16(static_cast<uint16_t>(eventLog[i].type));
    out.U16(static_cast<uint16_t>(n));
    out.U32(static_cast<uint32_t>(eventLog[i].exData[0]));
    out.U32(static_cast<uint32_t>(eventLog[i].exData[1]));
    out.Raw(text.data(), n);
  }
}

void WriteMap(Bytes& out) {
  for (int row = 0; row < world.h; ++row) {
    for (int col = 0; col < world.w; ++col) out.Image(worldMap[row][col]);
  }
}

void WriteBuildings(Bytes& out, const LegacySaveOptions& o, LegacySaveLayout& layout) {
  const bool old = o.family <= 1;
  layout.buildings = out.size();
  layout.buildingSize = old ? kOldBuildingSize : kBuildingSize;
  uint32_t count = 0;
  // The count uses the same test as the loop below; if the two differed, it would not match the
  // records that follow.
  for (const tagBuilding& b : building) count += b.type != 0 ? 1u : 0u;
  out.U32(count);
  for (const tagBuilding& b : building) {
    if (b.type == 0) continue;
    tagBuilding copy = b;
    const uint32_t next = BuildingId(b.nextBuilding);
    const uint32_t prev = BuildingId(b.prevBuilding);
    copy.nextBuilding = BuildingRef{0};
    copy.prevBuilding = BuildingRef{0};
    // The image stops at byte 282, before the links, which follow as ids after the old layout's
    // padding.
    out.Image(copy, kBuildingLinksAt);
    // The 20 bytes the oldest layouts kept here were dropped; a pattern shows a reader skips them.
    if (old) out.Fill(20, 0xA5);
    out.U32(next);
    out.U32(prev);
  }
}

void WriteArmies(Bytes& out, LegacySaveLayout& layout) {
  layout.armies = out.size();
  uint32_t count = 0;
  for (const tagArmy& a : armies) count += a.type != 0 ? 1u : 0u;
  out.U32(count);
  for (const tagArmy& a : armies) {
    if (a.type == 0) continue;
    tagArmy copy = a;
    // Memory-only fields: the home building, the destination and the task-force slot.
    copy.homeBuilding = BuildingRef{0};
    copy.dst = TerRef{0};
    copy.aiAssignment = 0;
    // Cargo and list links are looked up from the live record and stored as ids; an empty one
    // becomes 0.
    for (int c = 0; c < 3; ++c) copy.cargo[c] = ArmyRef{ArmyId(a.cargo[c])};
    copy.nextArmy = ArmyRef{ArmyId(a.nextArmy)};
    copy.prevArmy = ArmyRef{ArmyId(a.prevArmy)};
    // Territory references already hold territory numbers.
    out.Image(copy);
  }
}

// One count byte, then the entries, each 4 bytes plus 4 per material. A queue that does not
// resolve writes a count of 0, so a territory with queues still has five counts after it.
void WriteQueue(Bytes& out, UnitListRef r) {
  const UnitList* q = ResolveUnitList(r);
  std::vector<UnitTaskStats> entries(MAX_QUEUE_ENTRIES);
  const int n = q == nullptr ? 0 : q->Entries(entries.data(), MAX_QUEUE_ENTRIES);
  out.U8(static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    const UnitTaskStats e = entries[static_cast<size_t>(i)];
    out.U8(static_cast<uint8_t>(e.chType));
    out.U8(0);
    out.U16(static_cast<uint16_t>(e.shTaskLaborToComplete));
    for (int m = 0; m < TOTAL_MATERIALS; ++m) out.U32(static_cast<uint32_t>(e.iMaterials[m]));
  }
}

void WriteTerritories(Bytes& out, const LegacySaveOptions& o, LegacySaveLayout& layout) {
  const bool old = o.family <= 1;
  layout.territories = out.size();
  layout.territorySize = old ? TERRITORY_OLD_SAVED_SIZE : TERRITORY_SAVED_SIZE;
  // Indexed by territory number, so entry 0 and the numbers past world.numTerritories stay 0.
  layout.territory.assign(NUM_TERRITORY_RECORDS, 0);
  layout.queues.assign(NUM_TERRITORY_RECORDS, 0);
  for (int n = 1; n <= world.numTerritories && n <= MAX_TERRITORY_NUMBER; ++n) {
    const tagTer& t = territory[n];
    tagTer copy = t;
    copy.flags = static_cast<int32_t>(static_cast<uint32_t>(t.flags) & TER_FLAGS_SAVED);
    copy.defenders = ArmyRef{ArmyId(t.defenders)};
    copy.invaders = ArmyRef{ArmyId(t.invaders)};
    TileRef tiles[MAX_TILES_PER_TERRITORY];
    std::memcpy(tiles, copy.tileList, sizeof tiles);
    for (int i = 0; i < MAX_TILES_PER_TERRITORY; ++i) {
      // A tile is stored as row times 65536 plus column, so row 3, column 7 becomes 196615. Slots
      // from numTiles on are written as 0, whatever the live list still holds there.
      const bool used = i < t.numTiles && !tiles[i].IsNull();
      tiles[i].value = used ? static_cast<uint32_t>(TileRefRow(tiles[i]) * 65536 +
                                                    TileRefColumn(tiles[i]))
                            : 0u;
    }
    std::memcpy(copy.tileList, tiles, sizeof tiles);
    for (S_TILE& s : copy.settlement) s.building = BuildingRef{BuildingId(s.building)};
    // Cleared only in the copy; the queues themselves are written after the record from t, which
    // still has the references.
    copy.pQLandQueue = UnitListRef{0};
    copy.pQSeaQueue = UnitListRef{0};
    copy.pQAirQueue = UnitListRef{0};
    copy.pQMissileQueue = UnitListRef{0};
    copy.pQSpecialQueue = UnitListRef{0};
    if (worldGen) copy.energySupply = 100;
    layout.territory[static_cast<size_t>(n)] = out.size();
    out.Image(copy, layout.territorySize);
    if (old) continue;
    layout.queues[static_cast<size_t>(n)] = out.size();
    // The order of the five is part of the format, since nothing in the data names a queue.
    for (UnitListRef q : {t.pQLandQueue, t.pQSeaQueue, t.pQAirQueue, t.pQMissileQueue,
                          t.pQSpecialQueue}) {
      WriteQueue(out, q);
    }
  }
}

void WriteAI(Bytes& out, const LegacySaveOptions& o) {
  if (o.family <= 2) {
    // The older task-force block is dropped by every reader; a pattern shows it is skipped.
    out.Fill(kOldTaskForceBlock, 0x5A);
  } else {
    for (int p = 0; p < NUM_SEATS; ++p) {
      for (const TASK_FORCE& tf : taskForce[p]) {
        TASK_FORCE copy = tf;
        // Army members are cleared here rather than turned into ids, unlike the army links in the
        // army and territory records.
        for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) copy.army[m] = ArmyRef{0};
        out.Image(copy);
      }
    }
  }
  for (int p = 0; p < NUM_SEATS; ++p) out.U32(static_cast<uint32_t>(atWarWith[p]));
  for (int p = 0; p < NUM_SEATS; ++p) {
    for (int q = 0; q < NUM_SEATS; ++q) out.U32(static_cast<uint32_t>(feelingsTowards[p][q]));
  }
  for (int p = 0; p < NUM_SEATS; ++p) {
    for (int q = 0; q < NUM_SEATS; ++q) out.U32(static_cast<uint32_t>(stableFeelings[p][q]));
  }
  for (const AI_CONTINENT& c : continent) out.Image(c);
}

void WriteRandomEvents(Bytes& out) {
  for (const RND_EVENT& e : randomEvent) {
    out.U32(static_cast<uint32_t>(e.type));
    out.U32(e.t.value);
    out.U32(static_cast<uint32_t>(e.timer));
    for (int d = 0; d < 4; ++d) out.U32(static_cast<uint32_t>(e.data[d]));
  }
}

// Each entry takes 6 bytes: the score, the shrine count and a zero.
void WriteScore(Bytes& out) {
  for (const SCORE_STRUCT& s : ScoreArray) {
    out.U32(s.iScore);
    out.U8(static_cast<uint8_t>(s.chNumDestroyedShrines));
    out.U8(0);
  }
}

}  // namespace

std::string LegacySaveId(int family) {
  static const char* const kMarks[] = {"S (7/21/97)", "T (7/31/97)", "U (8/04/97)",
                                       "V (9/05/97)", "XXXXXXXXXXX"};
  // Families out of range are clamped, so -1 gives the text of 0 and 7 that of 4. Every mark has
  // 11 characters, which keeps the text at 87 and the header at 156 bytes.
  const int f = family < 0 ? 0 : (family > 4 ? 4 : family);
  return std::string("Kestrane 2  Saved Game File  Halvoren  Format Family 2.\nPre-release version ") +
         kMarks[f];
}

// The version counts only in family 4: family 3 gives 116 even with version 34. No size exceeds
// the 172 bytes WriteGenData builds, which its copy relies on.
size_t LegacyGenDataSize(int family, int version) {
  if (family <= 3) return 116;
  if (version < 3) return 136;
  if (version <= 6) return 166;
  if (version <= 8) return 170;
  return 172;
}

std::vector<uint8_t> WriteLegacySave(const LegacySaveOptions& options, LegacySaveLayout* layout) {
  std::vector<uint8_t> bytes;
  bytes.reserve(1u << 20);
  Bytes out(bytes);
  LegacySaveLayout l;
  l.header = out.size();
  WriteHeader(out, options);
  l.genData = out.size();
  l.genDataSize = LegacyGenDataSize(options.family, options.version);
  WriteGenData(out, options);
  l.world = out.size();
  WriteWorld(out);
  WritePlayers(out, options, l);
  l.abilities = out.size();
  WriteAbilities(out, options);
  l.technologies = out.size();
  WriteTechnologies(out);
  l.jobs = out.size();
  if (options.family >= 2) WriteJobs(out);
  l.events = out.size();
  WriteEvents(out);
  l.map = out.size();
  WriteMap(out);
  WriteBuildings(out, options, l);
  WriteArmies(out, l);
  WriteTerritories(out, options, l);
  l.ai = out.size();
  WriteAI(out, options);
  l.randomEvents = out.size();
  if (options.family >= 3) WriteRandomEvents(out);
  l.score = out.size();
  if (options.version >= 17) WriteScore(out);
  l.end = out.size();
  // Moved out last, so the caller receives the finished offsets and loses what the layout held
  // before.
  if (layout != nullptr) *layout = std::move(l);
  return bytes;
}

bool WriteLegacySaveFile(const std::string& path, const LegacySaveOptions& options,
                         LegacySaveLayout* layout) {
  return WriteBytesFile(path, WriteLegacySave(options, layout));
}

// Low byte first: 0x0102 in two bytes stores 02 then 01. An offset past the end throws from at(),
// after the bytes before it have been stored.
void PatchValue(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
  }
}

// Writing 4 bytes at offset 98 of a 100-byte vector makes it 102 long; a gap before offset is
// filled with zeros.
void PatchBytes(std::vector<uint8_t>& bytes, size_t offset, const void* data, size_t size) {
  if (bytes.size() < offset + size) bytes.resize(offset + size);
  std::memcpy(bytes.data() + offset, data, size);
}

void CutFile(std::vector<uint8_t>& bytes, size_t size) {
  if (size < bytes.size()) bytes.resize(size);
}

// offset may equal the vector's size but not exceed it. What lies behind it moves by size, so
// layout offsets past this point no longer fit, and data must not point into bytes.
void InsertBytes(std::vector<uint8_t>& bytes, size_t offset, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), p, p + size);
}

uint32_t PeekValue(const std::vector<uint8_t>& bytes, size_t offset, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) {
    v |= static_cast<uint32_t>(bytes.at(offset + static_cast<size_t>(i))) << (8 * i);
  }
  return v;
}

bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so the file is closed even after a short write, and its result counts
  // because buffered bytes may fail only then.
  return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadBytesFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
