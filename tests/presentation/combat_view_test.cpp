// The combat view: the engine's callbacks working on the replayed warriors' sprites (births,
// shots, hits, explosions, destruction, priorities and pans), the battle finders over the kept
// records, the replay's control (ticks, pause, skip, repeat), the replay equal to its fight with
// the view open, the control bar's items and the frame art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/game/assertion.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/debug_aids.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/combat_phase.h"
#include "engine/military/missions.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "presentation/combat_view.h"
#include "presentation/combat_view_hooks.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_vehicles.h"
#include "presentation/settlement_view.h"
#include "presentation/sound_call_hooks.h"
#include "presentation/sprite_animation.h"
#include "presentation/window_hooks.h"
#include "screens/message_box_fixture.h"
#include "support/battle_builder.h"
#include "support/combat_view_recorder.h"
#include "support/fight_log.h"
#include "support/game_state_reset.h"

namespace combat_view_test {

constexpr int kSettlement = 2;  // the battle world's settlement of seat 0

// --- fixtures ------------------------------------------------------------------------------------

// What was heard, in order.
struct Heard {
  uint32_t id;
  int pan;
};

class SoundLog {
 public:
  SoundLog() {
    soundCallHooks.play = [this](uint32_t id, int, int, int, uint32_t pan, int) {
      played.push_back(Heard{id, static_cast<int>(static_cast<int32_t>(pan))});
    };
    soundCallHooks.startMusic = [this](uint32_t mode, uint32_t) { music.push_back(static_cast<int>(mode)); };
    soundCallHooks.startLoopCombat = [this](uint32_t id, void*, uint32_t) { loops.push_back(id); };
    soundCallHooks.stopAllLoopCombat = [this] { ++stopAll; };
  }
  ~SoundLog() { soundCallHooks = SoundCallHooks{}; }
  std::vector<Heard> played;
  std::vector<int> music;
  std::vector<uint32_t> loops;
  int stopAll = 0;
};

// A storm of seat 0's settlement by seat 1: infantry, artillery, a plane, a missile, a general,
// an AAV and forts, over a minefield; and a fight at sea between warships.
void BuildStorm() {
  BuildBattleWorld({{.terrain = 1, .owner = 1, .population = 500},
                    {.terrain = 1, .owner = 0, .population = 1000},
                    {.terrain = 0, .owner = 0}},
                   2);
  PlaceBattleBuilding(kSettlement, GOVERNMENT, 27);
  PlaceBattleBuilding(kSettlement, FORTBLDG1, 8);
  PlaceBattleBuilding(kSettlement, HOUSING, 20, 3);
  PlaceBattleBuilding(kSettlement, POWER1, 15, 2);
  PlaceMinefield(kSettlement, 0);
  int gid = 200;
  PlaceDefender(kSettlement, {.type = INFANTRY1, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = INFANTRY2, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = ARTILLERY3, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = GENERAL, .owner = 0, .gid = gid++});
  PlaceDefender(kSettlement, {.type = AAV, .owner = 0, .gid = gid++});
  for (int i = 0; i < 3; ++i) PlaceInvader(kSettlement, {.type = INFANTRY3, .owner = 1, .gid = gid++});
  PlaceInvader(kSettlement, {.type = ARTILLERY1, .owner = 1, .gid = gid++});
  PlaceInvader(kSettlement, {.type = PLANE1, .owner = 1, .gid = gid++});
  PlaceInvader(kSettlement, {.type = MISSILEUNIT1, .owner = 1, .gid = gid++, .orders = ORDERS_ATTACK_FORTS});
  PlaceDefender(3, {.type = SHIP_BATTLESHIP, .owner = 0, .gid = 240});
  PlaceInvader(3, {.type = DESTROYER, .owner = 1, .gid = 241, .from = 1});
  PlaceInvader(3, {.type = AAV, .owner = 1, .gid = 242, .from = 1});
}

BATTLE* BattleIn(int t) { return IsBattleHere(t, 0); }

// The warrior of a type in the battle (the first one), or null.
WARRIOR* WarriorOfType(BATTLE* b, int type) {
  for (WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (w->type == type) return w;
  }
  return nullptr;
}

// Live sprites of a type.
std::vector<tagAnim*> SpritesOfType(int type) {
  std::vector<tagAnim*> found;
  for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) {
    if (a->type == type) found.push_back(a);
  }
  return found;
}

int LiveSprites() {
  int n = 0;
  for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) ++n;
  return n;
}

// The battle rewound with the view's sprites born, as the view's opening leaves it.
void ShowBattle(BATTLE* b) {
  activeBattle = b;
  isCombatReplay = 1;
  ResetBattle(b);
  InitAnimArray();
  BirthCombatSprites();
}

class CombatCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildStorm();
    CombatResolutionPhase();
    storm = BattleIn(kSettlement);
    sea = BattleIn(3);
    ASSERT_NE(storm, nullptr);
    ASSERT_NE(sea, nullptr);
    hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 22, 24, 600, 400};
    LocalSrand(11);
  }
  // The engine keeps its battle records across a reset of the game's state; the satellite
  // map's banners and the finders of later tests must not see these.
  void TearDown() override {
    InitAnimArray();
    ResetCombat();
    ResetGameState();
  }
  BATTLE* storm = nullptr;
  BATTLE* sea = nullptr;
};

