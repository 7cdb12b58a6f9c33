/*
 * Finds, draws, measures, loads and upgrades sprite images that stay in memory as raw
 * little-endian bytes. A lookup goes from set list to set definition to frame list to frame, and
 * the frame word's low 24 bits then name a tile in the image's library. That library and the
 * derived 3-D limits are kept in sgImages, keyed by image address, and the load message of
 * KVLibIMGTranslator fills it. Loading checks every table's bounds first, so the accessors read
 * without checking the image size. Disposal needs the record until the tiles are gone.
 */
#include "gamelib/gfx/image_sets.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamelib/core/byte_utils.h"
#include "gamelib/core/error_log.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/rectangles.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

const uint8_t* B(const void* p) { return static_cast<const uint8_t*>(p); }
// Counts are read signed, so a damaged count shows up as negative and LayoutFits can reject it.
// Offsets go through U32 instead and cannot be negative once widened to 64 bits.
int32_t I32(const void* p, int32_t at) { return static_cast<int32_t>(ReadLE32(B(p) + at)); }
uint32_t U32(const void* p, int32_t at) { return ReadLE32(B(p) + at); }
// Stores the low half first: 0x00020001 becomes the bytes 01 00 02 00, the order ReadLE32 expects.
void PutU32(uint8_t* p, uint32_t v) {
  WriteLE16(p, v & 0xFFFF);
  WriteLE16(p + 2, v >> 16);
}

// What the image's bytes do not hold: its library and the sets' derived information.
struct ImageRecord {
  const ImageDef* image;
  MPHandle lib;
  // Sized to the image's set count at load, so an index found by ExactSetIndex is in range. A null
  // slot means nothing has been derived for that set; a filled one is owned by this record.
  std::vector<ImageSetInfo*> setInfo;  // by set-list index
};
std::vector<ImageRecord> sgImages;

// The result points into the sgImages vector, so adding or erasing a record can invalidate it.
// Fetch it again after anything that loads or disposes an image.
ImageRecord* RecordOf(const ImageDef* pImg) {
  for (ImageRecord& r : sgImages)
    if (r.image == pImg) return &r;
  return nullptr;
}

// The line comes from the caller's __LINE__, so the report tells which entry point was given the
// null image.
void CheckImage(const ImageDef* pImg, int32_t line) {
  if (pImg == nullptr) debugfail(line, "img");
}

// Entries follow the 24-byte image head, 8 bytes each, so entry 2 is at byte 40. The index is not
// checked here; callers keep it below ImgSetCount.
ImageSetList* SetListAt(ImageDef* pImg, int32_t index) {
  return reinterpret_cast<ImageSetList*>(reinterpret_cast<uint8_t*>(pImg) + kImageDefSize +
                                         kImageSetListSize * index);
}

// An entry's second word is the definition's byte offset from the start of the image. Two entries
// may hold the same offset and so share one definition.
ImageSetDef* SetDefOf(ImageDef* pImg, const ImageSetList* entry) {
  return reinterpret_cast<ImageSetDef*>(reinterpret_cast<uint8_t*>(pImg) + U32(entry, 4));
}

// Compares all 32 bits, child index included, so asking for a parent never yields one of its
// children. With duplicate types the first entry wins.
int32_t ExactSetIndex(ImageDef* pImg, uint32_t setType) {
  const int32_t n = ImgSetCount(pImg);
  for (int32_t i = 0; i < n; ++i)
    if (ImgSetListType(SetListAt(pImg, i)) == setType) return i;
  return -1;
}

// The offset table starts after the 64-byte head, so this works on the version 2 layout only. Its
// offsets count from the definition, not from the image. A null set is passed on as null, which
// lets callers chain lookups without a test in between.
ImageFrameListHeader* FrameListOf(ImageSetDef* set, int32_t subSet) {
  if (set == nullptr || subSet < 0 || subSet >= ImgSetFrameListCount(set)) return nullptr;
  return reinterpret_cast<ImageFrameListHeader*>(reinterpret_cast<uint8_t*>(set) +
                                                 U32(set, kImageSetDefSize + 4 * subSet));
}

