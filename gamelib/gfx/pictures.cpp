/*
 * Loads pictures and palettes by type and keeps animated ones tied to their ports. LoadPicture
 * picks a reader; the still readers send their rows to ImageScanToSurface, which builds the port
 * in isOffport, while FLICs and movies come back as picture records that hold their open
 * animation. The state is shared between messages, so one scan has to finish or abort before the
 * next begins. Library resources take the same path through KVLibPICTTranslator. The port hooks
 * have to be installed before an animated picture is disposed, because they close its animation.
 */
#include "gamelib/gfx/pictures.h"

#include <algorithm>
#include <cstring>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/file_type_tables.h"
#include "gamelib/res/little_endian_fields.h"
#include "gamelib/sound/riff_palette.h"

// The port being built by the current scan. LoadPicture clears it afterwards, so a stray later
// message cannot reach a port that now belongs to the caller.
Offport* isOffport = nullptr;
int32_t isPictType = 0;

namespace {

// Closes the animation a picture's port owns when the port is disposed.
void ClosePicture(Offport* head) {
  // The cast needs the port to be the first member of KVPict. It is also why pict->offport can be
  // handed out as an Offport and turned back later.
  auto* pict = reinterpret_cast<KVPict*>(head);
  if (pict->type == PICT_FLIC) CloseFLIC(static_cast<FlicFile*>(pict->fileData));
  if (pict->type == PICT_MOVIE && pict->fileData != nullptr) {
    auto* movie = static_cast<GLMovie*>(pict->fileData);
    movie->Close(movie);
  }
  // Cleared so that a second call finds neither a type nor data and closes nothing twice.
  pict->fileData = nullptr;
  pict->type = 0;
}

// A resource's picture goes back to its library.
void ReleasePicture(Offport* record) { DisposeKvLibDataHandleEx(record, 1); }

// New pictures start black: rows a file does not give (an IFF body that ends early, a FLIC
// frame that paints part of the picture) never show what the memory held before.
void ClearPort(Offport* port) {
  // A null port is accepted because SCAN_CREATE passes on the allocation's result unchecked.
  if (port == nullptr || port->depth <= 0 || !LockOffport(port)) return;
  // Clears the visible bytes of a row only, while rowBytes, which may be larger, steps from row to
  // row.
  const size_t rowBytes = static_cast<size_t>(port->width) * static_cast<size_t>((port->depth + 7) / 8);
  for (int32_t y = 0; y < port->height; ++y) std::memset(port->base + static_cast<size_t>(y) * port->rowBytes, 0, rowBytes);
  UnlockOffport(port);
}

// Called by every path here that makes or loads an animated picture, so the hooks are in place
// even if InitGLPict has not run. Repeating it sets the same two procedures again.
void InstallPortHooks() {
  SetOffportPictureCloseProc(ClosePicture);
  SetOffportResourceReleaseProc(ReleasePicture);
}

void StoreRow(Offport* port, const uint8_t* data, int32_t y, int32_t planeBytes, int32_t planeCount, int32_t pixelSize) {
  const int32_t w = port->width;
  // The bytes the message really carries; negative counts become 0, so a malformed row stores
  // nothing instead of reading backwards.
  const int64_t given = static_cast<int64_t>(std::max(planeBytes, 0)) * std::max(planeCount, 0);
  uint8_t* row = port->base + static_cast<size_t>(y) * port->rowBytes;
  const int32_t portBytes = w * ((port->depth + 7) / 8);
  // Every branch stores at most portBytes: the port's row, whatever the message says.
  if (pixelSize == 16) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>({w, given / 2, portBytes / 2}));
    for (int32_t x = 0; x < n; ++x) {
      uint16_t v = ReadLE16(data + 2 * x);
      // The source is 5-5-5. Red and green move up one bit and green's new low bit stays 0, so
      // 0x7FFF becomes 0xFFDF.
      if (port->pixFormat == PIXFORMAT_565) v = static_cast<uint16_t>(((v & 0x7FE0) << 1) | (v & 0x1F));
      std::memcpy(row + 2 * x, &v, 2);
    }
  } else if (pixelSize == 24 && isPictType == PICT_PCX) {
    // PCX rows hold all red bytes, then all green, then all blue; they are woven into blue, green,
    // red pixels here. Fewer than three planes would leave nothing to read at 2 * planeBytes.
    if (planeCount < 3) return;
    const int32_t n = std::min({w, planeBytes, portBytes / 3});
    for (int32_t x = 0; x < n; ++x) {
      row[3 * x] = data[2 * planeBytes + x];
      row[3 * x + 1] = data[planeBytes + x];
      row[3 * x + 2] = data[x];
    }
  } else if (pixelSize == 4) {
    std::memset(row, 0, static_cast<size_t>(w));
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(w, 8 * static_cast<int64_t>(planeBytes)));
    for (int32_t p = 0; p < planeCount && p < 8; ++p) {
      const uint8_t* plane = data + static_cast<size_t>(p) * planeBytes;
      // Sets a pixel's bit where the plane's bit is clear, so with four planes index 3 is stored
      // as 12. ReadPCX reverses its 16 colours to match.
      for (int32_t x = 0; x < n; ++x)
        if ((plane[x >> 3] & (0x80 >> (x & 7))) == 0) row[x] = static_cast<uint8_t>(row[x] | (1 << p));
    }
  } else {
    std::memcpy(row, data, static_cast<size_t>(std::min<int64_t>(portBytes, given)));
  }
}

