#include "presentation/sprite_loader.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "gamelib/core/file_layer.h"
#include "platform/state_reset.h"
#include "presentation/dialog_drawing.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"

PHASE g_aPhases[kPhaseRingSize] = {};
int32_t g_iOldestPhase = 0;
int32_t g_iNextPhase = 0;
uint32_t g_aLoaded[kLoadedMarkWords] = {};
uint8_t* g_pGlobalSprites = nullptr;

namespace {

constexpr const char* kGlobalBlockName = "G Sprite";
constexpr const char* kPhaseBlockName = "Phase Sprite";
constexpr const char* kPartialBlockName = "P Sprite";
constexpr int64_t kLoadFailed = -1;

// A block the loader holds: its size, and whether the registry recorded it. A block handed out
// while the registry's slots were full is not recorded, so FreeMem would refuse it: the loader
// returns such blocks to the heap itself.
struct HeldBlock {
  uint8_t* ptr;
  int64_t size;
  bool recorded;
};
std::vector<HeldBlock> heldBlocks;

// The global set's types, so that unloading clears their frames.
std::vector<int> globalTypes;

SpriteAllocGate allocGate;

bool ValidType(int t) { return t >= 0 && t < kNumCritters; }

void Mark(int t) { g_aLoaded[t / 4] |= 1u << (t % 4); }
void Unmark(int t) { g_aLoaded[t / 4] &= ~(1u << (t % 4)); }

int64_t FrameBytes(const objcel& c) {
  if (c.w <= 0 || c.h <= 0) return 0;
  return static_cast<int64_t>(c.w) * c.h;
}

// Clears the pixels of every frame of type t and its mark.
void UnloadType(int t) {
  if (!ValidType(t)) return;
  Unmark(t);
  objcel* cels = critters[t].baseObjcel;
  if (cels == nullptr) return;
  for (objcel* c = cels; c->w != 0; ++c) c->pixelData = nullptr;
}

uint8_t* AllocBlock(const char* name, int64_t size) {
  if (allocGate && !allocGate(name, static_cast<long>(size))) return nullptr;
  auto* block = static_cast<uint8_t*>(AllocMem(name, static_cast<long>(size)));
  if (block == nullptr) return nullptr;
  bool recorded = false;
  for (const MEM_ALLOC& slot : alloc) {
    if (slot.ptr == block) recorded = true;
  }
  heldBlocks.push_back(HeldBlock{block, size, recorded});
  return block;
}

void FreeBlock(uint8_t* block) {
  if (block == nullptr) return;
  for (size_t i = 0; i < heldBlocks.size(); ++i) {
    if (heldBlocks[i].ptr != block) continue;
    const bool recorded = heldBlocks[i].recorded;
    heldBlocks.erase(heldBlocks.begin() + static_cast<std::ptrdiff_t>(i));
    // A recorded block the registry already let go (its whole table was freed) is not freed
    // twice.
    if (recorded) {
      FreeMem(block);
    } else {
      std::free(block);
    }
    return;
  }
}

// Reads exactly len bytes at offset; false on a failed seek or a short read.
bool ReadAt(int32_t file, int32_t offset, uint8_t* to, int64_t len) {
  if (offset < 0 || PLSeek(file, offset, P_SEEK_SET) != offset) return false;
  int64_t done = 0;
  while (done < len) {
    const int32_t got = PRead(file, to + done, static_cast<int32_t>(len - done));
    if (got <= 0) return false;
    done += got;
  }
  return true;
}

// The ring slot after i.
int32_t NextSlot(int32_t i) { return (i + 1) % kPhaseRingSize; }

bool RingEmpty() { return g_iOldestPhase == g_iNextPhase; }

// A listed type still to load and where the list first names it.
struct Wanted {
  int type;
  int at;
};

// The listed types still to load, each once, in list order.
std::vector<Wanted> Missing(const int* aSprites, int num) {
  std::vector<Wanted> out;
  if (aSprites == nullptr) return out;
  std::vector<bool> seen(kNumCritters, false);
  for (int i = 0; i < num; ++i) {
    const int t = aSprites[i];
    if (!ValidType(t) || seen[static_cast<size_t>(t)] || IsSpriteLoaded(t)) continue;
    seen[static_cast<size_t>(t)] = true;
    out.push_back(Wanted{t, i});
  }
  return out;
}

enum class SetLoad { kLoaded, kNoMemory, kFailed };

// Loads the types into one new block named name and records it in the ring; the types the list
// names at position reducedFrom or later are loaded as one picture each. oncePerType opens the
// file for each type, else once for the set. A failure undoes the types loaded so far.
SetLoad LoadSet(const std::vector<Wanted>& types, int reducedFrom, int num, const char* name,
                bool oncePerType) {
  int64_t need = 0;
  for (const Wanted& w : types)
    need += w.at < reducedFrom ? SpriteTypeBytes(w.type) : SpriteFrameZeroBytes(w.type);
  // One block of need + 4 * num bytes: the type list at its start (where its ints are aligned),
  // the frames straight after it.
  const int64_t listBytes = 4 * static_cast<int64_t>(num);
  uint8_t* block = AllocBlock(name, need + listBytes);
  if (block == nullptr) return SetLoad::kNoMemory;
  auto* list = reinterpret_cast<int32_t*>(block);
  int loaded = 0;
  uint8_t* at = block + listBytes;
  int32_t file = -1;
  bool ok = true;
  for (const Wanted& w : types) {
    if (file < 0 || oncePerType) {
      if (file >= 0) PClose(file);
      file = POpenData(kSpriteFileName);
      if (file < 0) {
        ok = false;
        break;
      }
    }
    objcel* frames = critters[w.type].baseObjcel;
    const int64_t used = w.at < reducedFrom ? LoadAnim(file, frames, at) : LoadFrame(file, frames, at);
    list[loaded++] = w.type;
    if (used < 0) {
      ok = false;
      break;
    }
    Mark(w.type);
    at += used;
  }
  if (file >= 0) PClose(file);
  if (ok && !AddNewPhase(block, list, loaded)) ok = false;
  if (ok) return SetLoad::kLoaded;
  for (int i = 0; i < loaded; ++i) UnloadType(list[i]);
  FreeBlock(block);
  return SetLoad::kFailed;
}

// With no set left to unload: from the list's last type towards its second, one more type not
// yet loaded is cut to its frame 0 until the block fits. The first type always loads whole.
int LoadPartialSprites(const std::vector<Wanted>& types, int num) {
  for (auto w = types.rbegin(); w != types.rend() && w->at >= 1; ++w) {
    const SetLoad r = LoadSet(types, w->at, num, kPartialBlockName, true);
    if (r != SetLoad::kNoMemory) return r == SetLoad::kLoaded ? 1 : 0;
  }
  return 0;
}

void FreeGlobalSet() {
  for (int t : globalTypes) UnloadType(t);
  globalTypes.clear();
  FreeBlock(g_pGlobalSprites);
  g_pGlobalSprites = nullptr;
}

// Everything but the fonts: the phase sets, the global set and every mark.
void UnloadAllSets() {
  UnloadPhaseSprites(0);
  FreeGlobalSet();
  for (uint32_t& w : g_aLoaded) w = 0;
}

}  // namespace