ImageFrame* FrameOf(ImageFrameListHeader* fl, int32_t part, int32_t frame) {
  if (fl == nullptr || part < 0 || frame < 0 || part >= ImgFrameListParts(fl) || frame >= ImgFrameListFrames(fl))
    return nullptr;
  // The grid is stored part by part, with all animation frames of a part together. With 5 frames
  // per part, part 2 frame 3 is index 2 * 5 + 3 = 13, at byte 32 + 8 * 13 = 136 of the frame list.
  const int32_t index = part * ImgFrameListFrames(fl) + frame;
  return reinterpret_cast<ImageFrame*>(reinterpret_cast<uint8_t*>(fl) + kImageFrameListHeaderSize +
                                       kImageFrameSize * index);
}

// The frame word carries flags above bit 23, so they are masked off before the rest is used as a
// tile ID.
MPHandle TileFor(const ImageDef* pImg, uint32_t word) {
  return KvLibMemHandle(GetKvLibDataHandleEx(ImgGetLibrary(pImg), TILE_TYPE_CODE,
                                             static_cast<intptr_t>(word & IMG_FRAME_ID_MASK), KVLIB_ID_VALUE, 0));
}

// Walks the sets that ImgDraw draws for (setType, dir, frame): visit(frame, dx, dy) for each
// frame of each part that is drawn, with the offset of its set.
template <typename Visit>
void ForEachDrawnFrame(ImageDef* pImg, uint32_t setType, int32_t dir, int32_t frame, Visit visit) {
  // These carry over from one set to the next: a child is placed by the direction of the parent
  // that came before it in the set list. A child listed ahead of any parent uses direction 0.
  int32_t dx = 0, dy = 0, parentDir = 0;
  for (int32_t index = 0;; ++index) {
    uint32_t id = 0;
    ImageSetDef* set = ImgGetChildSetDef(pImg, setType, index, &id);
    if (set == nullptr) break;
    // Only the set whose full type was asked for follows the animation frame; its relatives stay
    // on frame 0. Asking for a child type therefore animates that child and holds the parent
    // still.
    const int32_t column = id == setType ? frame : 0;
    const int32_t count = ImgSetFrameListCount(set);
    if ((id >> 24) == 0) {
      parentDir = dir;
      dx = dy = 0;
    } else if (parentDir >= 0 && parentDir < count) {
      // The offset comes from the child's own list for the parent's direction. When the child has
      // too few lists for that, dx and dy keep what the previous set left.
      ImageFrameListHeader* own = FrameListOf(set, parentDir);
      dx = ImgFrameListDx(own);
      dy = ImgFrameListDy(own);
    }
    ImageFrameListHeader* fl = FrameListOf(set, dir);
    // A set without this direction or frame is passed over, and the walk goes on with the
    // remaining sets.
    if (fl == nullptr || column < 0 || column >= ImgFrameListFrames(fl)) continue;
    const int32_t parts = ImgFrameListParts(fl);
    // Parts are visited in rising order, so when drawing, later parts land on top. Both indexes
    // are in range here, so FrameOf cannot return null.
    for (int32_t p = 0; p < parts; ++p) visit(FrameOf(fl, p, column), dx, dy);
  }
}

// Where the set list places the set definitions, each once, in rising order. Sets may share a
// definition, so what a definition holds is checked and upgraded once, not once per set.
// Assumes the set list lies inside the image.
std::vector<int64_t> DistinctSetDefs(const uint8_t* p) {
  const int64_t sets = I32(p, 20);
  std::vector<int64_t> defs(static_cast<size_t>(sets));
  for (int64_t i = 0; i < sets; ++i) defs[i] = U32(p, static_cast<int32_t>(kImageDefSize + kImageSetListSize * i + 4));
  std::sort(defs.begin(), defs.end());
  defs.erase(std::unique(defs.begin(), defs.end()), defs.end());
  return defs;
}