MPRefHandle PaletteResult(MPRefHandle h) {
  // Palettes handed to a caller leave with a reference count of 0, whichever reader made them.
  if (h != nullptr) SetMPRefHandleCount(h, 0);
  return h;
}

}  // namespace

intptr_t ImageScanToSurface(int32_t msg, const void* data, int32_t y, int32_t planeBytes, int32_t planeCount,
                            int32_t pixelSize) {
  switch (msg) {
    case SCAN_CREATE:
      isPictType = planeCount;
      // Here planeBytes is the width and y the height. Depths below 8 get an 8-bit port, so a
      // 4-bit PCX is stored one byte per pixel.
      isOffport = AllocateOffport2(planeBytes, y, std::max(pixelSize, 8));
      ClearPort(isOffport);
      return reinterpret_cast<intptr_t>(isOffport);
    case SCAN_FINISH:
      return reinterpret_cast<intptr_t>(isOffport);
    case SCAN_ABORT:
      // The record goes with its pixels: nobody else holds it.
      DisposeOffport2(isOffport);
      isOffport = nullptr;
      return 0;
    case SCAN_LINE:
      // Rows outside the port are ignored without an error, so a reader cannot write beyond its
      // height.
      if (isOffport == nullptr || data == nullptr || y < 0 || y >= isOffport->height) return 0;
      if (!LockOffport(isOffport)) return 0;
      StoreRow(isOffport, static_cast<const uint8_t*>(data), y, planeBytes, planeCount, pixelSize);
      UnlockOffport(isOffport);
      return 0;
    case SCAN_PALETTE: {
      if (isOffport == nullptr || data == nullptr || pixelSize <= 0) return 0;
      // A colour map may be larger than any port can use: the first 256 entries are kept.
      MPRefHandle pal = PaletteFromTriples(static_cast<const uint8_t*>(data), pixelSize);
      if (pal == nullptr) return 0;
      // The port takes the palette and the reader gets the same handle back, which is why
      // LoadPicture can drop its own copy.
      SetOffportPalette(isOffport, pal);
      return reinterpret_cast<intptr_t>(pal);
    }
    default:
      return 0;
  }
}

Offport* LoadPicture(const void* name, int32_t pType, int32_t forceTo) {
  int32_t type = forceTo;
  // Only a file name has an extension to look at. Any other source has to come with its type in
  // forceTo, or the type stays 0.
  if (type == PICT_BY_EXTENSION) type = pType == BREAD_FILE_NAME ? GetPictureTypeFromExt(static_cast<const char*>(name)) : 0;
  MPRefHandle palette = nullptr;
  Offport* result = nullptr;
  switch (type) {
    case PICT_TGA:
      result = ReadTGA(name, pType, ImageScanToSurface, &palette);
      break;
    case PICT_LBM:
    case PICT_IFF:
      result = ReadLBM(name, pType, ImageScanToSurface, &palette);
      break;
    case PICT_PCX:
      result = ReadPCX(name, pType, ImageScanToSurface, &palette);
      break;
    case PICT_FLIC:
      // FLICs bypass the scan sink and return a KVPict, seen through its leading port.
      InstallPortHooks();
      return reinterpret_cast<Offport*>(ReadFLIC(name, pType));
    case PICT_MOVIE:
      return reinterpret_cast<Offport*>(ReadKVPictMovie(name, pType, PICT_MOVIE, 0));
    default:
      return nullptr;
  }
  isOffport = nullptr;
  return result;
}

