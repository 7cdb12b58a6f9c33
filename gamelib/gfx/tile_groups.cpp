/*
 * Loads a tile group in two stages: the translator checks the offset table and widens it inside
 * one handle, and LoadTILGTile2 later uses neighbouring offsets to read a single tile from the
 * library. Loaded tiles are kept in the entries, so a repeated request returns the same handle,
 * which the group owns. DetachTILGDataHandle ends that ownership, while disposing of the group
 * frees the tiles it still holds.
 */
#include "gamelib/gfx/tile_groups.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

// Rounds v up to a multiple of a: 20 with a = 8 gives 27 / 8 * 8 = 24.
constexpr size_t AlignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }
constexpr size_t kEntriesAt = AlignUp(sizeof(TileGroupHeader), alignof(KVLibOffsetHandleEntry));

// The extra entry is the end mark of the last tile, so the palette starts after count + 1 entries.
size_t PaletteAt(int32_t count) { return kEntriesAt + sizeof(KVLibOffsetHandleEntry) * (static_cast<size_t>(count) + 1); }

TileGroupHeader* LockGroup(MPHandle h) { return static_cast<TileGroupHeader*>(LockMPHandle(h, 1)); }
void UnlockGroup(MPHandle h) { LockMPHandle(h, 0); }

}  // namespace

KVLibOffsetHandleEntry* TileGroupEntries(TileGroupHeader* header) {
  return reinterpret_cast<KVLibOffsetHandleEntry*>(reinterpret_cast<uint8_t*>(header) + kEntriesAt);
}

intptr_t KVLibTILGTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg) {
  if (entry == nullptr) return 0;
  if (msg == KVLIB_MSG_LOAD) {
    uint8_t head[4];
    // Tiles are found by absolute offsets: a group must say where it lies.
    if (entry->offset < 0) return 0;
    if (!KvLibDataInFile(lib, entry->offset, 4) || LoadKvLibDataToPtr(lib, entry->offset, 4, head) != 0) return 0;
    const int32_t count = static_cast<int16_t>(ReadLE16(head));
    const int16_t info = static_cast<int16_t>(ReadLE16(head + 2));
    const bool palette = (info & TILG_INFO_PALETTE) != 0;
    if (count < 0) return 0;
    // Two tiles without a palette give three offsets, 12 bytes, so with the 4-byte head the first
    // tile can start at 16 at the earliest.
    const int32_t rawOffsets = 4 * (count + 1);
    const int32_t rest = rawOffsets + (palette ? kTileGroupPaletteBytes : 0);
    // The table and palette must lie inside the resource, and so must every tile.
    if (entry->size < 4 + rest || !KvLibDataInFile(lib, entry->offset, entry->size)) return 0;
    const size_t total = PaletteAt(count) + (palette ? kTileGroupPaletteBytes : 0);
    MPHandle h = AllocMPHandle(static_cast<int32_t>(total));
    if (h == nullptr) return 0;
    auto* base = static_cast<uint8_t*>(LockMPHandle(h, 1));
    // The raw offsets (and palette) are read behind the head's room, then widened in place.
    uint8_t* raw = base + kEntriesAt;
    const bool read = base != nullptr && LoadKvLibDataToPtr(lib, entry->offset + 4, rest, raw) == 0;
    bool ok = read;
    int64_t previous = 4 + rest;
    // Offsets are still relative to the resource here and must neither fall nor pass its size.
    // Equal neighbours are allowed and mean a tile of 0 bytes, as in 16, 80, 80 for a resource of
    // 80 bytes.
    for (int32_t i = 0; ok && i <= count; ++i) {
      const int64_t at = ReadLE32(raw + 4 * i);
      if (at < previous || at > entry->size) ok = false;
      previous = at;
    }
    if (ok && palette) {
      const int32_t colors = static_cast<int16_t>(ReadLE16(raw + rawOffsets + 2));
      if (colors < 0 || colors > KV_PALETTE_MAX_COLORS) ok = false;
    }
    if (!ok) {
      LockMPHandle(h, 0);
      DeallocMPHandle(h);
      return 0;
    }
    // The palette moves first, because the widened entries would overwrite it; its old and new
    // places can overlap, hence memmove.
    if (palette) std::memmove(base + PaletteAt(count), raw + rawOffsets, kTileGroupPaletteBytes);
    KVLibOffsetHandleEntry* entries = reinterpret_cast<KVLibOffsetHandleEntry*>(raw);
    // Entry i (8 or 16 bytes) covers raw offset i and later ones: widen from the last back.
    for (int32_t i = count; i >= 0; --i) {
      // The raw value is read before the entry is written over it, and adding the resource's
      // offset makes it absolute: 16 in a resource at 1000 becomes 1016.
      const int32_t offset = static_cast<int32_t>(ReadLE32(raw + 4 * i)) + entry->offset;
      new (&entries[i]) KVLibOffsetHandleEntry{offset, nullptr};
    }
    auto* header = new (base) TileGroupHeader;
    header->count = static_cast<int16_t>(count);
    header->info = info;
    header->lib = lib;
    header->baseOffset = entry->offset;
    LockMPHandle(h, 0);
    ClearKvLibDataHandle(entry);
    entry->handle = h;
    return reinterpret_cast<intptr_t>(entry);
  }
  if (msg == KVLIB_MSG_DISPOSE) {
    DisposeKvLibMemEntry(entry, [](void* header) { DisposeTILGSubHandles(static_cast<TileGroupHeader*>(header)); });
    return 1;
  }
  return 0;
}