// 1 when every table of the image lies inside its size bytes. setHead is the size of a set
// definition before its frame list offsets (64 in version 2, 12 before). Each distinct definition
// and frame list is checked once, so the time follows the image's size whatever it shares.
bool LayoutFits(const uint8_t* p, int64_t size, int64_t setHead) {
  if (p == nullptr || size < kImageDefSize) return false;
  const int64_t sets = I32(p, 20);
  // The set list has to fit before DistinctSetDefs may read it. The 64-bit arithmetic keeps a huge
  // count from wrapping round to a small size.
  if (sets < 0 || kImageDefSize + kImageSetListSize * sets > size) return false;
  std::vector<int64_t> frameLists;
  for (const int64_t at : DistinctSetDefs(p)) {
    // The head must fit before its list count is read, and the offset table must fit before its
    // entries are read.
    if (at + setHead > size) return false;
    const int64_t lists = I32(p, static_cast<int32_t>(at));
    if (lists < 0 || at + setHead + 4 * lists > size) return false;
    for (int64_t j = 0; j < lists; ++j) frameLists.push_back(at + U32(p, static_cast<int32_t>(at + setHead + 4 * j)));
  }
  std::sort(frameLists.begin(), frameLists.end());
  frameLists.erase(std::unique(frameLists.begin(), frameLists.end()), frameLists.end());
  for (const int64_t fl : frameLists) {
    if (fl + kImageFrameListHeaderSize > size) return false;
    // Widened before multiplying, since two 16-bit counts of 65535 give a product too large for 32
    // bits.
    const int64_t frames = static_cast<int64_t>(ReadLE16(p + fl + 28)) * ReadLE16(p + fl + 30);
    if (fl + kImageFrameListHeaderSize + kImageFrameSize * frames > size) return false;
  }
  return true;
}

// Frees the derived blocks and drops the record. It can stop at the first match because loading
// forgets an address before recording it again, so an image has at most one record.
void ForgetImage(const ImageDef* pImg) {
  for (size_t i = 0; i < sgImages.size(); ++i) {
    if (sgImages[i].image != pImg) continue;
    for (ImageSetInfo* info : sgImages[i].setInfo) DeallocMPPtr(info);
    sgImages.erase(sgImages.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

}  // namespace

// --- fields ----------------------------------------------------------------------------------------

int32_t ImgVersion(const ImageDef* pImg) { return I32(pImg, 0); }
uint32_t ImgID(const ImageDef* pImg) { return U32(pImg, 4); }
int32_t ImgSetCount(const ImageDef* pImg) { return I32(pImg, 20); }
int32_t ImgSetField(const ImageSetDef* set, int32_t offset) { return I32(set, offset); }
uint32_t ImgSetListType(const ImageSetList* entry) { return U32(entry, 0); }
// A frame list header holds three 8-byte rectangles, then a signed offset pair at 24 and 26, then
// two unsigned 16-bit counts at 28 and 30.
int16_t ImgFrameListDx(const ImageFrameListHeader* fl) { return static_cast<int16_t>(ReadLE16(B(fl) + 24)); }
int16_t ImgFrameListDy(const ImageFrameListHeader* fl) { return static_cast<int16_t>(ReadLE16(B(fl) + 26)); }
int32_t ImgFrameListParts(const ImageFrameListHeader* fl) { return ReadLE16(B(fl) + 28); }
int32_t ImgFrameListFrames(const ImageFrameListHeader* fl) { return ReadLE16(B(fl) + 30); }
// Frame positions are signed, so a part can lie left of or above the drawing point.
int16_t ImgFrameXOff(const ImageFrame* f) { return static_cast<int16_t>(ReadLE16(B(f))); }
int16_t ImgFrameYOff(const ImageFrame* f) { return static_cast<int16_t>(ReadLE16(B(f) + 2)); }
uint32_t ImgFrameWord(const ImageFrame* f) { return U32(f, 4); }

MPHandle ImgGetLibrary(const ImageDef* pImg) {
  const ImageRecord* r = RecordOf(pImg);
  return r != nullptr ? r->lib : nullptr;
}

// --- lookups ----------------------------------------------------------------------------------------

ImageSetList* ImgGetSetListEntry(ImageDef* pImg, uint32_t setType) {
  CheckImage(pImg, __LINE__);
  const int32_t i = ExactSetIndex(pImg, setType);
  return i < 0 ? nullptr : SetListAt(pImg, i);
}

ImageSetDef* ImgGetSetDef(ImageDef* pImg, uint32_t setType) {
  ImageSetList* entry = ImgGetSetListEntry(pImg, setType);
  return entry == nullptr ? nullptr : SetDefOf(pImg, entry);
}

ImageSetDef* ImgGetChildSetDef(ImageDef* pImg, uint32_t setType, int32_t index, uint32_t* resultID) {
  CheckImage(pImg, __LINE__);
  const int32_t n = ImgSetCount(pImg);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t type = ImgSetListType(SetListAt(pImg, i));
    if (((type ^ setType) & IMG_SET_TYPE_MASK) != 0) continue;
    // Counts down over the matches in set-list order, whatever their child indexes are. With index
    // 1 the first match is passed over and the second returned; a negative index gives the first
    // match.
    if (index-- > 0) continue;
    if (resultID != nullptr) *resultID = type;
    return SetDefOf(pImg, SetListAt(pImg, i));
  }
  return nullptr;
}

int32_t ImgGetChildSetDefCount(ImageDef* pImg, uint32_t setType) {
  CheckImage(pImg, __LINE__);
  int32_t count = 0;
  const int32_t n = ImgSetCount(pImg);
  for (int32_t i = 0; i < n; ++i)
    if (((ImgSetListType(SetListAt(pImg, i)) ^ setType) & IMG_SET_TYPE_MASK) == 0) ++count;
  return count;
}

int32_t ImgGetFreeChildIndex(ImageDef* pImg, uint32_t setType) {
  CheckImage(pImg, __LINE__);
  bool used[256] = {};
  const int32_t n = ImgSetCount(pImg);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t type = ImgSetListType(SetListAt(pImg, i));
    // The top byte ranges over 0-255, which is just what the table holds.
    if (((type ^ setType) & IMG_SET_TYPE_MASK) == 0) used[type >> 24] = true;
  }
  // Starts at 1 because 0 marks the parent. With children 1 and 3 taken the answer is 2.
  for (int32_t c = 1; c < 256; ++c)
    if (!used[c]) return c;
  return 0;
}

