/*
 * Turns a short image id into a 200 x 200 port by way of cached file bytes. A frame request takes
 * the neutral picture's bytes from one cache and the difference bytes from another, patches a copy
 * and converts that copy with BMP8ToOffport; a neutral request converts the cached bytes directly.
 * Both raw caches look in their node list first, then read a file and hand the buffer to AddData.
 * The port cache stands in front of another cache and keeps the ports it returns. The shared
 * difference cache holds a plain pointer to the shared neutral cache, so the neutral one is
 * created first and deleted last.
 */
#include "presentation/headfilm/head_caches.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "platform/clock.h"
#include "platform/state_reset.h"
#include "presentation/headfilm/head_compression.h"
#include "presentation/presentation_services.h"

HeadBMPCache* pHeadNeutralCache = nullptr;
HeadDiffCache* pHeadMainCache = nullptr;

// The difference cache goes first because it points at the neutral one. Nulling both pointers lets
// a later CreateHeadCaches delete null instead of a freed object.
KESTRANE_STATE_RESET(kResetState, [] {
  delete pHeadMainCache;
  pHeadMainCache = nullptr;
  delete pHeadNeutralCache;
  pHeadNeutralCache = nullptr;
});

namespace {

constexpr size_t kPathBytes = 1024;
constexpr uint32_t kBitsPerPixelOffset = 28;
constexpr uint32_t kColourTableOffset = 54;
// A plain .BMP picture or a difference is never near this; larger files are not read.
constexpr uint32_t kRawFileLimit = kHeadDecodedLimit;

// Each byte is widened before its shift, so a top byte of 0x80 or more never lands in the sign bit
// of an int. Bytes 10 27 00 00 give 10000, whatever the alignment of p.
uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Cached items are released with std::free, so vector contents move into a malloc block. Empty
// input still gets one byte, which leaves null to mean out of memory alone.
uint8_t* ToMallocBuffer(const std::vector<uint8_t>& bytes) {
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (buffer != nullptr && !bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return buffer;
}

}  // namespace

// Dots, colons and path separators are refused, so an id cannot name another folder or extension.
// The length test precedes the character test: with maxChars 8, a ninth character ends the scan at
// once.
bool IsHeadPathId(const char* id, int maxChars) {
  if (id == nullptr || id[0] == '\0') return false;
  int length = 0;
  for (; id[length] != '\0'; ++length) {
    if (length >= maxChars) return false;
    // std::isalnum is undefined for negative values other than EOF, which a plain char above 0x7F
    // could be.
    const unsigned char c = static_cast<unsigned char>(id[length]);
    if (!std::isalnum(c) && c != ' ') return false;
  }
  return true;
}

// The offsets are fixed and the header's own width, height and pixel offset are not consulted; the
// size test is what covers every read below. Collapsing the palette once leaves a single table
// lookup per pixel.
Offport* BMP8ToOffport(const uint8_t* picture, size_t size) {
  if (picture == nullptr || size < kHeadPictureBytes) return nullptr;
  const uint16_t bitsPerPixel = static_cast<uint16_t>(picture[kBitsPerPixelOffset] |
                                                      picture[kBitsPerPixelOffset + 1] << 8);
  if (bitsPerPixel != 8) return nullptr;
  Offport* port = AllocateOffport2(kHeadImageSize, kHeadImageSize, 16);
  if (port == nullptr) return nullptr;

  // The colour table as a palette record, collapsed to the port's pixel words.
  alignas(KVPalette) uint8_t record[KV_PALETTE_HEAD_BYTES + 4 * KV_PALETTE_MAX_COLORS];
  auto* palette = reinterpret_cast<KVPalette*>(record);
  palette->refCount = 0;
  palette->colorCount = KV_PALETTE_MAX_COLORS;
  palette->rangeCount = 0;
  palette->info = 0;
  KVRGB* entries = KVPaletteEntries(palette);
  for (int i = 0; i < KV_PALETTE_MAX_COLORS; ++i) {
    const uint8_t* quad = picture + kColourTableOffset + 4 * i;
    // The file stores blue first, so quad[2] is red. Entry 3, for example, comes from bytes 66 to
    // 68.
    entries[i] = KVRGB{quad[2], quad[1], quad[0], 1};
  }
  CollapseKVPalette(palette, port->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565);
  const KVRGB16* words = KVPaletteWords(palette);

  // The base address and row stride are used only between the lock and the unlock; a port that
  // cannot be locked is disposed of here, as the caller never sees it.
  if (!LockOffport(port)) {
    DisposeOffport2(port);
    return nullptr;
  }
  for (int y = 0; y < kHeadImageSize; ++y) {
    // Port row 0 reads file row 199, at byte 1078 + 199 * 200 = 40878. rowBytes counts bytes, so
    // it is added before the cast to 16-bit pixels.
    const uint8_t* source = picture + kHeadPixelOffset + (kHeadImageSize - 1 - y) * kHeadImageSize;
    auto* row = reinterpret_cast<uint16_t*>(port->base + static_cast<ptrdiff_t>(y) * port->rowBytes);
    for (int x = 0; x < kHeadImageSize; ++x) row[x] = words[source[x]];
  }
  UnlockOffport(port);
  return port;
}

// Two positions advance separately: base by 8 through the picture, pos through the difference by
// what is consumed. With count 10, the bytes 81 11 22 40 33 after the count put 11 at position 0,
// 22 at 7 and 33 at 9.
bool ApplyHeadDifference(uint8_t* picture, size_t pictureSize, const uint8_t* diff, size_t diffSize) {
  if (picture == nullptr || diff == nullptr || diffSize < 4) return false;
  const uint32_t count = ReadLE32(diff);
  // Writes happen only at positions below count, so this one test keeps them all inside the
  // picture.
  if (count > pictureSize) return false;
  size_t pos = 4;
  for (uint32_t base = 0; base < count; base += 8) {
    if (pos >= diffSize) return false;
    const uint8_t mask = diff[pos++];
    for (int bit = 7; bit >= 0; --bit) {
      const uint32_t at = base + static_cast<uint32_t>(7 - bit);
      if ((mask & (1u << bit)) == 0 || at >= count) continue;
      if (pos >= diffSize) return false;
      picture[at] = diff[pos++];
    }
  }
  return true;
}

// --- HeadCache ---------------------------------------------------------------------------------

HeadCache::~HeadCache() {
  // The derived part is already gone here, so the virtual call resolves to HeadCache::ReleaseData
  // and std::free.
  ReleaseAll();
  std::free(szImagePath);
}

void HeadCache::ReleaseData(void* data) { std::free(data); }

// Leaves an empty list behind, so the base destructor's second call after HeadOffportCache's own
// does nothing.
void HeadCache::ReleaseAll() {
  HeadNode* node = pHeadList;
  while (node != nullptr) {
    HeadNode* next = node->pNext;
    ReleaseData(node->pImageData);
    delete node;
    node = next;
  }
  pHeadList = nullptr;
  numCacheItems = 0;
}

// The old folder is freed only once the copy is complete, so a failure keeps it and folder may
// even be the present path. Items already cached stay, since nodes are keyed by id alone.
int HeadCache::SetImagePath(const char* folder) {
  if (folder == nullptr) folder = "";
  size_t length = std::strlen(folder);
  const bool hasSeparator = length > 0 && folder[length - 1] == '\\';
  char* copy = static_cast<char*>(std::malloc(length + (hasSeparator ? 1 : 2)));
  if (copy == nullptr) return -4;
  std::memcpy(copy, folder, length);
  if (!hasSeparator) copy[length++] = '\\';
  copy[length] = '\0';
  std::free(szImagePath);
  szImagePath = copy;
  return 0;
}

// A hit renews the tick but leaves the node in its place. The pointer returned is good only until
// a later AddData evicts that node.
void* HeadCache::FindData(const char* id, unsigned long* size) {
  if (id == nullptr) return nullptr;
  for (HeadNode* node = pHeadList; node != nullptr; node = node->pNext) {
    if (std::strncmp(node->szID, id, kHeadIdChars) != 0) continue;
    node->lastTouched = plat::GetTickCount();
    if (size != nullptr) *size = node->size;
    return node->pImageData;
  }
  return nullptr;
}

// Does not look for an existing id; callers try FindData first. A second item under one id would
// hide the older, as searches start at the head.
int HeadCache::AddData(const char* id, void* data, unsigned long size) {
  if (id == nullptr) return -1;
  // At most one node goes per call, so a limit set below the present count stops growth without
  // shrinking the list.
  if (cacheSize > 0 && numCacheItems >= cacheSize) {
    // The node touched longest ago; among equal ticks the one nearest the head (added last).
    HeadNode* victim = pHeadList;
    if (victim == nullptr) return -1;
    for (HeadNode* node = victim->pNext; node != nullptr; node = node->pNext) {
      if (node->lastTouched < victim->lastTouched) victim = node;
    }
    if (victim->pPrevious != nullptr) victim->pPrevious->pNext = victim->pNext;
    else pHeadList = victim->pNext;
    if (victim->pNext != nullptr) victim->pNext->pPrevious = victim->pPrevious;
    ReleaseData(victim->pImageData);
    delete victim;
    --numCacheItems;
  }
  HeadNode* node = new (std::nothrow) HeadNode{};
  if (node == nullptr) return -4;
  // strncpy writes no terminator when the id has 9 or more characters, hence the explicit one
  // below.
  std::strncpy(node->szID, id, kHeadIdChars);
  node->szID[kHeadIdChars] = '\0';
  node->pImageData = data;
  node->size = size;
  node->lastTouched = plat::GetTickCount();
  node->pPrevious = nullptr;
  node->pNext = pHeadList;
  if (pHeadList != nullptr) pHeadList->pPrevious = node;
  pHeadList = node;
  ++numCacheItems;
  return 0;
}

bool HeadCache::BuildPath(const char* id, const char* extension, char* out, size_t outSize) const {
  if (!IsHeadPathId(id, kHeadIdChars)) return false;
  // snprintf returns the length it needed, so a result of outSize or more means a truncated name,
  // which is refused.
  const int written = std::snprintf(out, outSize, "%s%s%s", GetImagePath(), id, extension);
  return written > 0 && static_cast<size_t>(written) < outSize;
}

// --- HeadBMPCache ------------------------------------------------------------------------------

uint8_t* HeadBMPCache::GetBMPImage(const char* id, unsigned long* size) {
  unsigned long found = 0;
  if (void* cached = FindData(id, &found)) {
    if (size != nullptr) *size = found;
    return static_cast<uint8_t*>(cached);
  }
  char path[kPathBytes];
  uint8_t* picture = nullptr;
  unsigned long length = 0;
  // Each later format is tried while picture is still null, so a file that is present but does not
  // decode also falls through to the next one.
  if (BuildPath(id, ".HZB", path, sizeof(path))) picture = LZSSFile2Buffer(path, &length);
  if (picture == nullptr && BuildPath(id, ".HRB", path, sizeof(path))) {
    picture = RLEFile2Buffer(path, &length);
  }
  if (picture == nullptr && BuildPath(id, ".BMP", path, sizeof(path))) {
    std::vector<uint8_t> bytes;
    if (ReadHeadFile(path, &bytes, kRawFileLimit)) {
      picture = ToMallocBuffer(bytes);
      length = static_cast<unsigned long>(bytes.size());
    }
  }
  if (picture == nullptr) return nullptr;
  // Ownership passes to the cache only on 0; after any other result the buffer still has to be
  // freed here.
  if (AddData(id, picture, length) != 0) {
    std::free(picture);
    return nullptr;
  }
  if (size != nullptr) *size = length;
  return picture;
}

Offport* HeadBMPCache::GetImage(const char* id) {
  unsigned long size = 0;
  const uint8_t* picture = GetBMPImage(id, &size);
  return picture != nullptr ? BMP8ToOffport(picture, size) : nullptr;
}

// --- HeadDiffCache -----------------------------------------------------------------------------

uint8_t* HeadDiffCache::GetDiffImage(const char* id, unsigned long* size) {
  unsigned long found = 0;
  if (void* cached = FindData(id, &found)) {
    if (size != nullptr) *size = found;
    return static_cast<uint8_t*>(cached);
  }
  char path[kPathBytes];
  std::vector<uint8_t> bytes;
  // The folder is this object's own, set apart from the neutral cache's. The contents are not
  // checked here but by ApplyHeadDifference on each rebuild.
  if (!BuildPath(id, ".HDF", path, sizeof(path)) || !ReadHeadFile(path, &bytes, kRawFileLimit)) {
    return nullptr;
  }
  uint8_t* diff = ToMallocBuffer(bytes);
  if (diff == nullptr) return nullptr;
  if (AddData(id, diff, static_cast<unsigned long>(bytes.size())) != 0) {
    std::free(diff);
    return nullptr;
  }
  if (size != nullptr) *size = static_cast<unsigned long>(bytes.size());
  return diff;
}

// Testing the characters in order keeps a one-character id from being read past its end. Id "AB3"
// leads to neutral "ABN".
Offport* HeadDiffCache::GetImage(const char* id) {
  if (id == nullptr || id[0] == '\0' || id[1] == '\0' || pNeutralCache == nullptr) return nullptr;
  const char neutralId[4] = {id[0], id[1], 'N', '\0'};
  unsigned long neutralSize = 0;
  const uint8_t* neutral = pNeutralCache->GetBMPImage(neutralId, &neutralSize);
  if (neutral == nullptr) return nullptr;
  unsigned long diffSize = 0;
  const uint8_t* diff = GetDiffImage(id, &diffSize);
  if (diff == nullptr) return nullptr;
  // The neutral bytes belong to the cache and serve other frames, so the patch goes into a copy.
  // Loading the difference cannot evict them, because it adds to a different list.
  std::vector<uint8_t> frame(neutral, neutral + neutralSize);
  if (!ApplyHeadDifference(frame.data(), frame.size(), diff, diffSize)) return nullptr;
  return BMP8ToOffport(frame.data(), frame.size());
}

// --- HeadOffportCache --------------------------------------------------------------------------

HeadOffportCache::~HeadOffportCache() { ReleaseAll(); }

void HeadOffportCache::ReleaseData(void* data) {
  if (data != nullptr) DisposeOffport2(static_cast<Offport*>(data));
}

Offport* HeadOffportCache::GetImage(const char* id) {
  if (void* cached = FindData(id, nullptr)) return static_cast<Offport*>(cached);
  if (pHeadCache == nullptr) return nullptr;
  Offport* port = pHeadCache->GetImage(id);
  if (port == nullptr) return nullptr;
  // The cache takes the port over, so the source must hand out a new port each time; one that
  // keeps its own ports would give them two owners.
  if (AddData(id, port, 0) != 0) {
    DisposeOffport2(port);
    return nullptr;
  }
  return port;
}

// --- start-up ----------------------------------------------------------------------------------

void CreateHeadCaches() {
  // Anything still pointing at the old caches must be finished with before this call. Only the
  // difference cache gets a limit; the neutral one keeps its default of 0 and never evicts.
  delete pHeadMainCache;
  delete pHeadNeutralCache;
  pHeadNeutralCache = new HeadBMPCache();
  pHeadMainCache = new HeadDiffCache(pHeadNeutralCache);
  pHeadMainCache->SetCacheSize(kHeadMainCacheSize);
}

// Has no effect until CreateHeadCaches has run, and leaves the difference cache's folder alone.
void SetHeadNeutralFolder(const char* folder) {
  if (pHeadNeutralCache != nullptr) pHeadNeutralCache->SetImagePath(folder);
}

// Loads only the bytes and makes no port. The id is the full neutral id, such as "ABN", which is
// the key HeadDiffCache::GetImage looks up later.
int PreloadHeadNeutral(const char* id) {
  return pHeadNeutralCache != nullptr && pHeadNeutralCache->GetBMPImage(id, nullptr) != nullptr ? 1 : 0;
}
