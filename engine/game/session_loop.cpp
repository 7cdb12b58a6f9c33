/*
 * Drives the program from the title screen to the end of the session: RunSession repeats
 * PlayOneGame, which clears the last game, takes the options, builds or continues a game and then
 * calls PlayTurn until gameOver is set. A new game passes through InitGame, ResetTurn and
 * SetupGameVariables in that order before turn 1; a game with skipGameSetup set goes past them.
 * The steps share their state through globals, above all gameOver, which many calls can set and
 * which is therefore tested again between steps. PlayTurn keeps a strict order, with
 * synchronisation calls around the player's phase and after the resolution of the turn.
 */
#include "engine/game/session_loop.h"

#include <cstdio>
#include <cstring>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "commands/network_services.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/assertion.h"
#include "engine/game/debug_aids.h"
#include "engine/game/game_setup.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/late_arrivals.h"
#include "engine/game/message_pump.h"
#include "engine/game/pacts.h"
#include "engine/game/profile.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/game/random_events.h"
#include "engine/game/scenario_status.h"
#include "engine/game/sort_orders.h"
#include "engine/game/startup.h"
#include "engine/game/turn_barriers.h"
#include "engine/game/victory.h"
#include "engine/military/combat_phase.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/roads.h"
#include "engine/world/visibility.h"
#include "engine/world/world_generation.h"
#include "engine/world/world_initialisation.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"
#include "platform/state_reset.h"

// Zero makes InitGame generate another world; the generation steps set it once a map is usable.
int map_ok = 0;
int showingBattles = 0;
int displayBattleMap = 0;
// Number of the territory in focus; 0 means none, as real territories start at 1.
int activeTerritory = 0;