// --- priorities and pans -------------------------------------------------------------------------

TEST(CombatPriorities, CellsOnAndOffTheGridTakeTheirTilesBand) {
  struct Case {
    int x, y;
    bool fort, flies;
    int priority;
  };
  const Case cases[] = {
      {4, 5, false, false, 485},    // tile (1, 1), drawn fifth: 400 + 60 + 25
      {18, 4, false, false, 3765},  // right of the grid: row 1's band after every tile
      {-1, 5, false, false, 190},   // left of the grid: tile (0, 1)'s band, x taken mod 3 as 2
      {-9, -9, false, false, 60},   // far off the top-left corner: tile (0, 0)
      {0, 26, false, false, 1580},  // below the grid: tile (0, 5), drawn 16th, (0, 2) of its cell
      {26, 26, false, false, 4190},  // off both: row 5's band at the right, (2, 2) of its cell
      {3, 3, true, false, 475},     // a fort: on its building's picture at + 75
      {4, 5, false, true, 30003},   // flyers above everything on the ground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y);
    EXPECT_EQ(CombatCellPriority(c.x, c.y, c.fort, c.flies), c.priority);
  }
  // Every cell of the map stays within its band of priorities.
  for (int x = -9; x <= 26; ++x) {
    for (int y = -9; y <= 26; ++y) {
      const int p = CombatCellPriority(x, y, false, false);
      ASSERT_GE(p % 100, 60) << x << "," << y;
      ASSERT_LE(p % 100, 90) << x << "," << y;
      ASSERT_LT(p, 4200) << x << "," << y;
    }
  }
}

TEST(CombatPans, TheMapViewsEdgesPanFullyLeftAndRight) {
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 22, 24, 600, 400};
  EXPECT_EQ(GetStereo(22), -10000);
  EXPECT_EQ(GetStereo(622), 10000);
  EXPECT_EQ(GetStereo(322), 0);
  EXPECT_EQ(GetStereo(-500), -10000);
  EXPECT_EQ(GetStereo(5000), 10000);
  hotSpot[kMapHotSpot] = HOTSPOT{};
  EXPECT_EQ(GetStereo(100), 0);  // no map view: the middle
}

// --- births --------------------------------------------------------------------------------------

TEST_F(CombatCallbacksTest, EveryWarriorButMinesGetsItsOwnSpriteReportedFirst) {
  CombatViewRecorder view;
  ShowBattle(storm);
  int warriors = 0, mines = 0;
  for (WARRIOR* w = storm->pHeadWarrior; w != nullptr; w = w->pNext) {
    ++warriors;
    if (IsMine(w)) {
      ++mines;
      EXPECT_EQ(w->pAnim, nullptr);
      continue;
    }
    ASSERT_NE(WarriorSprite(w), nullptr) << "type " << w->type;
    const UNIT_STATS& s = unitStats[w->type];
    int row = s.cmbtCritter;
    if (s.unitClass != UC_FORT && s.unitClass != UC_MISSILE) row += BattleSeatRace(w->owner);
    if (s.unitClass == UC_MISSILE) continue;  // by the side it comes from
    EXPECT_EQ(w->pAnim->type, row) << "type " << w->type;
  }
  EXPECT_GT(mines, 0);
  EXPECT_EQ(view.Count("SetWarriorMotion"), warriors - mines);
  // The sea's AAV takes the row of its kind at sea.
  ShowBattle(sea);
  WARRIOR* aav = WarriorOfType(sea, AAV);
  ASSERT_NE(WarriorSprite(aav), nullptr);
  EXPECT_EQ(aav->pAnim->type, unitStats[AAV].cmbtCritter + BattleSeatRace(aav->owner) + 7);
}

std::vector<std::string> debugTexts;
void KeepDebugText(const char* text) { debugTexts.emplace_back(text); }

// Rows by kind: a missile by the side it comes from, a berserk or juggernaut trooper by its own
// rows (unit type + 402, + 406) instead of its race's.
TEST_F(CombatCallbacksTest, BirthsPickTheRowOfTheWarriorsKind) {
  ShowBattle(storm);
  WARRIOR* missile = WarriorOfType(storm, MISSILEUNIT1);
  WARRIOR* gi = WarriorOfType(storm, INFANTRY3);
  ASSERT_NE(missile, nullptr);
  ASSERT_NE(gi, nullptr);
  const int missileRow = unitStats[MISSILEUNIT1].cmbtCritter;
  debugTexts.clear();
  const DebugReceiver previous = SetDebugReceiver(&KeepDebugText);
  struct Side {
    uint8_t from;
    int offset;
  };
  for (const Side& side : {Side{1, 3}, Side{2, 1}, Side{4, 2}, Side{8, 0}, Side{6, 0}}) {
    SCOPED_TRACE(testing::Message() << "from " << int{side.from});
    missile->dirOrig = side.from;
    InitAnimArray();
    BirthCombatSprites();
    ASSERT_NE(WarriorSprite(missile), nullptr);
    EXPECT_EQ(missile->pAnim->type, missileRow + side.offset);
  }
  SetDebugReceiver(previous);
  EXPECT_EQ(debugTexts, std::vector<std::string>{"BirthCombatSprites: Missile from ?"});
  // Berserk (orders 1, ability 33) and juggernaut (orders 2, ability 34) troopers of seat 1.
  const int race = BattleSeatRace(gi->owner);
  ASSERT_GE(race, 0);
  ability[33][race] = 1;
  ability[34][race] = 1;
  for (int orders : {1, 2}) {
    SCOPED_TRACE(orders);
    gi->orders = static_cast<uint8_t>(orders);
    InitAnimArray();
    BirthCombatSprites();
    ASSERT_NE(WarriorSprite(gi), nullptr);
    EXPECT_EQ(gi->pAnim->type, INFANTRY3 + (orders == 1 ? 402 : 406));
  }
}

