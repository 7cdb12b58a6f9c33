// The golden game: a generated medium planet with four seats, random events on and the late
// arrival of campaign scenario 8 switched on, every seat played by the seeded game script, which
// invades its neighbours and researches. Its canonical images are compared between runs and
// against pinned hashes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/event_recorder.h"
#include "support/state_image.h"

struct GoldenGameOptions {
  uint32_t seed = 11;  // both game generators and the script's
  int turns = 40;
  int compactAtTurn = 0;      // CompactPools() at the start of that turn's empire phase
  bool zeroUnsavedTails = false;  // clear every territory's unsaved tail at each empire phase
};

struct GoldenGameRun {
  // images[n - 1] is the canonical image once turn n's rules have run, n = 1..turns.
  std::vector<StateImage> images;
  std::vector<RecordedEvent> events;
  // eventsBefore[n - 1]: how many of the events were logged before images[n - 1] was taken.
  std::vector<size_t> eventsBefore;
};

GoldenGameRun PlayGoldenGame(const GoldenGameOptions& options);

// Clears the part of every territory record that saved games leave out (from `healing` on),
// keeping the computer players' block: what a load leaves there before the turn rebuilds it.
void ZeroUnsavedTails();

// The golden game's pinned images: the hash of each section of the canonical image after the
// turn, as every build must reproduce it.
struct GoldenPin {
  int turn;
  std::vector<std::pair<const char*, uint64_t>> sections;
};
const std::vector<GoldenPin>& GoldenPins();

// Empty when image (taken after the pinned turn) has the pinned hashes; otherwise the first
// section that differs, followed by the image's own hashes written as a pin.
std::string CompareWithPin(const StateImage& image, const GoldenPin& pin);