MPHandle LoadTILGTile(MPHandle lib, uint32_t id, int32_t num) {
  return LoadTILGTile2(KvLibMemHandle(GetKvLibDataHandleEx(lib, TILG_TYPE_CODE, static_cast<intptr_t>(id), 0, 0)), num);
}

MPHandle LoadTILGTile2(MPHandle groupHandle, int32_t num) {
  TileGroupHeader* header = LockGroup(groupHandle);
  if (header == nullptr) return nullptr;
  // The end mark is not a tile, so num equal to count is refused too.
  if (num < 0 || num >= header->count) fatal("Requested tile out of range, wanted %d, max %d", num, header->count);
  KVLibOffsetHandleEntry* entries = TileGroupEntries(header);
  if (entries[num].handle != nullptr) {
    MPHandle h = entries[num].handle;
    UnlockGroup(groupHandle);
    return h;
  }
  // The group is kept from being purged while the tile is allocated and read; its former state
  // returns at the end.
  const int32_t purge = GetMPHandlePurgeState(groupHandle);
  SetMPHandlePurgeState(groupHandle, 0);
  // Offsets 1016 and 1080 give a tile of 64 bytes.
  const int32_t size = entries[num + 1].offset - entries[num].offset;
  MPHandle tile = AllocMPHandle(size);
  void* p = tile != nullptr ? LockMPHandle(tile, 1) : nullptr;
  const bool ok = p != nullptr && LoadKvLibDataToPtr(header->lib, entries[num].offset, size, p) == 0 &&
                  ValidateTile(static_cast<const uint8_t*>(p), size);
  if (tile != nullptr) LockMPHandle(tile, 0);
  // A tile is kept only when it was read and validated; after a failure the entry stays null, so
  // the next request tries again.
  if (ok) {
    entries[num].handle = tile;
  } else if (tile != nullptr) {
    DeallocMPHandle(tile);
    tile = nullptr;
  }
  UnlockGroup(groupHandle);
  SetMPHandlePurgeState(groupHandle, purge);
  return tile;
}

int32_t DetachTILGDataHandle(MPHandle groupHandle, MPHandle tileHandle) {
  if (groupHandle == nullptr || tileHandle == nullptr) return 0;
  TileGroupHeader* header = LockGroup(groupHandle);
  if (header == nullptr) return 0;
  int32_t found = 0;
  KVLibOffsetHandleEntry* entries = TileGroupEntries(header);
  for (int32_t i = 0; i < header->count; ++i) {
    if (entries[i].handle == tileHandle) {
      // Clearing the entry stops the group's disposal from freeing the tile, and a later request
      // for that number reads a fresh copy.
      entries[i].handle = nullptr;
      found = 1;
      break;
    }
  }
  UnlockGroup(groupHandle);
  return found;
}

void DisposeTILGSubHandles(TileGroupHeader* header) {
  if (header == nullptr) return;
  KVLibOffsetHandleEntry* entries = TileGroupEntries(header);
  for (int32_t i = 0; i < header->count; ++i) {
    if (entries[i].handle != nullptr) DeallocMPHandle(entries[i].handle);
    // Without this a second call would free the same tile again.
    entries[i].handle = nullptr;
  }
}

KVPalette* GetTILGPalettePtr(MPHandle groupHandle) {
  TileGroupHeader* header = LockGroup(groupHandle);
  if (header == nullptr) return nullptr;
  KVPalette* pal = (header->info & TILG_INFO_PALETTE)
                       ? reinterpret_cast<KVPalette*>(reinterpret_cast<uint8_t*>(header) + PaletteAt(header->count))
                       : nullptr;
  UnlockGroup(groupHandle);
  return pal;
}