// A sprite pointer left from an earlier replay (or from a dead sprite whose node another took)
// is never used: the births clear them, and so does the replay's end.
TEST_F(CombatCallbacksTest, StaleSpritePointersAreNeverFollowed) {
  ShowBattle(storm);
  WARRIOR* gi = WarriorOfType(storm, INFANTRY1);
  ASSERT_NE(WarriorSprite(gi), nullptr);
  tagAnim* old = gi->pAnim;
  KillCritter(old);
  // An explosion takes the dead sprite's node.
  CreateBoom(3, 3, 0);
  tagAnim* boom = SpritesOfType(182).at(0);
  ASSERT_EQ(boom, old);
  const int priority = boom->priority;
  const int32_t x = boom->worldX;
  SetWarriorMotion(gi, 1);
  DestroyAnim(gi, 0);
  EXPECT_TRUE(IsAnimLive(boom));
  EXPECT_EQ(boom->priority, priority);
  EXPECT_EQ(boom->worldX, x);
  // A mine given a pointer by hand (a record from an earlier view) is cleared by the births.
  WARRIOR* mine = nullptr;
  for (WARRIOR* w = storm->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (IsMine(w)) mine = w;
  }
  ASSERT_NE(mine, nullptr);
  mine->pAnim = boom;
  BirthCombatSprites();
  EXPECT_EQ(mine->pAnim, nullptr);
  EndReplayBattle();
  for (WARRIOR* w = storm->pHeadWarrior; w != nullptr; w = w->pNext) EXPECT_EQ(w->pAnim, nullptr);
}

// --- shots and hits ------------------------------------------------------------------------------

TEST_F(CombatCallbacksTest, ShotsFlashAMuzzleOrFireTheUnitsOwnSprite) {
  SoundLog heard;
  ShowBattle(storm);
  // A disruptor cannon (type 7): flash 417 over it, three shots.
  WARRIOR* cannon = WarriorOfType(storm, ARTILLERY3);
  ASSERT_NE(WarriorSprite(cannon), nullptr);
  cannon->pAnim->vars[2] = 3;
  CreateShot(cannon);
  const std::vector<tagAnim*> flashes = SpritesOfType(417);
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(flashes[0]->vars[1], 2);
  EXPECT_EQ(flashes[0]->vars[2], 3);
  EXPECT_NE(flashes[0]->flags & kAnimAttached, 0);
  EXPECT_EQ(flashes[0]->vars[3], AnimIndex(cannon->pAnim));
  EXPECT_EQ(flashes[0]->priority, cannon->pAnim->priority + 1);
  EXPECT_EQ(cannon->pAnim->vars[0], 0);  // the cannon itself keeps still
  ASSERT_EQ(heard.played.size(), 1u);
  EXPECT_EQ(heard.played[0].id, unitStats[ARTILLERY3].shootSoundID);
  EXPECT_EQ(heard.played[0].pan, GetStereo(cannon->pAnim->worldX >> 8));
  // A SAM trooper (type 2) fires its own sprite twice, turned towards its target.
  WARRIOR* sam = WarriorOfType(storm, INFANTRY2);
  WARRIOR* foe = WarriorOfType(storm, INFANTRY3);
  ASSERT_NE(WarriorSprite(sam), nullptr);
  sam->pTarget = foe;
  foe->xPos = sam->xPos + 4;
  foe->yPos = sam->yPos;
  CreateShot(sam);
  EXPECT_EQ(sam->pAnim->vars[0], 1);
  EXPECT_EQ(sam->pAnim->vars[1], 1);
  EXPECT_EQ(sam->pAnim->vars[2], 2);  // towards larger x
  // Destroyed, it fires no more; a dead warrior not at all.
  StartManeuver(sam->pAnim, 2, 1);
  CreateShot(sam);
  EXPECT_EQ(sam->pAnim->vars[0], 2);
  cannon->isAlive = 0;
  const size_t sounds = heard.played.size();
  CreateShot(cannon);
  EXPECT_EQ(heard.played.size(), sounds);
}