namespace {

constexpr int kSilence = -10000;
constexpr int kTitleMusic = 1;
constexpr int kGameMusic = 2;
constexpr int kDiscoveryLanding = 23;
constexpr int kFlyingMoves = 50;
// A home whose cost is this or more is not given to a computer player.
constexpr int kUnreachable = 1000;

// Launch-file kinds.
constexpr int kLaunchNewGame = 1;
constexpr int kLaunchSavedGame = 2;
// A bit added to the kind, not a kind of its own: a master starting a new game gives 17, one
// loading a saved game 18.
constexpr int kLaunchMaster = 16;


// Reads the match-making launch file into the start-up state of a game.
void ReadLaunchFile() {
  // Cleared before anything can fail, so each early return leaves 0, meaning no launch kind.
  chMSGameType = 0;
  static SAVE_HEADER header;
  static char gameName[128];
  static SAVE_GEN_DATA genData;
  static WORLD launchWorld;
  static char saveFile[128];
  static char masterAddress[64];
  WORLD_TYPES worldType = WT_SMALL;
  int isMaster = 0;
  const char* file = ".\\test.ini";
  if (!ParseProfileHeader(file, &header, gameName, sizeof gameName) ||
      !ParseProfileStartupFields(file, &isMaster, saveFile, sizeof saveFile, masterAddress,
                                 sizeof masterAddress)) {
    UserMessage("Error", "The match-making launch file could not be read.", 4, 0, 0);
    return;
  }
  int kind = 0;
  // A saved game needs no generation data or world from the launch file, so those parts are parsed
  // just for the other types.
  if (header.fileType == SAVE_GAME) {
    kind = kLaunchSavedGame;
  } else {
    if (!ParseProfileGenData(file, &genData) || !ParseProfileWorld(file, &launchWorld, &worldType)) {
      UserMessage("Error", "The match-making launch file could not be read.", 4, 0, 0);
      return;
    }
    if (header.fileType == NEW_GAME) {
      kind = kLaunchNewGame;
    } else if (header.fileType == KS2_MAP_FILE) {
      UserMessage("Error", "Map files are not implemented yet! Sorry.", 4, 0, 0);
      return;
    }
  }
  // A file type that was not recognised stays 0 even for the master, since the bit alone would
  // name no kind.
  if (kind != 0 && isMaster) kind |= kLaunchMaster;
  chMSGameType = kind;
}

bool IsRealLandTerritory(int t) {
  // The range test must come first, as it protects the index into the territory table below.
  if (t < 1 || t > LastTerritoryNumber()) return false;
  return IsRealTerritory(territory[t]) && territory[t].baseTerrain != TERRAIN_SEA;
}

// Scales a value by a skill level's factor, truncating toward zero.
int32_t ScaleBySkill(int32_t value, int skill) {
  // The factors for levels 0 to 4 are 1/2, 3/4, 1, 3/2 and 2. At level 0 a value of 75 gives 37,
  // at level 1 it gives 56. The product is taken in 64 bits so that it cannot overflow before the
  // division. The level is not checked here and must be 0 to 4.
  static const int num[5] = {1, 3, 1, 3, 2};
  static const int den[5] = {2, 4, 1, 2, 1};
  return static_cast<int32_t>(static_cast<int64_t>(value) * num[skill] / den[skill]);
}

void SnapshotFromBuilding(S_TILE& tile, const tagBuilding& b) {
  tile.origBldgType = b.type;
  tile.prevWhoBuilt = b.whoBuilt;
  // Keeps the low byte of the labour still needed; the tile's field is one byte wide.
  tile.origLaborToComplete = static_cast<int8_t>(b.laborToComplete & 0xFF);
  int32_t labour[5];
  // Copying bytes through a local array works whatever the alignment of the two fields.
  std::memcpy(labour, b.laborEachTask, sizeof labour);
  std::memcpy(tile.orgLaborEachTask, labour, sizeof labour);
}

// Records how each of the 36 tiles stands now, in the tile's own "orig" and "org" fields. A tile
// is copied, changed and written back whole at the end of its round.
void TakeTileSnapshots(tagTer& ter) {
  for (int i = 0; i < 36; ++i) {
    S_TILE tile = ter.settlement[i];
    const tagBuilding* anchored = ResolveBuilding(tile.building);
    // The top four bits of the ground type tell which part of a larger building covers the tile.
    // The cast keeps a negative value from bringing in sign bits: 0x4023 gives 4.
    const int part = (static_cast<uint16_t>(tile.groundType) >> 12) & 0xF;
    if (anchored != nullptr) {
      // A larger building keeps the snapshot its tiles already hold.
      if (BuildingSize(anchored->type) == 1) SnapshotFromBuilding(tile, *anchored);
    } else {
      const tagBuilding* covering = nullptr;
      // A covered tile holds no building itself, so the building is looked up at the tile that
      // anchors it, 5 or 24 places further on. Tile 7 with part 4 looks at tile 12. The bound
      // keeps the lookup inside the 36 tiles.
      if (part == 4 && (tile.groundType & 0x100) == 0 && i + 5 < 36) {
        covering = ResolveBuilding(ter.settlement[i + 5].building);
      } else if (part == 6 && i + 24 < 36) {
        covering = ResolveBuilding(ter.settlement[i + 24].building);
      }
      if (covering != nullptr) {
        SnapshotFromBuilding(tile, *covering);
      } else {
        // Neither a building nor a covering one: type 0 and no labour record the tile as unbuilt.
        tile.origBldgType = 0;
        const int32_t zero[5] = {0, 0, 0, 0, 0};
        std::memcpy(tile.orgLaborEachTask, zero, sizeof zero);
      }
    }
    tile.orgRoads = tile.roads;
    tile.orgGroundType = tile.groundType;
    ter.settlement[i] = tile;
  }
}

// An unpeopled territory held only by spies is lost: its defenders become invaders there.
void DropUndefendedOwner(int t) {
  tagTer& ter = territory[t];
  // People alone hold a territory, and so does one defender that is not spying. With no defenders
  // at all the loop finds nobody to object and the territory is lost too.
  if (ter.population != 0) return;
  for (tagArmy* a = ResolveArmy(ter.defenders); a != nullptr; a = ResolveArmy(a->nextArmy)) {
    if (!UnitSpying(a)) return;
  }
  // Each move takes the head of the list; the bound guards against a list that does not shrink.
  for (int n = 0; n < ARMY_POOL_SIZE; ++n) {
    tagArmy* a = ResolveArmy(ter.defenders);
    if (a == nullptr) break;
    ReLinkArmy(a, &ter, DefendersOf(&ter), InvadersOf(&ter));
  }
  // Follows the move, so the remaining spies already stand with the invaders when the territory
  // becomes nobody's.
  SetNewTerritoryOwner(&ter, -1);
}

}  // namespace

