// A byte image of the synchronised game state, for tests that compare whole games: the records
// every machine of a network game holds alike, in a fixed order, with a 64-bit hash of them.
// Two images of the same game are equal byte for byte; when they are not, FirstDifference names
// where they part.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StateImage {
  struct Section {
    std::string name;
    size_t offset;      // into bytes
    size_t size;
    size_t recordSize;  // for a table of records, else 0
  };
  std::vector<uint8_t> bytes;
  std::vector<Section> sections;
  uint64_t hash = 0;  // FNV-1a of bytes
};

// A seat's computer-player block (its persona's handlers and ministers) is the master's own
// bookkeeping, changed by computer turns that only the master runs; like the per-turn state
// check, both images leave it out (written as zeros).
//
// Sections, in order: seats, territories, world, world tiles, the buildings and units in use (by
// ascending global identifier), the technologies in their saved form, the research queues and
// production queues in queue order, random events, the game's rule variables, both generators'
// states and the next global identifier.
StateImage TakeStateImage();

// The canonical image: the state a saved game keeps, written so that it does not depend on where
// records sit in their pools. Sections, in order: the turn, the next global identifier and both
// generators; the rule variables; the seats (research queue heads cleared, the queues follow);
// technology knowledge; research queues; the saved part of every territory; the world record and
// its tile map; the buildings and units in use by ascending global identifier; production queue
// entries; random events. Unit and building references are written as global identifiers (0 for
// none) and the queue links of a territory as 0; the links of the used-building list, which every
// machine rebuilds in its own pool order, are left out as 0.
StateImage TakeCanonicalImage();

// Appends to image a section "kept battles" and hashes it again: every battle record kept for
// replay, by record number, with its territory as a number, its replay snapshot, and each
// warrior's and building piece's start and end as the fight left them (links and the view's
// sprites left out). Saved games do not keep battles; whole games that fight pin them here.
void AppendKeptBattles(StateImage& image);

// Where two images first differ ("territories, record 12, byte 30"); empty when they are equal.
std::string FirstDifference(const StateImage& a, const StateImage& b);

// 64-bit FNV-1a, continuing from hash.
inline constexpr uint64_t kFnvOffsetBasis = 1469598103934665603ull;
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = kFnvOffsetBasis);
// The hash of one section of image.
inline uint64_t SectionHash(const StateImage& image, const StateImage::Section& s) {
  return Fnv1a(image.bytes.data() + s.offset, s.size);
}