TEST_F(CombatCallbacksTest, HitsSitOnLivingTargetsAndSoundByWhoIsHit) {
  SoundLog heard;
  ShowBattle(storm);
  WARRIOR* trooper = WarriorOfType(storm, INFANTRY3);
  WARRIOR* cannon = WarriorOfType(storm, ARTILLERY1);
  WARRIOR* general = WarriorOfType(storm, GENERAL);
  CreateHit(cannon, trooper, 188);  // a vehicle hit by a trooper
  CreateHit(cannon, cannon, 188);   // ... by a vehicle
  ASSERT_EQ(heard.played.size(), 2u);
  EXPECT_EQ(heard.played[0].id, 127u);
  EXPECT_EQ(heard.played[1].id, 128u);
  const std::vector<tagAnim*> sparks = SpritesOfType(188);
  ASSERT_EQ(sparks.size(), 2u);
  for (const tagAnim* s : sparks) {
    EXPECT_EQ(s->vars[3], AnimIndex(cannon->pAnim));
    EXPECT_EQ(s->priority, cannon->pAnim->priority + 2);
  }
  // Troopers cry out: 94 to 102, now and then 85 to 87.
  std::set<uint32_t> cries;
  for (int i = 0; i < 400; ++i) {
    CreateHit(general, cannon, 188);
    cries.insert(heard.played.back().id);
    KillCritter(SpritesOfType(188).back());
  }
  for (uint32_t c : cries) EXPECT_TRUE((c >= 94 && c <= 102) || (c >= 85 && c <= 87)) << c;
  EXPECT_EQ(*cries.rbegin(), 102u);
  EXPECT_TRUE(cries.count(94) != 0);
  // A dead target's hit lies free above the ground; the mind hits have their own sounds.
  trooper->isAlive = 0;
  CreateMindBlastHit(trooper, general);
  EXPECT_EQ(heard.played.back().id, 111u);
  ASSERT_EQ(SpritesOfType(412).size(), 1u);
  EXPECT_EQ(SpritesOfType(412)[0]->priority, kFreeHitPriority);
  EXPECT_EQ(SpritesOfType(412)[0]->flags & kAnimAttached, 0);
  CreateMindControlHit(cannon, general);
  EXPECT_EQ(heard.played.back().id, 113u);
  // The casts flash over the caster.
  CreateMindBlastShot(general);
  EXPECT_EQ(heard.played.back().id, 112u);
  CreateMindControlShot(general);
  EXPECT_EQ(heard.played.back().id, 114u);
  for (int cast : {411, 413}) {
    ASSERT_EQ(SpritesOfType(cast).size(), 1u) << cast;
    EXPECT_EQ(SpritesOfType(cast)[0]->vars[3], AnimIndex(general->pAnim));
    EXPECT_EQ(SpritesOfType(cast)[0]->priority, general->pAnim->priority + 1);
  }
  // Null warriors and buildings are reported and ignored.
  const size_t before = heard.played.size();
  CreateHit(nullptr, general, 188);
  CreateBldgHit(nullptr, INFANTRY1);
  DestroyAnim(nullptr, 0);
  PauseWarrior(3, nullptr);
  EXPECT_EQ(heard.played.size(), before);
  // A building hit: 66 from a trooper, 67 from anything else, free at 30001.
  BLDG* b = storm->pHeadBldg;
  ASSERT_NE(b, nullptr);
  CreateBldgHit(b, INFANTRY3);
  EXPECT_EQ(heard.played.back().id, 66u);
  CreateBldgHit(b, ARTILLERY1);
  EXPECT_EQ(heard.played.back().id, 67u);
  EXPECT_EQ(SpritesOfType(188).back()->priority, kFreeHitPriority);
}

// --- explosions and destruction -------------------------------------------------------------------

TEST_F(CombatCallbacksTest, BoomsAndMineBlastsStartAfterADelayFromTheTable) {
  SoundLog heard;
  CombatViewRecorder view;
  ShowBattle(storm);
  std::set<int> delays, variants;
  for (int i = 0; i < 300; ++i) {
    CreateBoom(5, 6, i % 3);
    const std::vector<tagAnim*> booms = SpritesOfType(182 + i % 3);
    ASSERT_EQ(booms.size(), 1u);
    tagAnim* a = booms[0];
    delays.insert(a->vars[1]);
    variants.insert(a->vars[0]);
    ASSERT_EQ(a->priority, kFreeExplosionPriority);
    ASSERT_EQ(heard.played.back().id, 59u);
    ASSERT_EQ(heard.played.back().pan, GetStereo(a->worldX >> 8));
    KillCritter(a);
  }
  EXPECT_EQ(delays, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 8, 10}));
  EXPECT_EQ(variants, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(view.Count("CreateBoom"), 300);
  // Mine blasts: by the mine's kind, variant 0.
  for (WARRIOR* w = storm->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (!IsMine(w)) continue;
    CreateMineBlast(w);
    const std::vector<tagAnim*> blasts = SpritesOfType(w->type == SEA_MINE ? 190 : 189);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->vars[0], 0);
    EXPECT_EQ(blasts[0]->priority, kFreeExplosionPriority);
    EXPECT_EQ(heard.played.back().id, 59u);
    break;
  }
}