int IsSpriteLoaded(int type) {
  if (!ValidType(type)) return 0;
  return (g_aLoaded[type / 4] >> (type % 4)) & 1u;
}

int64_t SpriteTypeBytes(int type) {
  if (!ValidType(type) || critters[type].baseObjcel == nullptr) return 0;
  int64_t n = 0;
  for (const objcel* c = critters[type].baseObjcel; c->w != 0; ++c) n += FrameBytes(*c);
  return n;
}

int64_t SpriteFrameZeroBytes(int type) {
  if (!ValidType(type) || critters[type].baseObjcel == nullptr) return 0;
  return FrameBytes(critters[type].baseObjcel[0]);
}

int64_t LoadAnim(int32_t file, objcel* frames, uint8_t* buffer) {
  if (frames == nullptr) return 0;
  int64_t used = 0;
  for (objcel* c = frames; c->w != 0; ++c) {
    const int64_t n = FrameBytes(*c);
    if (n == 0) {
      c->pixelData = nullptr;
      continue;
    }
    if (!ReadAt(file, c->offset, buffer + used, n)) return kLoadFailed;
    c->pixelData = buffer + used;
    TranslateSprite(c);
    used += n;
  }
  return used;
}

int64_t LoadFrame(int32_t file, objcel* frames, uint8_t* buffer) {
  if (frames == nullptr || frames[0].w == 0) return 0;
  const int64_t n = FrameBytes(frames[0]);
  if (n > 0) {
    if (!ReadAt(file, frames[0].offset, buffer, n)) return kLoadFailed;
    frames[0].pixelData = buffer;
    TranslateSprite(&frames[0]);
  } else {
    frames[0].pixelData = nullptr;
  }
  for (objcel* c = frames + 1; c->w != 0; ++c) c->pixelData = nullptr;
  return n;
}

