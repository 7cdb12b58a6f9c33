// Sprite file loading: the frames of every sprite type (row of `critters`) come from one data
// file, SPRITENW.DAT in the current folder, whose offsets and sizes the frame arrays hold. Whole
// types are loaded on demand, each list of types as one block: the global set stays until
// everything is unloaded; phase sets go in a ring and the oldest leaves when memory runs short.
// With nothing left to unload, the last types of a list are loaded as a single picture each.
//
// Blocks come from the allocation registry under "G Sprite" (the global set), "Phase Sprite" (a
// phase set) and "P Sprite" (a partial phase set). A block the registry could not record (its
// slots were full) is freed by the loader itself.
#pragma once
#include <cstdint>
#include <functional>

struct objcel;

inline constexpr int kPhaseRingSize = 2048;      // the ring holds at most 2047 sets
inline constexpr int kLoadedMarkWords = 109;     // marks of the 434 types, four to a word

// One loaded phase set.
struct PHASE {
  uint8_t* pBuff;     // the block: the set's type list, then its frames
  int32_t* aAnims;    // the types this set loaded (inside pBuff)
  int32_t nAnims;
};

extern PHASE g_aPhases[kPhaseRingSize];
extern int32_t g_iOldestPhase;   // the ring is empty when these two are equal
extern int32_t g_iNextPhase;
// Type t is loaded when bit (t mod 4) of word t / 4 is set.
extern uint32_t g_aLoaded[kLoadedMarkWords];
extern uint8_t* g_pGlobalSprites;  // the global set's block, null when none

// Unloads everything and empties the ring.
void InitSpriteLoader();
// Unloads everything, then loads the listed types as the global set: 1 when all are loaded, 0
// (nothing loaded, no block kept) when memory, the file or a read fails.
int LoadGlobalSprites(const int* aSprites, int num);
// Loads those of the listed types not loaded yet as one phase set, unloading the oldest sets
// while memory or the load fails, and at last loading the list's last types as a single picture
// each. 1 when loaded (also when nothing was missing), 0 on failure. Types outside 0..433 are
// passed over.
int LoadPhaseSprites(const int* aSprites, int num);
// Unloads every phase set, then LoadPhaseSprites.
int LoadExclusiveSprites(const int* aSprites, int num);
// Removes the oldest phase set (its types marked unloaded, their pixels cleared, its block
// freed): 1, or 0 for an empty ring. deleteCurr is not used.
int UnloadOldestPhase(int deleteCurr);
// Removes every phase set. deleteCurr is not used.
void UnloadPhaseSprites(int deleteCurr);
// (UnloadAllSprites, declared in presentation/presentation_services.h, also frees the global set,
// clears every mark and disposes of both static fonts.)

// Puts a set in the ring: 1, or 0 when the ring is full (the caller undoes the load).
int AddNewPhase(uint8_t* pBuff, int32_t* aAnims, int num);
// 1 when type t (0..433) is marked loaded.
int IsSpriteLoaded(int type);
// The pixel bytes of a type's whole frame array, or of its frame 0 only; 0 for a type outside
// the table or without frames.
int64_t SpriteTypeBytes(int type);
int64_t SpriteFrameZeroBytes(int type);

// Reads every frame of the array into buffer (one after the other), sets and translates their
// pixels: the bytes used, or -1 when a seek fails or a read comes short.
int64_t LoadAnim(int32_t file, objcel* frames, uint8_t* buffer);
// Reads frame 0 only and clears the pixels of the later frames, so that each shows frame 0: the
// bytes used (0 for an array without frames), or -1 on a failed seek or short read.
int64_t LoadFrame(int32_t file, objcel* frames, uint8_t* buffer);

// --- memory ---------------------------------------------------------------------------------
// The bytes of the blocks the loader holds now (global and phase sets).
int64_t SpriteLoaderBytesHeld();
// Asked before every block the loader allocates (name, size): false refuses it as an exhausted
// heap would. Empty (the default): every request goes to the heap. Tests set a byte budget here.
using SpriteAllocGate = std::function<bool(const char* name, long size)>;
void SetSpriteAllocGate(SpriteAllocGate gate);