TEST_F(CombatCallbacksTest, DestructionShowsTheExplosionOfTheUnitsClass) {
  struct Row {
    int type;
    bool atSea;
    int boom;
    bool debris;
    uint32_t lo, hi;
  };
  const Row rows[] = {
      {ARTILLERY3, false, 183, true, 126, 126}, {AAV, false, 183, true, 126, 126},
      {PLANE1, false, 185, false, 126, 126},    {DESTROYER, true, 185, false, 126, 126},
      {SHIP_BATTLESHIP, true, 185, false, 126, 126}, {MISSILEUNIT1, false, 186, false, 117, 117},
      {FORTUNIT1, false, 184, false, 59, 65},   {INFANTRY1, false, 182, true, 71, 83},
      {GENERAL, false, 182, true, 71, 83},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "unit type " << r.type);
    SoundLog heard;
    ShowBattle(r.atSea ? sea : storm);
    WARRIOR* w = WarriorOfType(activeBattle, r.type);
    ASSERT_NE(WarriorSprite(w), nullptr);
    tagAnim* a = w->pAnim;
    const int before = a->priority;
    DestroyAnim(w, 0);
    const std::vector<tagAnim*> booms = SpritesOfType(r.boom);
    ASSERT_EQ(booms.size(), 1u);
    EXPECT_EQ(booms[0]->priority, before + 2);
    EXPECT_GE(booms[0]->vars[0], 0);
    EXPECT_LE(booms[0]->vars[0], 2);
    const std::vector<tagAnim*> debris = SpritesOfType(187);
    ASSERT_EQ(debris.size(), r.debris ? 1u : 0u);
    if (r.debris) {
      EXPECT_EQ(debris[0]->vars[1], 5);
      EXPECT_EQ(debris[0]->priority, before + 1);
    }
    ASSERT_EQ(heard.played.size(), 1u);
    EXPECT_GE(heard.played[0].id, r.lo);
    EXPECT_LE(heard.played[0].id, r.hi);
    // The wreck lies on its tile's ground layer (a fort keeps its place), going nowhere.
    EXPECT_EQ(a->vars[0], r.type == AAV && r.atSea ? 3 : 2);
    EXPECT_EQ(a->xSpeed, 0);
    EXPECT_EQ(a->priority, r.type == FORTUNIT1 ? before : before / 100 * 100 + 51);
  }
}

TEST_F(CombatCallbacksTest, AnAavSinksAtSeaAndBurnsOnLandAndAMindBlastIsSilent) {
  for (BATTLE* b : {sea, storm}) {
    ShowBattle(b);
    WARRIOR* aav = WarriorOfType(b, AAV);
    ASSERT_NE(WarriorSprite(aav), nullptr);
    DestroyAnim(aav, 0);
    EXPECT_EQ(aav->pAnim->vars[0], b == sea ? 3 : 2);
  }
  SoundLog heard;
  ShowBattle(storm);
  WARRIOR* gi = WarriorOfType(storm, INFANTRY1);
  DestroyAnim(gi, 1);
  EXPECT_TRUE(SpritesOfType(182).empty());
  EXPECT_EQ(SpritesOfType(187).size(), 1u);
  EXPECT_TRUE(heard.played.empty());
  EXPECT_EQ(gi->pAnim->vars[0], 2);
}

TEST_F(CombatCallbacksTest, MovesSnapToTheCellAndStepAFacingsCellPerRoundsOfTicks) {
  ShowBattle(storm);
  WARRIOR* gi = WarriorOfType(storm, INFANTRY1);
  tagAnim* a = WarriorSprite(gi);
  ASSERT_NE(a, nullptr);
  gi->xPos = 4;
  gi->yPos = 5;
  gi->dir = DIR_SOUTH_EAST;  // facing 3
  SetWarriorMotion(gi, 2);
  EXPECT_EQ(a->vars[2], 3);
  EXPECT_EQ(a->vars[0], 0);
  EXPECT_EQ(a->xSpeed, 0);
  EXPECT_EQ(a->ySpeed, 4096 / (2 * kCombatPlaybackSpeed));
  EXPECT_EQ(a->priority, 485);
  tagAnim probe{};
  SnapAnimToPos(&probe, 4, 5);
  EXPECT_EQ(a->worldX, probe.worldX);
  EXPECT_EQ(a->worldY, probe.worldY);
  // Standing, or with no direction, it keeps still one priority below its cell.
  gi->dir = 5;
  SetWarriorMotion(gi, 2);
  EXPECT_EQ(a->xSpeed, 0);
  EXPECT_EQ(a->ySpeed, 0);
  EXPECT_EQ(a->vars[2], 0);
  EXPECT_EQ(a->priority, 484);
  // A fort stands on its cell's middle, above its building.
  WARRIOR* fort = nullptr;
  for (WARRIOR* w = storm->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (IsFort(w)) fort = w;
  }
  ASSERT_NE(WarriorSprite(fort), nullptr);
  SnapAnimToPos(&probe, fort->xPos + 1, fort->yPos + 1);
  EXPECT_EQ(fort->pAnim->worldX, probe.worldX);
  EXPECT_EQ(fort->pAnim->priority, CombatCellPriority(fort->xPos, fort->yPos, true, false));
  EXPECT_EQ(fort->pAnim->priority % 100, 75);
  // PauseWarrior holds a sprite for frames times the playback speed.
  PauseWarrior(3, a);
  EXPECT_EQ(a->delay, 6);
  EXPECT_EQ(a->moveDelay, 6);
}

