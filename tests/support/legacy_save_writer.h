// Writes the running game as a saved game of any layout the loader accepts: version family 0 to
// 4 and file version 0 to 34. The layouts are written here from the file format itself, byte by
// byte, and share nothing with the game's own section writers and readers, so a fixture made here
// checks the reader rather than agreeing with it.
//
// What the older layouts hold differently:
//   families 0-3   the 116-byte general block with the playerNextID words, the older
//                  identification texts;
//   family 4       a general block of 136 (version < 3), 166 (3..6), 170 (7, 8) or 172 bytes;
//   families 0-2   numPlayers copies of the seat array, the 3136-byte task-force block;
//   family 0       854 bytes of abilities (rows 0 to 60);
//   families 0, 1  no job lists, 310-byte buildings, 2458-byte territories without queues;
//   families 0-2   no random events;
//   version < 7    no research-queue list;  version < 17  no score.
//
// The byte-patching helpers make corrupt fixtures out of a written file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LegacySaveOptions {
  int family = 4;    // KEST_VERSIONS 0..4
  int version = 34;  // file version 0..34, also written into the header
  // The header's version field and file type, when a fixture wants them to differ.
  int headerVersion = -1;  // -1: version
  int32_t fileType = 0;
  // The eight playerNextID words of a family 0-3 general block (family 4 writes zeros).
  uint16_t playerNextID[8] = {};
};

// Where the sections of a written file start (byte offsets), for patching.
struct LegacySaveLayout {
  size_t header = 0;
  size_t genData = 0;
  size_t genDataSize = 0;
  size_t world = 0;
  size_t players = 0;       // the first (or only) copy of the seat array
  size_t queueList = 0;     // the research-queue list; equals abilities when there is none
  size_t abilities = 0;
  size_t technologies = 0;
  size_t jobs = 0;          // equals events when the family has no job lists
  size_t events = 0;
  size_t map = 0;
  size_t buildings = 0;     // the count; records follow
  size_t buildingSize = 0;  // 290 or 310
  size_t armies = 0;        // the count; records follow
  size_t territories = 0;
  std::vector<size_t> territory;  // territory[n]: start of territory n's record (n >= 1)
  std::vector<size_t> queues;     // queues[n]: territory n's first queue count (families 2-4)
  size_t territorySize = 0;       // 2482 or 2458
  size_t ai = 0;
  size_t randomEvents = 0;  // equals score when the family has none
  size_t score = 0;
  size_t end = 0;

  size_t Building(int i) const { return buildings + 4 + static_cast<size_t>(i) * buildingSize; }
  size_t Army(int i) const { return armies + 4 + static_cast<size_t>(i) * 92; }
};

// The byte image of the running game in the requested layout; layout (when given) receives the
// section offsets.
std::vector<uint8_t> WriteLegacySave(const LegacySaveOptions& options,
                                     LegacySaveLayout* layout = nullptr);
// The same, written to path; false when the file cannot be written.
bool WriteLegacySaveFile(const std::string& path, const LegacySaveOptions& options,
                         LegacySaveLayout* layout = nullptr);

// The identification text of a family, 87 characters and a zero.
std::string LegacySaveId(int family);
// Size of the general block a family and version hold.
size_t LegacyGenDataSize(int family, int version);

// --- patching ----------------------------------------------------------------------------------
// Stores value little-endian in width bytes (1, 2 or 4) at offset; the bytes must exist.
void PatchValue(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width);
// Replaces the bytes from offset on with data, growing the file when it runs past the end.
void PatchBytes(std::vector<uint8_t>& bytes, size_t offset, const void* data, size_t size);
// Keeps the first size bytes.
void CutFile(std::vector<uint8_t>& bytes, size_t size);
// Inserts data at offset.
void InsertBytes(std::vector<uint8_t>& bytes, size_t offset, const void* data, size_t size);
// Reads a little-endian value of width bytes at offset.
uint32_t PeekValue(const std::vector<uint8_t>& bytes, size_t offset, int width);
bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytesFile(const std::string& path);
