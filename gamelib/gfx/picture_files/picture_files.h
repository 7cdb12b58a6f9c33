// Picture file readers (TGA, PCX, IFF ILBM and PBM, FLIC), palette readers, the IFF writer and
// the screen snapshot. The still readers decode row by row into a scan-line sink; the FLIC
// reader decodes frames on demand into a picture record.
//
// Every reader takes its sizes from the file and trusts none of them: pictures wider or higher
// than 8192 pixels (IFF: wider than 1024) are refused, every row, run and chunk is held to the
// picture's own bytes and to the port it is decoded into.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/pictures.h"

constexpr int32_t kMaxPictureSide = 8192;
constexpr int32_t kMaxIFFWidth = 1024;

// --- still readers: (name, pType, sink, palette result) -> the sink's finish result ----------------

Offport* ReadTGA(const void* name, int32_t pType, PictureScanProc proc, MPRefHandle* palette);
Offport* ReadPCX(const void* name, int32_t pType, PictureScanProc proc, MPRefHandle* palette);
Offport* ReadLBM(const void* name, int32_t pType, PictureScanProc proc, MPRefHandle* palette);

// A 256-entry palette (count 0) whose first `count` entries are the {red, green, blue} triples at
// rgb, flags 0; the rest keep the grey ramp. Null when out of memory.
MPRefHandle PaletteFromTriples(const uint8_t* rgb, int32_t count);

// --- palette readers ----------------------------------------------------------------------------------

MPRefHandle ReadPCXPalette(const void* name, int32_t pType);
// The CMAP as 256 entries; entries the CMAP does not reach are black. Null without a CMAP.
MPRefHandle ReadLBMPalette(const void* name, int32_t pType);

// --- run-length codes --------------------------------------------------------------------------------

// ByteRun1: unpacks exactly `len` bytes from src (srcLen bytes) into dst, a run that reaches
// past `len` being cut there; returns the source bytes used, or -1 when src ends first.
int32_t RLEUnpackBits(const uint8_t* src, int32_t srcLen, uint8_t* dst, int32_t len);
// ByteRun1 packing: replicate runs from two equal bytes (up to 128), literal runs of at most 127
// ended before three equal bytes. Returns the packed length (at most len + len / 127 + 1).
int32_t pack(const uint8_t* sptr, uint8_t* dptr, int32_t len);

// --- the IFF writer -------------------------------------------------------------------------------------

// Writes the port as a compressed PBM picture of eight planes. 8-bit ports keep their indices and palette;
// 16-bit ports are mapped to a fixed 256-colour palette, which is written as the CMAP.
// 1 on success; failures are reported through ErrorMsg.
int32_t SaveOffportToLBM(const char* name, Offport* offport);
// The fixed palette that 16-bit ports are saved with (count 0).
MPRefHandle SnapshotPalette();
// Saves the active port as "snapNN.LBM", NN the first number 00-99 whose file does not exist
// (99 is overwritten when all exist).
void ScreenSnapShot();

// --- FLIC ----------------------------------------------------------------------------------------------

// The 128-byte header's fields that decoding uses.
struct FlicHeader {
  uint32_t fileSize;
  uint16_t fileID;
  uint16_t frameCount;
  uint16_t width;
  uint16_t height;
  uint16_t pixDepth;
  uint16_t flags;
  uint32_t frameDelay;
  uint32_t frame1Offset;
  uint32_t frame2Offset;
};

struct FlicFile;

FlicFile* OpenFLIC(const void* name, int32_t pType);
void CloseFLIC(FlicFile* flic);
// The FLIC keeps reading through a read handle that it owns: closing it closes the handle.
void SetFLICOwnsHandle(FlicFile* flic);
const FlicHeader* GetFLICHeader(const FlicFile* flic);
int32_t GetFLICFrame(const FlicFile* flic);
KVPict* AllocFLICOffport(FlicFile* flic);
// Opens a FLIC and decodes its first frame; null when there is none.
KVPict* ReadFLIC(const void* name, int32_t pType);
// Positions the decoder so that the next frame decoded is toFrame. 1.
int32_t SetFLICFramePos(KVPict* pict, int32_t toFrame);
// Decodes the next frame; 1, or 0 for a null picture or when no frame is left.
int32_t ExpandFLICFrame(KVPict* pict);