TEST_F(CombatCallbacksTest, YellsLoopForJuggernautsAndBerserkersCryAtTheStart) {
  SoundLog heard;
  ShowBattle(storm);
  WARRIOR* gi = WarriorOfType(storm, INFANTRY3);
  CreateJuggernautYell(gi);
  ASSERT_EQ(heard.loops.size(), 1u);
  EXPECT_GE(heard.loops[0], 107u);
  EXPECT_LE(heard.loops[0], 109u);
  // A juggernaut's blow on a building: a spark over it, its yell stopped, sound 67.
  std::vector<void*> stopped;
  soundCallHooks.stopLoopCombat = [&stopped](void* key) { stopped.push_back(key); };
  CreateJuggernautHit(gi);
  ASSERT_EQ(SpritesOfType(188).size(), 1u);
  EXPECT_EQ(SpritesOfType(188)[0]->priority, gi->pAnim->priority + 1);
  EXPECT_EQ(stopped, std::vector<void*>{gi});
  EXPECT_EQ(heard.played.back().id, 67u);
  heard.played.clear();
  StopAllYelling();
  EXPECT_EQ(heard.stopAll, 1);
  // Without berserkers nobody cries.
  StartBerserkYells(storm);
  EXPECT_TRUE(heard.played.empty());
}

// --- finders -------------------------------------------------------------------------------------

class CombatFindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBattlePools();
    std::fill(std::begin(g_battleKept), std::end(g_battleKept), uint8_t{0});
    localHumanPlayer = 2;
    debugVar2 = 0;
  }
  // The reveal-all switch is the process's, not the game's: a reset leaves it as it is.
  void TearDown() override {
    debugVar2 = 0;
    ResetCombat();
    ResetGameState();
  }
  static void Keep(int i, int def, int inv, uint8_t participants) {
    g_aBattles[i].pTerr = &territory[1];
    g_aBattles[i].idDef = static_cast<int16_t>(def);
    g_aBattles[i].idInv = static_cast<int16_t>(inv);
    g_aBattles[i].participants = participants;
    g_battleKept[i] = 1;
  }
};

TEST_F(CombatFindersTest, BattlesOfTheLocalSeatAreFoundByBothFindersEvenAsAnAlly) {
  Keep(3, 0, 1, 0x03);         // others' battle
  Keep(5, 0, 1, 0x07);         // seat 2 only an ally in it
  Keep(9, 2, 1, 0x06);         // seat 2 defends
  Keep(12, 4, 2, 0x14);        // seat 2 invades
  Keep(20, 0, 1, 0x03);
  EXPECT_EQ(FindNextBattle(-1), 5);
  EXPECT_EQ(FindNextBattle(5), 9);
  EXPECT_EQ(FindNextBattle(9), 12);
  EXPECT_EQ(FindNextBattle(12), -1);
  EXPECT_EQ(FindPreviousBattle(9), 5);
  EXPECT_EQ(FindPreviousBattle(5), -1);
  EXPECT_EQ(FindPreviousBattle(MAX_BATTLES), 12);
  // Reveal-all shows every kept battle, and never a record that was not kept.
  debugVar2 = 1;
  EXPECT_EQ(FindNextBattle(-1), 3);
  EXPECT_EQ(FindPreviousBattle(MAX_BATTLES), 20);
  EXPECT_EQ(FindNextBattle(20), -1);
}

// After the 32nd battle of a phase the next-record counter is back at 0, yet every kept record
// is still found.
TEST_F(CombatFindersTest, TheFindersWalkTheKeptRecordsWhenTheCounterHasWrapped) {
  for (int i = 0; i < MAX_BATTLES; ++i) Keep(i, 2, 1, 0x06);
  numBattles = 0;
  EXPECT_EQ(FindNextBattle(-1), 0);
  EXPECT_EQ(FindNextBattle(30), 31);
  EXPECT_EQ(FindPreviousBattle(31), 30);
  g_battleKept[31] = 0;
  EXPECT_EQ(FindNextBattle(30), -1);
}

// --- the screen and the replay --------------------------------------------------------------------

// The orderly end of a failed fatal check, in these tests: the test fails there and then.
[[noreturn]] void ThrowOnFatalCheck() { throw std::runtime_error("a fatal check failed (DEBUG.TXT says where)"); }

class CombatViewScreenTest : public screen_fixture::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    previousShutdown_ = SetAssertShutdown(&ThrowOnFatalCheck);
  }
  void TearDown() override {
    SetAssertShutdown(previousShutdown_);
    CloseViewCombat();
    CloseMainInterface();
    InitAnimArray();
    windowHooks = WindowHooks{};
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
    ResetCombat();
    ResetGameState();
  }

  // The display with the play surface, the battle world fought, the world map current.
  void Open(int depth) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport), 1);
    BuildStorm();
    localHumanPlayer = 0;
    curDialog = DLG_WORLD;
    activeTerritory = 1;
    screenLayout = 0;
    hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 22, 24, 600, 400};
    // A box (a failed check's among them) would wait for a click that never comes: it fails the
    // test and is answered at once; a failed check then ends the test, not the program.
    gameHooks.userMessage = [](const char* title, const char* text, int, int) {
      ADD_FAILURE() << "a box opened: " << title << ": " << text;
      return 1;
    };
    // The real opening, noted.
    windowHooks.initCombatView = [this](int x, int y, int t, int battle) {
      ++openings;
      openedOn = t;
      InitCombatView(x, y, &territory[t], &g_aBattles[battle]);
    };
  }

  // A click on an item of the bar: over it, pressed, released, with polls between.
  void ClickItem(int id) {
    ASSERT_TRUE(IsViewCombatOpen()) << "item " << id;
    input->Wait(1000);  // no double click with the click before
    SMenuItem* item = FindSMenuItemID(gpViewCombat, id);
    ASSERT_NE(item, nullptr) << id;
    RECT r{};
    GetSMenuItemGlobalRect(item, &r);
    input->MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    CheckViewCombat();
    input->Press();
    CheckViewCombat();
    input->Release();
    for (int i = 0; i < 3 && IsViewCombatOpen(); ++i) CheckViewCombat();
  }

  int openings = 0;
  int openedOn = 0;
  AssertShutdown previousShutdown_ = nullptr;
};