uint32_t ImgGetSetTypeIndexed(ImageDef* pImg, int32_t index) {
  CheckImage(pImg, __LINE__);
  if (index < 0 || index >= ImgSetCount(pImg)) return IMG_NO_FRAME;
  return ImgSetListType(SetListAt(pImg, index));
}

ImageFrameListHeader* ImgGetFrameList(ImageDef* pImg, uint32_t setType, int32_t subSet) {
  return FrameListOf(ImgGetSetDef(pImg, setType), subSet);
}

ImageFrameListHeader* ImgGetChildFrameList(ImageDef* pImg, uint32_t setType, int32_t childIndex, int32_t subSet) {
  return FrameListOf(ImgGetChildSetDef(pImg, setType, childIndex, nullptr), subSet);
}

// Picks one of the three rectangles at the head of the frame list. A null r turns the call into a
// test for existence; on failure r is left untouched.
int32_t ImgGetSetKVRect(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t which, KVRect* r) {
  ImageFrameListHeader* fl = ImgGetFrameList(pImg, setType, subSet);
  if (fl == nullptr || which < 0 || which > 2) return 0;
  if (r != nullptr) {
    const uint8_t* p = B(fl) + 8 * which;
    r->left = static_cast<int16_t>(ReadLE16(p));
    r->top = static_cast<int16_t>(ReadLE16(p + 2));
    r->right = static_cast<int16_t>(ReadLE16(p + 4));
    r->bottom = static_cast<int16_t>(ReadLE16(p + 6));
  }
  return 1;
}

ImageFrame* ImgGetFramePtrEx(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum,
                             ImageFrameListHeader** pReturn) {
  ImageFrameListHeader* fl = ImgGetFrameList(pImg, setType, subSet);
  ImageFrame* f = FrameOf(fl, subPart, frameNum);
  // Written only when the frame exists, so a caller must not rely on it after a null result.
  if (f != nullptr && pReturn != nullptr) *pReturn = fl;
  return f;
}

ImageFrame* ImgGetFramePtr(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum) {
  return ImgGetFramePtrEx(pImg, setType, subSet, subPart, frameNum, nullptr);
}

uint32_t ImgGetFrame(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum,
                     int32_t* x, int32_t* y) {
  ImageFrame* f = ImgGetFramePtr(pImg, setType, subSet, subPart, frameNum);
  // On failure x and y keep their old values.
  if (f == nullptr) return IMG_NO_FRAME;
  if (x != nullptr) *x = ImgFrameXOff(f);
  if (y != nullptr) *y = ImgFrameYOff(f);
  return ImgFrameWord(f);
}