// Phase 2 belongs to the settlement view, phase 1 to every other dialog.
void InitCurPhase() {
  InitPhase(curDialog == DLG_SETTLEMENT ? 2 : 1);
}

void SaveAllBuildingStates() {
  for (int t = 0; t <= LastTerritoryNumber(); ++t) {
    SaveBuildingState(&territory[t]);
  }
}

// Brings the globals back to the state before a game. With resetNetStuff 0 the network session,
// the local seat and the command layer are kept.
void ResetVariables(int resetNetStuff) {
  // Drawn here and used by InitGame to seed the generator for the new world.
  gameSeed = MyRand("GameSeed");
  InitVictory(1);
  if (resetNetStuff) {
    netType = 0;
    localHumanPlayer = 0;
    gameMaster = 0;
    netGameStarted = 0;
    numLoggedPlayers = 0;
    multiGameNumber = 0;
    playersSynched = 0;
    ResetCommandLayer();  // answers, waits and the peers of the last session
  }
  // A negotiation of the last game must not keep a seat of this one busy.
  for (auto& status : negStatus) status = NO_NEG;
  gameTurn = 0;
  gameOver = 0;
  skipGameSetup = 0;
  ClearMasterHandOver();
  showingBattles = 0;
  // The seats' research queues live in a node pool; give the nodes back before the seats
  // forget them.
  ReleaseAllTechQueues();
  // The landing of a new game assigns labour by the technologies known, before the new game's
  // technologies are set up: the last game's knowledge must not reach it.
  ClearTechKnowledge();
  // Goes over all records, not just those of the current map, and runs before ClearGameRecords so
  // that the queues are released while the records still refer to them.
  for (int t = 1; t < NUM_TERRITORY_RECORDS; ++t) DeleteTerritoryQueues(&territory[t]);
  ClearGameRecords();
  InitArmyArray();
  InitBuildingArray();
  // The shipments of the last game are not this game's to report.
  ClearShipmentLog();
  ClearSkirLog();
  ResetAllAIs();
  ResetCombat();
  // Has to follow ClearGameRecords. Seat 0 is also the local seat after a network reset.
  player[0].controller = CONTROLLER_LOCAL_HUMAN;
  ResetAIChats();
  NetInitDLLPtrs();
  NoteStep("ResetVariables");
}

// Founds a seat's colony: name, people, stocks, two buildings and a colonizer. The seat's credits
// must be set before the call, because they are scaled here.
void InitHomeTerritory(int seat, int t) {
  // A landing outside a real land territory would write into territory 0 or a sea; refuse it.
  if (seat < 0 || seat >= NUM_SEATS || !IsRealLandTerritory(t)) return;
  PLAYER& p = player[seat];
  tagTer& ter = territory[t];
  p.homeTerritory = static_cast<int16_t>(t);
  const int race = static_cast<uint8_t>(p.race);
  std::snprintf(ter.name, sizeof ter.name, "%s Landing",
                race < NUM_PLAYABLE_RACES ? raceNames[race] : "Unknown");
  ter.population = 400;
  ter.healing = 0;
  ter.orgPopulation = 400;
  ter.owner = static_cast<int8_t>(seat);
  PACKED_SET(ter.materials, FOOD, 100);
  PACKED_SET(ter.materials, ENERGY, 100);
  PACKED_SET(ter.materials, WOOD, 75);
  PACKED_SET(ter.materials, IRON, 150);
  ter.energySupply = 100;
  SyncCreateBuilding(&ter, GOVERNMENT);
  SyncCreateBuilding(&ter, HOUSING);
  SyncCreateUnit(&ter, seat, COLONIZER);
  if (p.controller > 0) {
    const int skill = chSkillLevel[seat];
    // ScaleBySkill has factors for levels 0 to 4 alone, so a level outside them is caught before
    // it is used as an index.
    if (skill < 0 || skill > 4) _Assert("engine/game/session_loop.cpp", __LINE__);
    // Scales the credits and then each stock of the colony. At level 3, 500 credits become 750; at
    // level 1, 150 iron becomes 112.
    PACKED_SET(p.materials, CREDITS, ScaleBySkill(PACKED_GET(p.materials, CREDITS), skill));
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      PACKED_SET(ter.materials, m, ScaleBySkill(PACKED_GET(ter.materials, m), skill));
    }
  }
}