// The replay with the view open, tick by tick, gives the fight's digests round for round; the
// game's generators end where a replay without a view leaves them.
TEST_F(CombatViewScreenTest, EveryReplayInTheViewFollowsItsFightRoundForRound) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  FightLog fights;
  CombatResolutionPhase();
  SoundLog heard;
  int replayed = 0;
  for (int i = FindNextBattle(-1); i >= 0; i = FindNextBattle(i)) {
    SCOPED_TRACE(i);
    // Without the view.
    std::vector<BattleRoundDigest> plain;
    g_battleRoundHook = [&](const BattleRoundDigest& d) { plain.push_back(d); };
    ReplayBattle(&g_aBattles[i]);
    const uint32_t syncLo = MyRandLow(), syncHi = MyRandHigh();
    const int32_t battleSeed = g_combatSeed;
    // With it.
    std::vector<BattleRoundDigest> shown;
    g_battleRoundHook = [&](const BattleRoundDigest& d) { shown.push_back(d); };
    if (!IsViewCombatOpen()) {
      ASSERT_EQ(InitViewCombat(&g_aBattles[i]), 1);
    }
    StartReplayBattle(&g_aBattles[i]);
    ASSERT_EQ(curDialog, DLG_COMBAT);
    EXPECT_EQ(activeTerritory, g_aBattles[i].pTerr->tNum);
    EXPECT_GT(LiveSprites(), 0);
    int ticks = 0;
    while (IsBattleDone() == 0 && ticks < 4 * LAST_BATTLE_ROUND) {
      UpdateCombatAnimations();
      ++ticks;
    }
    g_battleRoundHook = nullptr;
    EXPECT_EQ(shown, fights.byRecord[i]);
    EXPECT_EQ(shown, plain);
    EXPECT_EQ(static_cast<size_t>(ticks), kCombatPlaybackSpeed * shown.size());
    EXPECT_EQ(MyRandLow(), syncLo);
    EXPECT_EQ(MyRandHigh(), syncHi);
    EXPECT_EQ(g_combatSeed, battleSeed);
    ++replayed;
  }
  EXPECT_GE(replayed, 2);
  EXPECT_FALSE(heard.played.empty());
  CloseViewCombat();
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_EQ(activeTerritory, 1);
  EXPECT_EQ(screenLayout, 0);
}

TEST_F(CombatViewScreenTest, PauseHoldsRoundsAndSpritesAndSkipReachesTheEnd) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  CombatResolutionPhase();
  BATTLE* b = BattleIn(kSettlement);
  ASSERT_EQ(InitViewCombat(b), 1);
  StartReplayBattle(b);
  for (int i = 0; i < 7; ++i) UpdateCombatAnimations();
  const uint32_t round = g_currRound;
  std::vector<std::pair<int16_t, int32_t>> sprites;
  for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) sprites.emplace_back(a->delay, a->worldY);
  PauseReplayBattle();
  for (int i = 0; i < 10; ++i) BackWndTimer();
  EXPECT_EQ(g_currRound, round);
  std::vector<std::pair<int16_t, int32_t>> held;
  for (tagAnim* a = liveHead; a != nullptr; a = a->nextNode) held.emplace_back(a->delay, a->worldY);
  EXPECT_EQ(held, sprites);
  // Resumed, the same round goes on: the next tick completes the round half begun.
  PauseReplayBattle();
  BackWndTimer();
  EXPECT_EQ(g_currRound, round + 1);
  // Skip to the end: the battle is over, the yells stopped, one frame shown.
  SoundLog heard;
  SkipToEndOfBattle();
  EXPECT_EQ(IsBattleDone(), 1);
  EXPECT_EQ(heard.stopAll, 1);
  const uint32_t last = g_currRound;
  UpdateCombatAnimations();
  EXPECT_EQ(g_currRound, last);
}

// Repeating a battle shows the same shots and losses; only explosion variants and sounds may
// differ.
TEST_F(CombatViewScreenTest, RepeatingABattleReplaysTheSameShotsAndLosses) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  CombatResolutionPhase();
  BATTLE* b = BattleIn(kSettlement);
  std::vector<std::string> runs[2];
  for (auto& run : runs) {
    combatViewHooks.createShot = [&run](WARRIOR* w) { run.push_back("shot " + std::to_string(w - g_aFreeList)); };
    combatViewHooks.destroyAnim = [&run](WARRIOR* w, int) { run.push_back("lost " + std::to_string(w - g_aFreeList)); };
    if (&run == &runs[0]) {
      ASSERT_EQ(InitViewCombat(b), 1);
      StartReplayBattle(b);
    } else {
      RepeatThisBattle();
    }
    SkipToEndOfBattle();
  }
  EXPECT_GT(std::count_if(runs[0].begin(), runs[0].end(), [](const std::string& s) { return s[0] == 'l'; }), 0);
  EXPECT_EQ(runs[0], runs[1]);
}