MPHandle ImgGetTileEx(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum,
                      int32_t* x, int32_t* y, uint32_t* frameID) {
  const uint32_t word = ImgGetFrame(pImg, setType, subSet, subPart, frameNum, x, y);
  // IMG_NO_FRAME has every bit set and would pass the 3-D test below, so it is caught first,
  // before frameID is written.
  if (word == IMG_NO_FRAME) return nullptr;
  // Stored before the 3-D test, so a caller that gets null can still tell a 3-D frame, whose word
  // arrives here, from a missing one.
  if (frameID != nullptr) *frameID = word;
  if (word & IMG_FRAME_3D) return nullptr;
  return TileFor(pImg, word);
}

int32_t ImgBuildSetInfo(ImageDef* pImg, uint32_t setType) {
  CheckImage(pImg, __LINE__);
  const int32_t index = ExactSetIndex(pImg, setType);
  ImageRecord* record = RecordOf(pImg);
  if (index < 0 || record == nullptr) return 0;
  // A reference into the record, so the allocation below is stored in the side table directly. If
  // the slot is already filled, the scan can only raise its maximums.
  ImageSetInfo*& slot = record->setInfo[static_cast<size_t>(index)];
  ImageSetDef* set = SetDefOf(pImg, SetListAt(pImg, index));
  const int32_t lists = ImgSetFrameListCount(set);
  for (int32_t d = 0; d < lists; ++d) {
    ImageFrameListHeader* fl = FrameListOf(set, d);
    for (int32_t f = 0; f < ImgFrameListFrames(fl); ++f) {
      for (int32_t p = 0; p < ImgFrameListParts(fl); ++p) {
        const uint32_t word = ImgFrameWord(FrameOf(fl, p, f));
        if ((word & IMG_FRAME_3D) == 0) continue;
        MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(record->lib, KV3D_TYPE_CODE,
                                                         static_cast<intptr_t>(word & IMG_FRAME_ID_MASK), 0, 0));
        const auto* desc = static_cast<const uint8_t*>(LockMPHandle(h, 1));
        if (desc == nullptr) continue;
        // vertexCount and polygonCount follow the version, name, texture key and info.
        if (GetMPHandleSize(h) >= 68) {
          // Allocated only once a usable 3-D model turns up. A set without one keeps a null slot,
          // and ImgGetSetInfo scans it again on each call.
          if (slot == nullptr) {
            slot = static_cast<ImageSetInfo*>(AllocMPPtr(sizeof(ImageSetInfo)));
            if (slot != nullptr) *slot = ImageSetInfo{0, 0, 0, 0};
          }
          if (slot != nullptr) {
            // The two maximums are taken separately: models of 120 vertices with 40 polygons and
            // 80 vertices with 60 polygons give 120 and 60.
            const int32_t vertices = I32(desc, 60), polygons = I32(desc, 64);
            if (vertices > slot->maxVertexCount) slot->maxVertexCount = vertices;
            if (polygons > slot->maxPolygonCount) slot->maxPolygonCount = polygons;
            slot->info |= 1;
          }
        }
        LockMPHandle(h, 0);
      }
    }
  }
  return slot != nullptr ? 1 : 0;
}

// Builds the information on first request. The block stays owned by the side table and is gone
// after ImgDisposeSetDefInfo or the image's disposal, so callers must not free or keep it.
ImageSetInfo* ImgGetSetInfo(ImageDef* pImg, uint32_t setType) {
  CheckImage(pImg, __LINE__);
  const int32_t index = ExactSetIndex(pImg, setType);
  ImageRecord* record = RecordOf(pImg);
  if (index < 0 || record == nullptr) return nullptr;
  if (record->setInfo[static_cast<size_t>(index)] == nullptr) ImgBuildSetInfo(pImg, setType);
  return record->setInfo[static_cast<size_t>(index)];
}

int32_t ImgGetSetInfoBits(ImageDef* pImg, uint32_t setType) {
  const ImageSetInfo* info = ImgGetSetInfo(pImg, setType);
  return info != nullptr ? info->info : 0;
}

// --- drawing and bounds -----------------------------------------------------------------------------