// Builds the world and seats the players. The result is 0 on every path, so the caller has to look
// at gameOver to learn whether it worked.
int InitGame() {
  NoteStep("InitGame");
  ProductionFocus = 1;
  gameTurn = 0;
  human = &player[localHumanPlayer];
  // Seeding comes before the two world seeds are drawn, so they follow from gameSeed; drawing them
  // in another order would change the world a seed gives.
  MySrand(static_cast<uint32_t>(gameSeed));
  world.randSeed1 = MyRand("randSeed1");
  world.randSeed2 = MyRand("randSeed2");
  // World generation alone has no players: with numPlayers 0 the seat loops below do nothing.
  if (worldGen) {
    numPlayers = 0;
    for (auto& p : player) {
      p.race = static_cast<int8_t>(RACE_NONE);
      p.controller = CONTROLLER_EMPTY;
    }
  } else {
    fOriginalPlayers = 0;
  }
  // The seat count can come from a launch file or a saved game: keep it to the seats there are.
  const int seats = numPlayers < 0 ? 0 : (numPlayers > NUM_SEATS ? NUM_SEATS : numPlayers);
  int computersToPlace = 0;
  for (int p = 0; p < seats; ++p) {
    if (p == localHumanPlayer) {
      player[p].controller = CONTROLLER_LOCAL_HUMAN;
    } else if (player[p].controller == CONTROLLER_EMPTY) {
      // Counted before the next loop turns empty seats into unassigned ones; afterwards the empty
      // seats could no longer be told apart this way.
      ++computersToPlace;
    }
    fOriginalPlayers = static_cast<int8_t>(fOriginalPlayers | (1 << p));
  }
  for (int p = 0; p < seats; ++p) {
    PLAYER& s = player[p];
    s.pNum = static_cast<int8_t>(p);
    PACKED_SET(s.materials, CREDITS, 500);
    s.curTechProject = 0;
    s.taxRate = 2;
    s.headTech = TechNodeRef{0};
    const int32_t none[NUM_SEATS] = {};
    std::memcpy(s.alliance, none, sizeof none);
    std::memcpy(s.pubAlliance, none, sizeof none);
    for (int q = 0; q < NUM_SEATS; ++q) lastProposal[p][q] = 0;
    s.sendTo = 127;
    // Marks the seat as waiting for a player. The computer placement below looks for this state.
    if (s.controller == CONTROLLER_EMPTY) s.controller = CONTROLLER_UNASSIGNED;
    if (!worldGen) s.race = static_cast<int8_t>(RACE_NONE);
    chSkillLevel[p] = static_cast<int8_t>(computerSkill);
  }
  if (!worldGen) SelectRaces();

  map_ok = 0;
  // Repeats until a map is accepted or the game is called off. PlaceGoodies can reject a map that
  // already has its homes, and then the whole world is generated anew. In world generation the
  // first map is taken as it is.
  while (map_ok == 0 && gameOver == 0) {
    GenWorld();
    if (!worldGen && gameOver == 0) SelectHomeTerritories();
    if ((eventsOn || gameVictoryType == ALTAR_STRIFE) && !worldGen && map_ok) {
      map_ok = PlaceGoodies();
    }
    if (worldGen) map_ok = 1;
  }
  if (gameOver) return 0;

  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    CreateTerritoryQueues(&territory[t]);
  }
  if (!worldGen) {
    chosenAITeam = LocalRand() & 7;
    const int home = static_cast<uint16_t>(player[localHumanPlayer].homeTerritory);
    if (home >= 1 && home < NUM_TERRITORY_RECORDS) {
      // Works out from the local human's home how far the other territories are; the placement of
      // the computer seats below goes by these costs.
      FlagReachableTerritories(&territory[home], kFlyingMoves, FLYS, 1, 0);
    }
  }
  // Gives one unassigned seat per round to a computer, the one whose home costs least to reach.
  // With costs 12, 7 and 7 the first 7 wins, as the comparison is strict, and the second 7 follows
  // in the next round. Seat 0 is not considered.
  for (int i = 0; i < computersToPlace; ++i) {
    int best = -1;
    int bestCost = kUnreachable;
    for (int p = 1; p < seats; ++p) {
      if (!IsUnassignedSeat(player[p].controller)) continue;
      const int home = static_cast<uint16_t>(player[p].homeTerritory);
      if (home < 1 || home >= NUM_TERRITORY_RECORDS) continue;
      const int cost = PACKED_GET(territory[home].costToReach, 1);
      if (cost < bestCost) {
        bestCost = cost;
        best = p;
      }
    }
    // No seat with a reachable home is left; the remaining ones stay unassigned.
    if (best < 0) continue;
    player[best].controller = CONTROLLER_FIRST_COMPUTER;
    InitAIData(best);
  }
  // A seat nobody took up that has no home plays no part in the game: it is empty from here on,
  // so that no victory check reports a seat nobody played as crushed.
  for (int p = 0; p < seats; ++p) {
    if (!IsUnassignedSeat(player[p].controller)) continue;
    const int home = static_cast<uint16_t>(player[p].homeTerritory);
    if (home >= 1 && home <= LastTerritoryNumber()) continue;
    player[p].controller = CONTROLLER_EMPTY;
  }
  // The seats must be settled before this point. The call can end the game, hence the test right
  // after it.
  SyncBeginTurn(gameTurn);
  if (gameOver) return 0;
  for (int p = 0; p < seats; ++p) {
    if (player[p].controller == CONTROLLER_EMPTY) continue;
    const int home = static_cast<uint16_t>(player[p].homeTerritory);
    InitHomeTerritory(p, home);
    // InitHomeTerritory refuses a bad home by itself, but the discovery check takes the territory
    // directly and needs the same test.
    if (!worldGen && IsRealLandTerritory(home)) {
      CheckDiscovery(&territory[home], p, kDiscoveryLanding);
    }
  }
  if (worldGen) {
    activeTerritory = 0;
    // Without a home to show, the first real territory gets the focus.
    for (int t = 1; t <= LastTerritoryNumber(); ++t) {
      if ((territory[t].flags & TER_FLAG_NOT_REAL) == 0) {
        activeTerritory = t;
        break;
      }
    }
  } else {
    InitAIFeelings();
    activeTerritory = static_cast<uint16_t>(player[localHumanPlayer].homeTerritory);
  }
  if (activeTerritory >= 1 && activeTerritory < NUM_TERRITORY_RECORDS) {
    territory[activeTerritory].flags |= 1;
  }
  return 0;
}