MPRefHandle ReadRAWPal(const void* name, int32_t pType) {
  BReadID id = BReadOpen(name, pType);
  if (id == nullptr) return nullptr;
  uint8_t rgb[768];
  const int32_t got = BRead(id, rgb, sizeof(rgb));
  BReadCloseEx(id, 0);
  // All 768 bytes must be there; a shorter source gives no palette rather than a partly grey one.
  return got == static_cast<int32_t>(sizeof(rgb)) ? PaletteFromTriples(rgb, 256) : nullptr;
}

MPRefHandle LoadPalette(const void* name, int32_t pType, int32_t forceTo) {
  int32_t type = forceTo;
  if (type == PAL_BY_EXTENSION) type = pType == BREAD_FILE_NAME ? GetPaletteTypeFromExt(static_cast<const char*>(name)) : 0;
  switch (type) {
    case PAL_RIFF:
      return PaletteResult(ReadRIFFPal(name, pType));
    case PAL_ACT:
    case PAL_RAW:
      return PaletteResult(ReadRAWPal(name, pType));
    case PAL_LBM:
      return PaletteResult(ReadLBMPalette(name, pType));
    case PAL_PCX:
      return PaletteResult(ReadPCXPalette(name, pType));
    default:
      return nullptr;
  }
}

int32_t IsPictTypeStreamed(int32_t pictType) { return pictType == PICT_MOVIE ? 1 : 0; }

KVPict* AllocateKVPict(int32_t width, int32_t height, int32_t depth) {
  InstallPortHooks();
  auto* pict = static_cast<KVPict*>(AllocMPPtr(sizeof(KVPict)));
  if (pict == nullptr) return nullptr;
  // Zeroed before the port is allocated, so the disposal on the failure path does not meet
  // leftover values.
  std::memset(pict, 0, sizeof(KVPict));
  if (!AllocateOffport(&pict->offport, width, height, depth)) {
    DisposeOffport(&pict->offport);
    DeallocMPPtr(pict);
    return nullptr;
  }
  ClearPort(&pict->offport);
  // Marks the port as the head of a KVPict. FlicPicture tests this bit before it casts, since a
  // plain port has no fields behind it.
  pict->offport.info = static_cast<int16_t>(pict->offport.info | OFFPORT_INFO_PICTURE);
  pict->fileData = nullptr;
  pict->userData = 0;
  return pict;
}

KVPict* ReadKVPictMovie(const void* name, int32_t pType, int32_t type, int32_t options) {
  GLMovie* movie = GLMovie_Open(name, pType, 3, 0, 0);
  if (movie == nullptr) return nullptr;
  KVPict* pict = AllocateKVPict(movie->width, movie->height, (options & 1) ? -1 : glUsePixDepth);
  if (pict == nullptr) {
    // The handle the movie was opened from stays the caller's, who still holds it on failure.
    if (auto* media = static_cast<tagSMKMovieMedia*>(movie->pData); media != nullptr && movie->type == SMK_MOVIE_TYPE)
      media->fd = -1;
    movie->Close(movie);
    return nullptr;
  }
  // From here the picture owns the movie, and ClosePicture closes it with the port. The movie
  // points back at the port inside the record, so the record must not move.
  pict->fileData = movie;
  pict->info = 1;
  pict->type = type;
  movie->pOffport = &pict->offport;
  return pict;
}

namespace {

// Gives the record only for a picture that holds an open FLIC. The three functions below treat
// everything else, movies included, as having no frames.
KVPict* FlicPicture(Offport* offport) {
  if (offport == nullptr || (offport->info & OFFPORT_INFO_PICTURE) == 0) return nullptr;
  auto* pict = reinterpret_cast<KVPict*>(offport);
  return pict->type == PICT_FLIC && pict->fileData != nullptr ? pict : nullptr;
}

}  // namespace