void ImgDraw(ImageDef* pImg, uint32_t setType, int32_t dir, int32_t frame, int32_t x, int32_t y, int32_t blitEffect) {
  CheckImage(pImg, __LINE__);
  // The port's depth is read for each frame below, so there must be an active port.
  if (gpActiveOffport == nullptr) return;
  ForEachDrawnFrame(pImg, setType, dir, frame, [&](ImageFrame* f, int32_t dx, int32_t dy) {
    const uint32_t word = ImgFrameWord(f);
    if (word & IMG_FRAME_EMPTY) return;
    MPHandle h = TileFor(pImg, word);
    auto* tile = static_cast<TileHdr*>(LockMPHandle(h, 1));
    if (tile == nullptr) return;
    // The port's depth goes in the upper 16 bits and the tile's in the lower: a 16-bit port with
    // an 8-bit tile gives 0x100008. It is set for each tile because depths may differ, and the
    // earlier mode is restored afterwards.
    const int32_t previous = InitKVBlitter(gpActiveOffport->depth << 16 | TileDepth(tile));
    const int32_t effect = blitEffect == -1 ? TileBlitEffect(tile) : blitEffect;
    TileDrawEx(tile, ImgFrameXOff(f) + x + dx, ImgFrameYOff(f) + y + dy, effect, 1);
    LockMPHandle(h, 0);
    InitKVBlitter(previous);
  });
}

int32_t ImgGetRect(ImageDef* pImg, uint32_t setType, int32_t dir, int32_t frame, RECT* r) {
  CheckImage(pImg, __LINE__);
  RECT out = {0, 0, 0, 0};
  ForEachDrawnFrame(pImg, setType, dir, frame, [&](ImageFrame* f, int32_t dx, int32_t dy) {
    const uint32_t word = ImgFrameWord(f);
    if (word & (IMG_FRAME_EMPTY | IMG_FRAME_3D)) return;
    MPHandle h = TileFor(pImg, word);
    const auto* tile = static_cast<const TileHdr*>(LockMPHandle(h, 1));
    if (tile == nullptr) return;
    RECT t;
    // The frame places the tile's origin, so the origin is subtracted to reach the edge. With
    // frame offset 10, set offset 5, origin 8 and width 20, the tile spans 7 to 27.
    t.left = ImgFrameXOff(f) + dx - TileXOrigin(tile);
    t.top = ImgFrameYOff(f) + dy - TileYOrigin(tile);
    t.right = t.left + TileWidth(tile);
    t.bottom = t.top + TileHeight(tile);
    LockMPHandle(h, 0);
    AddGLRect(&t, &out);
  });
  // Stored even when nothing was covered, so the return value is what tells an empty result apart.
  if (r != nullptr) *r = out;
  return out.left < out.right && out.top < out.bottom ? 1 : 0;
}

// --- maintenance ---------------------------------------------------------------------------------------

int32_t ValidateImage(const uint8_t* p, int64_t size) {
  if (p == nullptr || size < kImageDefSize) return 0;
  const int32_t version = I32(p, 0);
  // Any version other than 0 and 1 is measured with the 64-byte version 2 head.
  const bool old = version == 0 || version == 1;
  return LayoutFits(p, size, old ? kImageSetDef1Size : kImageSetDefSize) ? 1 : 0;
}

