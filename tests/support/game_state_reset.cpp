/*
 * Puts the program's global state back to its starting values in one ordered pass, so that a
 * test's result does not depend on the tests before it. Hooks are dropped first, then lists and
 * blocks are released while the records still name them, then the start values are restored and
 * the pools made ready, and single variables follow. StartStateImage keeps one snapshot of the
 * state to compare with.
 */
#include "support/game_state_reset.h"

#include <cstring>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/material_jobs.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "commands/global_ids.h"
#include "commands/network_services.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/allocation_registry.h"
#include "engine/game/campaign.h"
#include "engine/game/debug_aids.h"
#include "engine/game/game_setup.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/random_events.h"
#include "engine/game/session_loop.h"
#include "engine/game/turn_barriers.h"
#include "engine/game/victory.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/territory_names.h"
#include "gamelib/gfx/update_rectangles.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "presentation/combat_view_hooks.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "screens/message_box.h"
#include "support/state_image.h"

void ResetGameState() {
  // Hooks first, so that nothing below calls back into a finished test.
  gameHooks = GameHooks{};
  logisticsStepHook = nullptr;
  combatViewHooks = CombatViewHooks{};
  SetDebugReceiver(nullptr);
  // The update list's area, origin and pages as the library starts them.
  URSetMax(0, 0, 640, 480);
  URSetOrigin(0, 0);
  for (int page = 0; page < kURPageCount; ++page) URClear(page);
  plat::ClearMessageQueue();
  // A test that ran on virtual time would otherwise leave the next one with that clock.
  plat::UseVirtualClock(false);
  CloseMessage();

  // Pools and registry blocks before the records that name them. The planet picture's owner
  // frees it, so that its pointers clear with it.
  FreeWorldView();
  InitMemAlloc();
  ReleaseAllUnitLists();
  ReleaseAllTechQueues();
  RestoreStartValues();
  // Follows RestoreStartValues, so that the pool it makes ready is what the reset leaves, and is
  // not overwritten by the restore.
  InitBuildingArray();
  ClearShipmentLog();
  ClearSkirLog();
  InitArmyArray();
  InitNameTable();
  DoClearEventLog();
  ClearVictoryState();
  ClearCampaignMarks();

  // Both generators get a fixed seed and the identifier counter starts again, so that draws and
  // new identifiers repeat whatever ran before.
  MySrand(0);
  LocalSrand(0);
  curGlobalID = 0;

  // Computer players' tables.
  ClearComputerPlayerState();
  ResetCommandLayer();
  ResetExecutorHooks();
  // The sizes are right only while these are arrays: if one became a pointer, sizeof would cover
  // just the pointer.
  std::memset(jobQueue, 0, sizeof jobQueue);
  std::memset(continent, 0, sizeof continent);
  std::memset(inBook, 0, sizeof inBook);
  std::memset(lastProposal, 0, sizeof lastProposal);
  numContinents = 0;
  chosenAITeam = 0;
  // A pointer kept from an earlier test would name a unit that InitArmyArray has since cleared.
  movingArmy = nullptr;
  seatStatisticsCheck = SeatStatisticsCheck{};

  // Session, set-up and network state.
  map_ok = 0;
  showingBattles = 0;
  displayBattleMap = 0;
  activeTerritory = 0;
  chMSGameType = 0;
  optionWorldSize = WT_MEDIUM;
  RestoreProfileStartValues();
  playersSynched = 0;
  randSyncNeeded = 0;
  randSyncValue = 0;
  startTime = 0;
  multiGameNumber = 0;
  inDropOut = 0;
  newMasterReady = 0;
  newMasterFinished = 0;
  modelessDialog = 0;
  // Only the handle is forgotten here. A test that opened the window has to destroy it itself, as
  // EndGameOnNullBackend does.
  hMainWnd = 0;

  // What the views and screens keep.
  activeSettlement = nullptr;
  isCombatReplay = 0;
  fullScreenVideoMode = 0;
  updateAnims = 0;
  worldView = 0;
  ProductionFocus = 0;
  allowPatternFill = 0;
  dontProcessMessages = 0;
  balloonIsOn = 0;
  // Not zero like its neighbours, since 0, 0 is a real point on the screen.
  startP = ScreenPoint{-1, -1};
  scrollTop = 0;
  scrollLeft = 0;
  loopVideos = 0;
}

// The image is taken on the first call and kept for the life of the program, so that call must
// come before anything changes the state. Later calls return the same image, even after a test has
// altered the globals.
const StateImage& StartStateImage() {
  static const StateImage image = TakeStateImage();
  return image;
}