// Opens the play windows and puts the view on the local human's home, or on a substitute when he
// has none.
void SetupGameVariables() {
  NoteStep("SetupGameVariables");
  DestroyIntroWnd();
  curDialog = DLG_WORLD;
  // Without the back buffer, the play window or the main panel only this game ends. Headless
  // runs have no main window, so neither a play window nor a panel to show (nor, often, the
  // library its template comes from).
  bool ready = AllocBackBuf() != 0;
  if (ready) {
    CreateWinGWindows();
    // InitMainInterface stands first so that it is called in headless runs too, where its result
    // does not matter.
    ready = (InitMainInterface() != 0 || hMainWnd == 0) && (hMainWnd == 0 || hWorldMap != 0);
  }
  if (!ready) {
    UserMessage("Out of Memory Error",
                "There is not enough memory to run the game.\n\nTry playing Kestrane 2 on a "
                "smaller map.",
                4, 0, 0);
    // The method still runs to its end; the caller's loop then finds the game over.
    gameOver = 1;
  }
  InitCurPhase();

  int active = 0;
  if (!worldGen || (localHumanPlayer >= 0 && localHumanPlayer < numPlayers)) {
    // Read as a signed number, so a home of -1 fails the test below and leads to the search for a
    // substitute.
    active = static_cast<int16_t>(player[localHumanPlayer].homeTerritory);
  }
  if (active > 0 && active < NUM_TERRITORY_RECORDS) {
    activeTerritory = active;
    const TILE* first = ListedTile(territory[active], 0);
    if (first != nullptr) CenterOnPos(first->x, first->y);
    territory[active].flags |= 3;
    activeSettlement = &territory[active];
    return;
  }
  activeTerritory = 0;
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    if (territory[t].numTiles == 0) continue;
    // The first territory with tiles is a fallback. The search goes on for one the local human
    // owns, and centres the view if it finds it: with tiles first at 3 and an owned territory at
    // 9, the focus ends on 9.
    if (activeTerritory == 0) activeTerritory = t;
    if (territory[t].owner == localHumanPlayer) {
      activeTerritory = t;
      const TILE* first = ListedTile(territory[t], 0);
      if (first != nullptr) CenterOnPos(first->x, first->y);
      break;
    }
  }
  if (activeTerritory != 0) {
    territory[activeTerritory].flags |= 1;
    activeSettlement = &territory[activeTerritory];
  }
}