MPHandle ConvertIMGFormat(MPHandle hImg, uint32_t dataID, int32_t* addSize) {
  // Cleared first, so every exit without growth reports 0.
  if (addSize != nullptr) *addSize = 0;
  const int64_t size = GetMPHandleSize(hImg);
  auto* p = static_cast<uint8_t*>(LockMPHandle(hImg, 1));
  if (p == nullptr) return hImg;
  // A block too small for an image head counts as version 2, which makes the test below hand it
  // back unchanged instead of freeing it.
  const int32_t version = size >= kImageDefSize ? I32(p, 0) : 2;
  const int32_t sets = size >= kImageDefSize ? I32(p, 20) : 0;
  const bool fits = LayoutFits(p, size, kImageSetDef1Size);
  if (version != 0 && version != 1) {
    LockMPHandle(hImg, 0);
    return hImg;
  }
  if (!fits) {
    LockMPHandle(hImg, 0);
    DeallocMPHandle(hImg);
    return nullptr;
  }
  if (GLErrLogLevel & GL_LOG_IMAGE_CONVERSIONS) WriteErrLog("WARNING:Converting IMAG/%d from 1.0\r\n", dataID);
  // Without sets there are no definitions to grow, and the version word stays as it was.
  if (sets == 0) {
    LockMPHandle(hImg, 0);
    return hImg;
  }
  // Each distinct set definition grows once, by the fields version 2 adds after its head. The
  // growth goes in at `gaps` (rising); a byte at old offset x lands at moved(x).
  const std::vector<int64_t> defs = DistinctSetDefs(p);
  std::vector<int64_t> gaps(defs.size());
  for (size_t k = 0; k < defs.size(); ++k) gaps[k] = defs[k] + kImageSetDef1Size;
  const auto moved = [&](int64_t x) {
    // A byte exactly at a gap's start counts as behind it, so the old offset table moves past the
    // new fields. With one definition at 32 the gap is at 44: byte 32 stays, while byte 44 lands
    // at 96.
    const auto before = std::upper_bound(gaps.begin(), gaps.end(), x) - gaps.begin();
    return x + static_cast<int64_t>(kImageSetDefGrowth) * before;
  };
  // Every offset the upgrade rewrites, worked out from the old bytes: where the word lands and
  // what it holds then. The set list's offsets are from the image's start, a definition's frame
  // list offsets from the definition.
  struct Word {
    int64_t at;
    uint32_t value;
  };
  std::vector<Word> words;
  for (int32_t i = 0; i < sets; ++i) {
    const int64_t at = kImageDefSize + kImageSetListSize * i + 4;
    words.push_back({moved(at), static_cast<uint32_t>(moved(U32(p, static_cast<int32_t>(at))))});
  }
  for (const int64_t def : defs) {
    const int64_t lists = I32(p, static_cast<int32_t>(def));
    for (int64_t j = 0; j < lists; ++j) {
      const int64_t at = def + kImageSetDef1Size + 4 * j;
      // Both ends of the offset can move by different amounts, so it is recomputed from two
      // absolute positions. For a definition at 32 with its frame list at 48, the list moves to
      // 100 and the stored offset goes from 16 to 68.
      const int64_t target = def + U32(p, static_cast<int32_t>(at));
      words.push_back({moved(at), static_cast<uint32_t>(moved(target) - moved(def))});
    }
  }
  // The handle must be unlocked to be resized, and p is stale from here on. That is why the new
  // offsets were worked out beforehand.
  LockMPHandle(hImg, 0);
  const int64_t growth = static_cast<int64_t>(kImageSetDefGrowth) * static_cast<int64_t>(gaps.size());
  const int64_t grown = size + growth;
  // The handle's size is a 32-bit signed value, so a larger result is refused before the cast
  // could cut it.
  if (grown > 0x7FFFFFFF || ResizeMPHandle(hImg, static_cast<int32_t>(grown)) != 0) {
    DeallocMPHandle(hImg);
    return nullptr;
  }
  if (addSize != nullptr) *addSize = static_cast<int32_t>(growth);
  p = static_cast<uint8_t*>(LockMPHandle(hImg, 1));
  // From the end, each stretch between two gaps moves once to its place, and the gap before it
  // is cleared.
  for (size_t k = gaps.size(); k-- > 0;) {
    const int64_t from = gaps[k];
    const int64_t to = k + 1 < gaps.size() ? gaps[k + 1] : size;
    const int64_t shift = static_cast<int64_t>(kImageSetDefGrowth) * static_cast<int64_t>(k + 1);
    // Going from the end keeps a moved stretch from overwriting bytes that still have to move.
    // Stretch k has k + 1 gaps before it, so with two definitions the last stretch moves 104 bytes
    // and the first 52.
    if (to > from) ExMove(p + from, p + from + shift, static_cast<uint32_t>(to - from));
    ExFill(p + from + shift - kImageSetDefGrowth, kImageSetDefGrowth, 0);
  }
  // Must follow the moves, since each position is a place in the new layout.
  for (const Word& w : words) PutU32(p + w.at, w.value);
  PutU32(p, 2);
  // The result is measured again with the version 2 head before the caller gets it.
  const bool ok = LayoutFits(p, grown, kImageSetDefSize);
  LockMPHandle(hImg, 0);
  if (!ok) {
    DeallocMPHandle(hImg);
    return nullptr;
  }
  return hImg;
}

