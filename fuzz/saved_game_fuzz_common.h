// Shared by the saved-game fuzz targets: a saved game of a small generated economy with something
// in every section, and the patch form of an input.
//
// The first byte of an input chooses its form. Even: the rest is the whole file. Odd: the rest is
// a list of patches applied to the generated saved game, so that mutations reach every section
// rather than dying in the header; each patch is a 32-bit little-endian offset (taken modulo the
// file's size plus one), a length byte and that many bytes. A length of 0 cuts the file at the
// offset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "ai/job_pool.h"
#include "ai/task_forces.h"
#include "engine/game/global_ids.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random_events.h"
#include "engine/military/units.h"
#include "engine/save/loading.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "fuzz_common.h"
#include "screens/event_log.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"

namespace saved_game_fuzz {

inline std::vector<uint8_t> baseFile;
inline WORLD baseWorld{};

inline bool WriteFileBytes(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// A small economy with something in every section: units, queued units, a research queue,
// jobs, an event, task forces (one member in transit, listed by two), a random event and scores.
inline void BuildBaseGame() {
  ResetGameState();
  BuildEconomyWorld();
  uint16_t id = static_cast<uint16_t>(curGlobalID);
  for (int t = 1; t <= 3; ++t) CreateUnit(&territory[t], t == 2 ? 1 : 0, 1 + t, static_cast<int16_t>(++id));
  curGlobalID = id;
  for (int t = 1; t <= 2; ++t) _QueueUnit(&territory[t], t - 1, 2);
  TechNodeRef head = player[localHumanPlayer].headTech;
  AddQueueTech(&head, 30);
  AddQueueTech(&head, 31);
  player[localHumanPlayer].headTech = head;
  tagJob* job = NewJob();
  Check(job != nullptr);
  job->jobType = CREATE_BLDG;
  job->prevJob = JobRefOf(&jobQueue[1]);
  jobQueue[1].nextJob = JobRefOf(job);
  const char text[] = "A quake shook the north.";
  Check(SaveEventText(text, 4, static_cast<int>(sizeof text - 1)) == 0);
  taskForce[1][0].goal = 1;
  taskForce[1][0].owner = 1;
  taskForce[1][0].enemy = -1;
  taskForce[1][0].dst = TerRefFromNumber(2);
  taskForce[1][0].data[0] = 1;
  // Seat 0's forces: a defending force with a member, and an attacking force whose member
  // travels as cargo of a transport force, so it is listed by both.
  tagArmy* defender = nullptr;
  tagArmy* rider = nullptr;
  for (tagArmy& a : armies) {
    if (a.type == 0 || a.owner != 0) continue;
    if (a.curTerritory == TerRefFromNumber(1)) rider = &a;
    if (a.curTerritory == TerRefFromNumber(3)) defender = &a;
  }
  Check(defender != nullptr && rider != nullptr);
  // The records are written directly: creation would add fill jobs, and the jobs section would
  // move every later offset that the kept patch inputs aim at.
  const auto force = [](int slot, int goal, int enemy, int dst) {
    TASK_FORCE* tf = &taskForce[0][slot];
    tf->goal = goal;
    tf->owner = 0;
    tf->enemy = static_cast<int16_t>(enemy);
    tf->priority = static_cast<int16_t>(100 - slot);
    tf->dst = TerRefFromNumber(dst);
    tf->data[0] = 1;
    return tf;
  };
  TASK_FORCE* defend = force(3, LAND_DEFEND_TF, -1, 3);
  TASK_FORCE* attack = force(7, LAND_ATTACK_TF, 1, 2);
  TASK_FORCE* ferry = force(5, TRANSPORT_UNITS_TF, -1, 2);
  AddToTaskForce(defend, defender);
  AddToTaskForce(attack, rider);
  rider->flags = static_cast<int16_t>(rider->flags | ARMY_IN_TRANSIT);
  AddToTaskForce(ferry, rider);
  attack->data[0] = 4;
  randomEvent[0].type = RND_HAPPY_COL;
  randomEvent[0].t = TerRefFromNumber(1);
  randomEvent[0].timer = 2;
  for (int p = 0; p < NUM_SEATS; ++p) ScoreArray[p].iScore = 10u * static_cast<uint32_t>(p);
  Check(SaveGame("base.SAV", 0, 0) == 1);
  baseFile = ReadFileBytes("base.SAV");
  baseWorld = world;
  Check(!baseFile.empty());
}

inline std::vector<uint8_t> Patched(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file = baseFile;
  size_t at = 0;
  while (at + 5 <= size) {
    const uint32_t raw = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                         static_cast<uint32_t>(data[at + 2]) << 16 |
                         static_cast<uint32_t>(data[at + 3]) << 24;
    const size_t offset = raw % (file.size() + 1);
    const size_t length = data[at + 4];
    at += 5;
    if (length == 0) {
      file.resize(offset);
      continue;
    }
    const size_t n = length < size - at ? length : size - at;
    if (file.size() < offset + n) file.resize(offset + n);
    std::memcpy(file.data() + offset, data + at, n);
    at += n;
  }
  return file;
}


// Runs in LLVMFuzzerInitialize: a folder of the run's own, then the generated saved game
// "base.SAV" in it.
inline void StartSavedGameFuzzing() {
  EnterOwnFolder("kestrane-fuzz-save");
  BuildBaseGame();
}

// The file an input stands for.
inline std::vector<uint8_t> InputFile(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  if ((data[0] & 1) != 0) return Patched(data + 1, size - 1);
  return std::vector<uint8_t>(data + 1, data + size);
}

// Message boxes shown since the last PrepareInput.
inline int boxesShown = 0;

// A fresh game state on the generated planet (so that a load of the same planet skips the relief
// step, as most inputs do), message boxes answered OK and counted, and the input written as
// "input.SAV".
inline void PrepareInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file = InputFile(data, size);
  ResetGameState();
  world = baseWorld;
  boxesShown = 0;
  gameHooks.userMessage = [](const char*, const char*, int, int) {
    ++boxesShown;
    return 1;
  };
  Check(WriteFileBytes("input.SAV", file.data(), file.size()));
}

}  // namespace saved_game_fuzz