// Closes one turn and prepares the next. With loadingGame set, units, ownership and time dilation
// are left as they were loaded; the snapshots, roads, sight and building tasks are still worked
// out.
void ResetTurn(int loadingGame) {
  NoteStep("ResetTurn");
  displayBattleMap = 1;
  showingBattles = 0;
  MarkPlaneRanges();
  const int last = LastTerritoryNumber();
  // Taken before the unit pass and the building clean-up below, so the snapshots show the tiles as
  // they stood on entry.
  for (int t = 1; t <= last; ++t) TakeTileSnapshots(territory[t]);
  for (int t = 1; t <= last; ++t) {
    tagTer& ter = territory[t];
    int happy = 0;
    int sad = 0;
    GetHappySadPeople(&ter, &happy, &sad);
    ter.orgSad = static_cast<int8_t>(sad);
    // Clears the mark, so a crop plague has to set it again to count in a later turn.
    ter.flags &= ~TER_FLAG_CROP_PLAGUE;
    ter.orgPopulation = ter.population;
  }
  if (!loadingGame) {
    // The pass moves, hands over and deletes units, never a building.
    const TrainingCentersKept centers;
    for (int t = 1; t <= last; ++t) {
      ResetUnits(&territory[t]);
      // Sits between the two unit steps: owners are settled for a territory before its stacks are
      // checked.
      DropUndefendedOwner(t);
      FixOverstacking(&territory[t]);
    }
  }
  // PlayTurn calls PenalizeShrineDemolisher before this method, as the list is gone afterwards.
  std::memset(DemolishedShrines, 0, sizeof DemolishedShrines);
  numDemolishedShrine = 0;
  // Sight is worked out after units have moved and territories have lost their owners.
  CalcWhoSeesWhat();
  FixWorldRoads();
  CleanUpBuildings();
  UpdateBuildingTasks();
  // gameTurn goes up after this call, so the set-up at turn 0 and the end of turn 1 are skipped
  // and the end of turn 2 is the first to run it.
  if (!loadingGame && gameTurn >= 2) TimeDilation();
  if (curDialog == DLG_SETTLEMENT && activeSettlement != nullptr &&
      TerAccessLevel(activeSettlement, localHumanPlayer) < 3) {
    ToggleSettlementView();
  }
}