// The bar's six items, clicked: previous and next move between the local seat's battles (and do
// nothing at the ends), pause holds, repeat restarts, skip ends, close gives everything back.
TEST_F(CombatViewScreenTest, TheBarsItemsDoWhatTheySay) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  CombatResolutionPhase();
  const int first = FindNextBattle(-1);
  const int second = FindNextBattle(first);
  ASSERT_GE(second, 0);
  SoundLog heard;
  ASSERT_EQ(InitViewCombat(&g_aBattles[first]), 1);
  StartReplayBattle(&g_aBattles[first]);
  ASSERT_NE(gpViewCombat, nullptr);
  EXPECT_EQ(heard.music, std::vector<int>{3});
  ClickItem(kCombatPrevious);  // none before the first
  EXPECT_EQ(lastBattle, first);
  ClickItem(kCombatNext);
  EXPECT_EQ(lastBattle, second);
  EXPECT_EQ(activeBattle, &g_aBattles[second]);
  EXPECT_EQ(openedOn, g_aBattles[second].pTerr->tNum);
  ClickItem(kCombatPrevious);
  EXPECT_EQ(lastBattle, first);
  ClickItem(kCombatPause);
  EXPECT_EQ(combatPaused, 1);
  ClickItem(kCombatPause);
  EXPECT_EQ(combatPaused, 0);
  UpdateCombatAnimations();
  UpdateCombatAnimations();
  EXPECT_EQ(g_currRound, 1u);
  ClickItem(kCombatRepeat);
  EXPECT_EQ(g_currRound, 0u);
  EXPECT_EQ(lastBattle, first);
  ClickItem(kCombatSkipToEnd);
  EXPECT_EQ(IsBattleDone(), 1);
  ClickItem(kCombatClose);
  EXPECT_FALSE(IsViewCombatOpen());
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_EQ(activeTerritory, 1);
  EXPECT_EQ(screenLayout, 0);
  EXPECT_EQ(activeBattle, nullptr);
  EXPECT_EQ(isCombatReplay, 0);
  EXPECT_EQ(heard.music.back(), 2);
}

// Opened from a screen that keeps the main panel disabled under it (the event log's reports),
// the view gives the panel back when it closes, and that screen becomes current again.
TEST_F(CombatViewScreenTest, ClosingGivesBackTheMainPanelUnderTheScreenItWasOpenedFrom) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  ASSERT_EQ(InitMainInterface(), 1);
  CombatResolutionPhase();
  DisableMainInterface(true);
  curDialog = DLG_EVENT_LOG;
  BATTLE* b = BattleIn(kSettlement);
  ASSERT_EQ(InitViewCombat(b), 1);
  StartReplayBattle(b);
  EXPECT_NE(gpMainInterface->info & SM_INFO_DISABLED, 0);
  CloseViewCombat();
  EXPECT_EQ(curDialog, DLG_EVENT_LOG);
  EXPECT_EQ(gpMainInterface->info & SM_INFO_DISABLED, 0);
}

TEST_F(CombatViewScreenTest, TheFrameArtSurroundsTheBattlefield) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  FillPort(77);
  ActivateOffport(gpPlayOffport);
  DrawViewCombatFrame();
  ActivateOffport(nullptr);
  // Each piece covers its place wholly and nothing of the field inside.
  for (const CombatFramePiece& p : kCombatFramePieces) {
    SCOPED_TRACE(testing::Message() << "piece at " << p.x << "," << p.y);
    int drawn = 0;
    for (int y = p.y; y < p.y + p.h; ++y) {
      for (int x = p.x; x < p.x + p.w; ++x) drawn += PortPixel(x, y) != 77 ? 1 : 0;
    }
    EXPECT_EQ(drawn, p.w * p.h);
  }
  for (int y = 24; y < 424; y += 7) {
    for (int x = 22; x < 622; x += 7) ASSERT_EQ(PortPixel(x, y), 77u) << x << "," << y;
  }
  // Bevelled: lit at the outer top-left, dark at the outer bottom-right and at the rim just
  // outside the field's top-left.
  EXPECT_EQ(PortPixel(0, 0), 226u);
  EXPECT_EQ(PortPixel(639, 479), 0u);
  EXPECT_EQ(PortPixel(21, 100), 0u);
  EXPECT_EQ(PortPixel(622, 100), 226u);
}

TEST_F(CombatViewScreenTest, WithoutTheBarsTemplateNothingOpens) {
  ASSERT_NO_FATAL_FAILURE(Start(8, false));
  curDialog = DLG_WORLD;
  EXPECT_EQ(InitViewCombat(&g_aBattles[0]), 0);
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_FALSE(IsViewCombatOpen());
}

}  // namespace combat_view_test