int32_t GetKVPictFrame(Offport* offport, int32_t* maxFrame) {
  KVPict* pict = FlicPicture(offport);
  const auto* flic = pict != nullptr ? static_cast<const FlicFile*>(pict->fileData) : nullptr;
  if (maxFrame != nullptr) *maxFrame = flic != nullptr ? GetFLICHeader(flic)->frameCount : 0;
  return flic != nullptr ? GetFLICFrame(flic) : 0;
}

int32_t GetKVPictRate(Offport* offport) {
  KVPict* pict = FlicPicture(offport);
  return pict != nullptr ? static_cast<int32_t>(GetFLICHeader(static_cast<const FlicFile*>(pict->fileData))->frameDelay) : 0;
}

int32_t DrawKVPictFrame(Offport* offport, int32_t frame) {
  KVPict* pict = FlicPicture(offport);
  // A port without a FLIC has nothing to draw and counts as success; 0 is left for a FLIC that
  // could not supply the frame.
  if (pict == nullptr) return 1;
  const int32_t positioned = SetFLICFramePos(pict, frame);
  if (positioned == 0) return 0;
  return ExpandFLICFrame(pict);
}

intptr_t KVLibPICTTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg) {
  if (entry == nullptr) return 0;
  if (msg == KVLIB_MSG_LOAD || msg == KVLIB_MSG_LOAD_STREAM) {
    // A resource starts with its picture type as four little-endian bytes, and the picture
    // follows. Hence the minimum size of 4, and the 4 added to the offset and taken from the size
    // below.
    uint8_t word[4];
    if (entry->offset < 0 || entry->size < 4 || !KvLibDataInFile(lib, entry->offset, entry->size) ||
        LoadKvLibDataToPtr(lib, entry->offset, 4, word) != 0)
      return 0;
    const int32_t type = static_cast<int32_t>(ReadLE32(word));
    // Pictures that keep reading after the load (movies, FLICs) get a read handle of their own:
    // later loads move the library's shared one.
    const bool keepsReading = type == PICT_MOVIE || type == PICT_FLIC;
    int32_t fd = OpenKvLibFile(lib);
    if (keepsReading) {
      fd = CreateKvLibFilePointer(lib, 1);
      if (fd == -1) return 0;
      if (PLSeek(fd, entry->offset + 4, P_SEEK_SET) == -1) {
        PClose(fd);
        return 0;
      }
    }
    if (fd == -1) return 0;
    const BReadStreamDesc desc{BREAD_FILE_HANDLE, reinterpret_cast<const void*>(static_cast<intptr_t>(fd)),
                               entry->size - 4};
    Offport* pict = LoadPicture(&desc, BREAD_DESCRIPTOR, type);
    if (pict == nullptr) {
      // Only a handle made for this picture is closed here; the library's shared one stays open
      // for other loads.
      if (keepsReading) PClose(fd);
      return 0;
    }
    // Set only after a successful load, so a failed one closes the handle just once, above.
    if (type == PICT_FLIC) SetFLICOwnsHandle(static_cast<FlicFile*>(reinterpret_cast<KVPict*>(pict)->fileData));
    pict->info = static_cast<int16_t>(pict->info | OFFPORT_INFO_RESOURCE);
    ClearKvLibDataHandle(entry);
    entry->handle = pict;
    // The entry is returned, not the picture, which callers find in entry->handle.
    return reinterpret_cast<intptr_t>(entry);
  }
  if (msg == KVLIB_MSG_DISPOSE) {
    if (auto* pict = static_cast<Offport*>(entry->handle)) {
      // The port goes first, as its close hook still needs the record that DeallocMPPtr then
      // frees.
      DisposeOffport(pict);
      DeallocMPPtr(pict);
    }
    ClearKvLibDataHandle(entry);
    return 1;
  }
  return 0;
}

int32_t InitGLPict(int32_t options) {
  InstallPortHooks();
  KVLibRegisterTranslator(PICT_TYPE_CODE, KVLibPICTTranslator);
  return 1;
}

void ShutdownGLPict() {}