void InitSpriteLoader() {
  UnloadAllSprites();
  g_iOldestPhase = 0;
  g_iNextPhase = 0;
}

int LoadGlobalSprites(const int* aSprites, int num) {
  UnloadAllSprites();
  const std::vector<Wanted> types = Missing(aSprites, num);
  int64_t need = 0;
  for (const Wanted& w : types) need += SpriteTypeBytes(w.type);
  uint8_t* block = AllocBlock(kGlobalBlockName, need);
  if (block == nullptr) return 0;
  g_pGlobalSprites = block;
  uint8_t* at = block;
  for (const Wanted& w : types) {
    const int32_t file = POpenData(kSpriteFileName);
    const int64_t used = file >= 0 ? LoadAnim(file, critters[w.type].baseObjcel, at) : kLoadFailed;
    if (file >= 0) PClose(file);
    globalTypes.push_back(w.type);
    if (used < 0) {
      FreeGlobalSet();
      return 0;
    }
    Mark(w.type);
    at += used;
  }
  return 1;
}

int LoadPhaseSprites(const int* aSprites, int num) {
  if (num < 0) num = 0;
  for (;;) {
    const std::vector<Wanted> types = Missing(aSprites, num);
    int64_t need = 0;
    for (const Wanted& w : types) need += SpriteTypeBytes(w.type);
    if (need == 0) return 1;
    if (LoadSet(types, num, num, kPhaseBlockName, false) == SetLoad::kLoaded) return 1;
    if (RingEmpty()) return LoadPartialSprites(types, num);
    UnloadOldestPhase(0);
  }
}

int LoadExclusiveSprites(const int* aSprites, int num) {
  UnloadPhaseSprites(0);
  return LoadPhaseSprites(aSprites, num);
}

int UnloadOldestPhase(int /*deleteCurr*/) {
  if (RingEmpty()) return 0;
  PHASE& p = g_aPhases[g_iOldestPhase];
  for (int i = 0; i < p.nAnims; ++i) UnloadType(p.aAnims[i]);
  FreeBlock(p.pBuff);
  p = PHASE{};
  g_iOldestPhase = NextSlot(g_iOldestPhase);
  return 1;
}

void UnloadPhaseSprites(int deleteCurr) {
  while (UnloadOldestPhase(deleteCurr)) {
  }
}

void UnloadAllSprites() {
  UnloadAllSets();
  DisposeKS2StaticFont(0);
  DisposeKS2StaticFont(1);
}

int AddNewPhase(uint8_t* pBuff, int32_t* aAnims, int num) {
  const int32_t next = NextSlot(g_iNextPhase);
  if (next == g_iOldestPhase) return 0;
  g_aPhases[g_iNextPhase] = PHASE{pBuff, aAnims, num};
  g_iNextPhase = next;
  return 1;
}

int64_t SpriteLoaderBytesHeld() {
  int64_t n = 0;
  for (const HeldBlock& b : heldBlocks) n += b.size;
  return n;
}

void SetSpriteAllocGate(SpriteAllocGate gate) { allocGate = std::move(gate); }

// Runs before the registry's reset, so the blocks go back through their owner.
KESTRANE_STATE_RESET(kResetViews, [] {
  allocGate = nullptr;
  UnloadAllSets();
  g_iOldestPhase = 0;
  g_iNextPhase = 0;
  for (PHASE& p : g_aPhases) p = PHASE{};
  // Blocks the registry let go of on its own are only forgotten.
  heldBlocks.clear();
});