// Plays one full turn: events and a first synchronisation, the player's phase, a second
// synchronisation, then the resolution. The resolution order matters, as each step works on what
// the one before it left.
void PlayTurn() {
  NoteStep("TurnStart");
  if (netType != 0 && CountHumanPlayers() <= 1) MakeSinglePlayerGame();
  // With skipGameSetup set, neither new events nor the shipment report come up.
  if (!skipGameSetup) {
    NoteStep("CreateRandomEvents");
    CreateRandomEvents();
  }
  NoteStep("SyncBeginTurn");
  SyncBeginTurn(gameTurn);
  if (!gameOver) {
    if (!skipGameSetup) LogShipments();
    SelectHumanTech();
    TestHumanSurrender();
  }
  if (!gameOver) {
    InitCurPhase();
    updateAnims = 1;
    SeaManipulationFlagTerritories(0);
    CalculatePlayersScores();
    NoteStep("EmpireControlPhase");
    EmpireControlPhase();
    // Taken once the player has finished giving orders and before the resolution starts to change
    // buildings.
    SaveAllBuildingStates();
    ClearChangedAttitude();

    if (!gameOver) {
      updateAnims = 0;
      DoClearEventLog();
      ClearModelessDialog();
      EndVideo();
      NoteStep("SyncBeginTurn");
      // Same turn number as the first call: this one stands between the player's phase and the
      // resolution.
      SyncBeginTurn(gameTurn);
      SortArrays();
      CheckForBackstabs();
      SeaManipulationEffects();
    }
    if (!gameOver) {
      NoteStep("LateArrival");
      LateArrival();
      NoteStep("ProcessUnitOrders1");
      ProcessUnitOrders(1);
      NoteStep("LogisticsPhase");
      LogisticsPhase();
      NoteStep("CombatResolutionPhase");
      CombatResolutionPhase();
      // Needs the list of demolished shrines, which ResetTurn below empties.
      PenalizeShrineDemolisher();
      CleanUpBuildings();
      NoteStep("ProcessUnitOrders2");
      ProcessUnitOrders(2);
      // Comes before the victory check, so territories that have just lost their last defender no
      // longer count for their old owner.
      ResetTurn(0);
      NoteStep("VictoryDeterminationPhase");
      VictoryDeterminationPhase();
    }
    // Runs even if the game ended during this turn, so the statistics include it.
    for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) UpdateGlobalStats(&player[p]);
    NoteStep("WaitSync");
    WaitSync("WndMain--Before SynchronizeGame");
    // The master's machine does not make this call; the other machines of a network game do,
    // between the two waits.
    if (netType != 0 && netGameStarted && localHumanPlayer != gameMaster) SynchronizeGame();
    WaitSync("WndMain--After SynchronizeGame");
  }
  ++gameTurn;
  NoteStep("TurnEnd");
}

// Plays one game from the title screen to the exit. Returns 0 when the options are cancelled,
// which ends RunSession's loop, and 1 after a game.
int PlayOneGame() {
  NoteStep("SessionStart");
  if (!soundOn) SoundFx_SetSFXVolume(kSilence);
  if (!musicOn) SoundFx_SetMusicVolume(kSilence);
  curDialog = DLG_NONE;
  CreateIntroWnd();
  TestMemory();
  InitHelp();
  PreloadSprites();
  SoundFx_StartMusic(kTitleMusic, 0);
  // Must precede the launch file and the options, which fill in what this clears.
  ResetVariables(1);
  if (chMSGameType != 0) ReadLaunchFile();
  curDialog = DLG_NONE;
  InitGameStartBG();
  DrawGameStartBG();
  NoteStep("GetGameOptions");
  if (!GetGameOptions()) return 0;

  // Kept in a local because the later steps depend on how the game was started, whatever happens
  // to the flag in between.
  const bool newGame = !skipGameSetup;
  if (!skipGameSetup && !gameOver) {
    if (curDialog == DLG_GAMESTART_BG) {
      CloseGameStartBG();
      InitRaceLandBG();
    }
    InitGame();
    CloseRaceLandBG();
    if (!gameOver) {
      // Runs while gameTurn is still 0, so the first snapshots exist before turn 1 begins.
      ResetTurn(0);
      SetupGameVariables();
      gameTurn = 1;
    }
  }
  if (!gameOver) {
    // Abilities are set up for continued games too; victory state, technologies and the event log
    // are started afresh just for new ones.
    InitAbilities();
    if (newGame) {
      InitVictory(0);
      InitTech();
    }
    CountCities();
    CalcMorale(0);
    CalcWhoSeesWhat();
    RedrawBackWnd();
    LoadSettlementSprites();
    ClearAIChat();
    if (newGame) DoClearEventLog();
    SoundFx_StartMusic(kGameMusic, 0);
    // The launch kind is used up, so the next game does not read the launch file again on its
    // account.
    chMSGameType = 0;
  }
  inGame = 1;
  while (!gameOver) PlayTurn();

  NoteStep("GameEnd");
  // Reached as well when the set-up itself set gameOver; the turn loop is then passed over.
  EndGame();
  CloseMainInterface();
  SaveProfile();
  GameExit(1);
  return 1;
}

// Another game starts until sessionDone is set or the options are cancelled.
void RunSession() {
  while (!sessionDone) {
    if (!PlayOneGame()) break;
  }
}

// Puts the four globals defined here back to their starting values.
KESTRANE_STATE_RESET(kResetState, [] {
  map_ok = 0;
  showingBattles = 0;
  displayBattleMap = 0;
  activeTerritory = 0;
});
