// Treats the input as a palette file of every kind the game reads (RIFF, raw and ACT, the CMAP
// of an IFF picture, the tail of a PCX picture), from memory and through a file handle placed
// inside a larger file, and as a 'PALT' resource image loaded from a library. A palette read
// from a handle must equal the one read from memory (nothing before or after the input is
// read); every palette is then used as the game uses one: its entries and record copied out,
// matched against, collapsed to pixel words, turned into a GDI palette and attached to a port.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/res/resource_library.h"
#include "fuzz_common.h"

namespace {

constexpr uint32_t kPaletteType = KVLibCode('P', 'A', 'L', 'T');
constexpr size_t kMargin = 37;  // bytes around the input in the file read through a handle

// The entries and record of a palette handle, as the copying paths give them.
struct Copied {
  int32_t usable = 0;
  KVRGB entries[KV_PALETTE_MAX_COLORS];
  alignas(4) uint8_t record[KV_PALETTE_HEAD_BYTES + 4 * KV_PALETTE_MAX_COLORS];
};

Copied CopyOut(MPRefHandle h) {
  Copied c;
  c.usable = KVPaletteUsableCount(h);
  Check(c.usable >= 0 && c.usable <= KV_PALETTE_MAX_COLORS);
  const int32_t read = ReadKVPaletteEntries(h, c.entries);
  Check(read == 0 || read == c.usable);
  Check(CopyKVPaletteRecord(h, reinterpret_cast<KVPalette*>(c.record)) == c.usable);
  return c;
}

// What drawing does with a palette: matching, the inverse map, pixel words, a GDI palette.
void UseRecord(MPRefHandle h, const Copied& c) {
  auto* record = reinterpret_cast<KVPalette*>(const_cast<uint8_t*>(c.record));
  Check(record->colorCount == c.usable);
  FindColorMatch(200, 100, 50, record);
  FindTransparentColor(0, 0, 0, 255, 255, 255, 40, record);
  // The inverse map on a coarse cube: the same walk as the game's 4096 cells, at a fuzzer's pace.
  uint32_t dist[64];
  uint8_t map[64];
  _MakeInvCMap(254, record, 2, dist, map);
  for (int32_t i = 0; i < c.usable; i += 37) CollapseKVColor(record, KV_COLLAPSE_565, i);
  CollapseKVPalette(record, KV_COLLAPSE_555);
  if (plat::HPALETTE gdi = KVPaletteToHPALETTE(h)) plat::DeleteObject(gdi);
}

// A palette the caller owns (count 0): used, attached to a port and given back with it.
void UseOwned(MPRefHandle h, Offport* port) {
  const Copied c = CopyOut(h);
  UseRecord(h, c);
  SetOffportPalette(port, h);
  Check(port->palette == h);
  RGBToPixel(port, 0x4080C0);
  AttachOffportPalette(port, nullptr);  // the port's reference was the last
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 262144) return 0;
  SetOffscreenAllocation(8);
  InitGLPict(0);
  Offport* port = AllocateOffport2(8, 8, 8);
  Check(port != nullptr);

  // The input inside a larger file, read through a handle limited to it.
  std::vector<uint8_t> framed(kMargin, 0x0C);
  framed.insert(framed.end(), data, data + size);
  framed.insert(framed.end(), kMargin, 0x0C);
  const std::string framedPath = RunFilePath("fuzz_palette", ".pal");
  WriteFileBytes(framedPath, framed);
  const int32_t fd = POpen(framedPath.c_str(), P_OPEN_READ);
  Check(fd != -1);

  const BReadStreamDesc memory{BREAD_MEMORY, data, static_cast<int32_t>(size)};
  for (int32_t type : {PAL_RIFF, PAL_ACT, PAL_RAW, PAL_LBM, PAL_PCX}) {
    MPRefHandle fromMemory = LoadPalette(&memory, BREAD_DESCRIPTOR, type);
    Check(PLSeek(fd, static_cast<int32_t>(kMargin), P_SEEK_SET) == static_cast<int32_t>(kMargin));
    const BReadStreamDesc handle{BREAD_FILE_HANDLE, reinterpret_cast<const void*>(static_cast<intptr_t>(fd)),
                                 static_cast<int32_t>(size)};
    MPRefHandle fromHandle = LoadPalette(&handle, BREAD_DESCRIPTOR, type);
    Check((fromMemory == nullptr) == (fromHandle == nullptr));
    if (fromMemory == nullptr) continue;
    Check(GetMPRefHandleCount(fromMemory) == 0);
    const Copied a = CopyOut(fromMemory);
    const Copied b = CopyOut(fromHandle);
    Check(a.usable == b.usable && std::memcmp(a.entries, b.entries, sizeof a.entries) == 0);
    UseOwned(fromMemory, port);
    UseOwned(fromHandle, port);
  }
  PClose(fd);
  std::remove(framedPath.c_str());

  // The 'PALT' resource is used as loaded: the library keeps it, the game copies from it.
  const std::string libPath = RunFilePath("fuzz_palette", ".cam");
  WriteFileBytes(libPath, OneTypeLibrary(kPaletteType, data, size, 1));
  InitKvLibProcessing(4, 1);
  MPHandle lib = AddKvLibDesciptor(libPath.c_str());
  Check(lib != nullptr);
  if (MPRefHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, kPaletteType, 1, KVLIB_ID_VALUE, KVLIB_ADD_REF))) {
    const Copied c = CopyOut(h);
    UseRecord(h, c);
    // A copy goes to a port as a palette of the game's own would; a block too small for the
    // reference count that a port keeps in it is no palette to attach.
    if (GetMPHandleSize(h) >= KV_PALETTE_HEAD_BYTES)
      if (MPRefHandle copy = DuplicateKVPalette(h)) UseOwned(copy, port);
    DisposeKvLibDataHandleEx(h, 1);
  }
  RemoveKvLibDesciptor(lib);
  ShutdownKvLibProcessing();
  std::remove(libPath.c_str());
  DisposeOffport2(port);
  return 0;
}
