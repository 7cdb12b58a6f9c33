// Tile groups: the 'TILG' resource, many tiles in one resource with an optional shared palette.
// Loading the group reads only its offset table (and palette); each tile is read from the
// library on its first request and stays with the group until the group goes or the tile is
// detached.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/res/resource_library.h"

constexpr uint32_t TILG_TYPE_CODE = KVLibCode('T', 'I', 'L', 'G');
constexpr int16_t TILG_INFO_PALETTE = 0x1;
constexpr int32_t kTileGroupPaletteBytes = KV_PALETTE_HEAD_BYTES + 4 * KV_PALETTE_MAX_COLORS;  // 1032

struct KVLibOffsetHandleEntry {
  int32_t offset;   // absolute file offset of the tile; entry count marks the end of the last
  MPHandle handle;  // the loaded tile, null while not loaded
};

// The loaded group (one movable handle): this head, count + 1 entries, then the palette when
// info bit 0 is set.
struct TileGroupHeader {
  int16_t count;
  int16_t info;
  MPHandle lib;
  int32_t baseOffset;  // the resource's offset in the library file
};

KVLibOffsetHandleEntry* TileGroupEntries(TileGroupHeader* header);

intptr_t KVLibTILGTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);
MPHandle LoadTILGTile(MPHandle lib, uint32_t id, int32_t num);
// Tile num of the group, read on its first request; null for a null group or a tile that
// cannot be read or does not validate. A number outside the group is fatal.
MPHandle LoadTILGTile2(MPHandle groupHandle, int32_t num);
// Hands a loaded tile over to the caller; 1, or 0 when the group does not hold it.
int32_t DetachTILGDataHandle(MPHandle groupHandle, MPHandle tileHandle);
void DisposeTILGSubHandles(TileGroupHeader* header);
// The group's palette; null without one. The address is valid while the group is unchanged.
KVPalette* GetTILGPalettePtr(MPHandle groupHandle);
