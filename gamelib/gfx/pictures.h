// Pictures: whole images loaded from picture files (TGA, IFF, FLIC, PCX) or movies into ports
// of their own, palettes loaded from palette files, and the 'PICT' resource that wraps a
// picture file behind a 4-byte picture type. Every still-picture reader hands its rows and
// palette to one scan-line sink, which builds the picture's port.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/res/resource_library.h"

constexpr uint32_t PICT_TYPE_CODE = KVLibCode('P', 'I', 'C', 'T');

// Picture types: LoadPicture's forceTo and a 'PICT' resource's first word.
enum : int32_t {
  PICT_BY_EXTENSION = 0,
  PICT_TGA = 1,
  PICT_LBM = 2,
  PICT_IFF = 3,
  PICT_FLIC = 4,
  PICT_PCX = 5,
  PICT_MOVIE = 6,  // the only streamed type
};

// Palette types: LoadPalette's forceTo.
enum : int32_t {
  PAL_BY_EXTENSION = 0,
  PAL_RIFF = 1,
  PAL_ACT = 2,
  PAL_RAW = 3,
  PAL_LBM = 4,
  PAL_PCX = 5,
};

// A port with animation data; the port comes first, so the record is a port too.
struct KVPict {
  Offport offport;  // info 0x1: owns its animation; 0x8: owned by a 'PICT' resource
  int32_t type;     // PICT_FLIC, PICT_MOVIE, or 0
  int32_t info;     // 1 for a movie picture
  void* fileData;   // the open FLIC (FlicFile) or the movie
  intptr_t userData;
};

// Scan-line sink messages.
enum : int32_t {
  SCAN_CREATE = 0,   // y = height, planeBytes = width, planeCount = picture type, pixelSize = bits
  SCAN_FINISH = 1,
  SCAN_ABORT = 2,
  SCAN_LINE = 3,     // data = the row, y = row number, planeBytes x planeCount bytes given
  SCAN_PALETTE = 4,  // data = pixelSize {red, green, blue} triples
};
using PictureScanProc = intptr_t (*)(int32_t msg, const void* data, int32_t y, int32_t planeBytes, int32_t planeCount,
                                     int32_t pixelSize);

// The picture being built between the messages of one load (loads do not nest).
extern Offport* isOffport;
extern int32_t isPictType;

// The sink over isOffport. Rows outside the port are ignored; a row never stores more than
// the port's row nor reads more than the planeBytes x planeCount bytes it was given.
intptr_t ImageScanToSurface(int32_t msg, const void* data, int32_t y, int32_t planeBytes, int32_t planeCount,
                            int32_t pixelSize);

// name and pType as the buffered reader takes them. Null on any failure.
Offport* LoadPicture(const void* name, int32_t pType, int32_t forceTo);
// A palette handle with reference count 0, or null.
MPRefHandle LoadPalette(const void* name, int32_t pType, int32_t forceTo);
// 768 bytes as 256 colours; null when fewer can be read.
MPRefHandle ReadRAWPal(const void* name, int32_t pType);
int32_t IsPictTypeStreamed(int32_t pictType);

KVPict* AllocateKVPict(int32_t width, int32_t height, int32_t depth);
// Opens a movie picture (type 6); options bit 0: a record without pixels.
KVPict* ReadKVPictMovie(const void* name, int32_t pType, int32_t type, int32_t options);
// For a FLIC picture: the last decoded frame (-1 before the first) and the frame count.
int32_t GetKVPictFrame(Offport* offport, int32_t* maxFrame);
int32_t GetKVPictRate(Offport* offport);
// Decodes frame `frame` of a FLIC picture into its port; 1 for other ports.
int32_t DrawKVPictFrame(Offport* offport, int32_t frame);

intptr_t KVLibPICTTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);
// Registers the 'PICT' translator and the ports' picture hooks. 1.
int32_t InitGLPict(int32_t options);
void ShutdownGLPict();