void DisposeAllIMAGTiles(ImageDef* pImg) {
  CheckImage(pImg, __LINE__);
  MPHandle lib = ImgGetLibrary(pImg);
  // Without a record there is no library to dispose tiles from.
  if (lib == nullptr) return;
  // Each set's first frame list, each once however many sets share it.
  const int32_t n = ImgSetCount(pImg);
  std::vector<ImageFrameListHeader*> lists;
  for (int32_t i = 0; i < n; ++i)
    if (ImageFrameListHeader* fl = FrameListOf(SetDefOf(pImg, SetListAt(pImg, i)), 0)) lists.push_back(fl);
  std::sort(lists.begin(), lists.end());
  lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
  for (ImageFrameListHeader* fl : lists) {
    for (int32_t p = 0; p < ImgFrameListParts(fl); ++p) {
      for (int32_t f = 0; f < ImgFrameListFrames(fl); ++f) {
        const uint32_t word = ImgFrameWord(FrameOf(fl, p, f));
        // The ID of a 3-D frame names a model rather than a tile, so it must not be passed on as a
        // tile ID.
        if (word & IMG_FRAME_3D) continue;
        DisposeKvLibDataID(lib, TILE_TYPE_CODE, static_cast<intptr_t>(word & IMG_FRAME_ID_MASK), KVLIB_ID_VALUE);
      }
    }
  }
}

// Frees the blocks but keeps the record, so the image's library can still be found and the
// information can be built again. Nulling the slots keeps ForgetImage from freeing the same blocks
// twice.
void ImgDisposeSetDefInfo(ImageDef* pImg) {
  CheckImage(pImg, __LINE__);
  if (ImageRecord* r = RecordOf(pImg)) {
    for (ImageSetInfo*& info : r->setInfo) {
      DeallocMPPtr(info);
      info = nullptr;
    }
  }
}

// Empties the slots without freeing them, so it suits slots that own nothing, as in a new record.
// For filled slots use ImgDisposeSetDefInfo.
void ImgClearSetDefInfo(ImageDef* pImg) {
  CheckImage(pImg, __LINE__);
  if (ImageRecord* r = RecordOf(pImg)) r->setInfo.assign(r->setInfo.size(), nullptr);
}

intptr_t KVLibIMGTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg) {
  if (entry == nullptr) return 0;
  if (msg == KVLIB_MSG_LOAD) {
    // The bytes as they stand, then checked and upgraded before anyone sees them.
    if (KVLibDefTranslator(lib, typeID, dataID, entry, KVLIB_MSG_LOAD) == 0) return 0;
    MPHandle h = KvLibMemHandle(entry->handle);
    // The handle is taken out of the entry while it is checked and upgraded, so the failure exits
    // below can free it without leaving the entry pointing at it.
    ClearKvLibDataHandle(entry);
    const void* p = LockMPHandle(h, 1);
    const bool valid = p != nullptr && ValidateImage(static_cast<const uint8_t*>(p), GetMPHandleSize(h));
    const int32_t version = valid ? I32(p, 0) : 2;
    // ConvertIMGFormat needs the handle unlocked, so the version is copied out first.
    LockMPHandle(h, 0);
    if (!valid) {
      DeallocMPHandle(h);
      return 0;
    }
    if (version != 2) {
      h = ConvertIMGFormat(h, entry->id, nullptr);
      // The conversion has already freed the handle when it returns null.
      if (h == nullptr) return 0;
    }
    auto* img = static_cast<ImageDef*>(LockMPHandle(h, 1));
    // A version outside 0-2 is used as it stands, so its layout is checked as version 2's.
    if (!ValidateImage(reinterpret_cast<const uint8_t*>(img), GetMPHandleSize(h))) {
      LockMPHandle(h, 0);
      DeallocMPHandle(h);
      return 0;
    }
    // Memory can be reused, so a record left for an earlier image at this address is dropped
    // before the new one is added.
    ForgetImage(img);
    sgImages.push_back(ImageRecord{img, lib, std::vector<ImageSetInfo*>(static_cast<size_t>(ImgSetCount(img)), nullptr)});
    ImgClearSetDefInfo(img);
    LockMPHandle(h, 0);
    ClearKvLibDataHandle(entry);
    // Stored last, once the image has passed its checks and has a record. The entry itself, being
    // non-zero, reports success.
    entry->handle = h;
    return reinterpret_cast<intptr_t>(entry);
  }
  if (msg == KVLIB_MSG_DISPOSE) {
    DisposeKvLibMemEntry(entry, [](void* bytes) {
      auto* img = static_cast<ImageDef*>(bytes);
      // The order matters: disposing the tiles looks up the library in the image's record, so
      // ForgetImage comes last.
      ImgDisposeSetDefInfo(img);
      DisposeAllIMAGTiles(img);
      ForgetImage(img);
    });
    return 1;
  }
  return 0;
}
