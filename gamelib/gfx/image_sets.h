// Image sets: the 'IMAG' resource of animated and composite art. An image holds sets (one per
// look, named by a set type whose top byte is a child index), each set holds frame lists (one
// per direction), and each frame list a grid of frames: parts drawn over each other by
// animation frame. A frame names a 'TILE' and where its origin goes. Child sets of a type are
// drawn with their parent, each moved by its own frame list's offset.
//
// A loaded image is its version 2 byte image, read through the accessors below; the library it
// came from and the sets' derived information live in a side table keyed by the image, so the
// slots inside the bytes keep what the file stored.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/res/resource_library.h"
#include "platform/win_types.h"

// Byte images; only their addresses are held.
struct ImageDef;
struct ImageSetList;
struct ImageSetDef;
struct ImageFrameListHeader;
struct ImageFrame;

constexpr uint32_t IMAG_TYPE_CODE = KVLibCode('I', 'M', 'A', 'G');
constexpr uint32_t KV3D_TYPE_CODE = KVLibCode('K', 'V', '3', 'D');

constexpr int32_t kImageDefSize = 24;
constexpr int32_t kImageSetListSize = 8;
constexpr int32_t kImageSetDefSize = 64;   // version 2
constexpr int32_t kImageSetDef1Size = 12;  // versions 0 and 1
constexpr int32_t kImageFrameListHeaderSize = 32;
constexpr int32_t kImageFrameSize = 8;
// What upgrading a version 0 or 1 image inserts into every set definition.
constexpr int32_t kImageSetDefGrowth = kImageSetDefSize - kImageSetDef1Size;

// Frame words.
constexpr uint32_t IMG_FRAME_ID_MASK = 0xFFFFFF;
constexpr uint32_t IMG_FRAME_3D = 0x10000000;
constexpr uint32_t IMG_FRAME_EMPTY = 0x40000000;
constexpr uint32_t IMG_NO_FRAME = 0xFFFFFFFFu;
// Set types: bits 0-23 the type, 24-31 the child index (0 for the parent).
constexpr uint32_t IMG_SET_TYPE_MASK = 0xFFFFFF;

// ImageSetDef fields (byte offsets).
enum : int32_t {
  IMG_SET_COUNT = 0,
  IMG_SET_PARENT = 4,
  IMG_SET_INFO = 12,
  IMG_SET_SUBID = 16,
  IMG_SET_ANIMTYPE = 20,
  IMG_SET_ANIMOPTIONS = 24,
  IMG_SET_ANIMBASERATE = 28,
  IMG_SET_ANIMDATA1 = 32,
  IMG_SET_ANIMDATA2 = 36,
  IMG_SET_ATTACHVERTEX = 44,
  IMG_SET_LAYERINGOFFSET = 60,
};

struct KVRect {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

// Derived per set on demand (fixed memory).
struct ImageSetInfo {
  int32_t type;
  int32_t info;  // bit 0: the set has 3-D frames
  int32_t maxVertexCount;
  int32_t maxPolygonCount;
};

// --- fields --------------------------------------------------------------------------------------

int32_t ImgVersion(const ImageDef* pImg);
uint32_t ImgID(const ImageDef* pImg);
int32_t ImgSetCount(const ImageDef* pImg);
int32_t ImgSetField(const ImageSetDef* set, int32_t offset);
inline int32_t ImgSetFrameListCount(const ImageSetDef* set) { return ImgSetField(set, IMG_SET_COUNT); }
inline int32_t ImgSetAnimBaseRate(const ImageSetDef* set) { return ImgSetField(set, IMG_SET_ANIMBASERATE); }
uint32_t ImgSetListType(const ImageSetList* entry);
int16_t ImgFrameListDx(const ImageFrameListHeader* fl);
int16_t ImgFrameListDy(const ImageFrameListHeader* fl);
int32_t ImgFrameListParts(const ImageFrameListHeader* fl);   // frameListCount
int32_t ImgFrameListFrames(const ImageFrameListHeader* fl);  // frameCount
int16_t ImgFrameXOff(const ImageFrame* f);
int16_t ImgFrameYOff(const ImageFrame* f);
uint32_t ImgFrameWord(const ImageFrame* f);

// --- lookups (a null image is a fatal consistency check) -------------------------------------------

ImageSetList* ImgGetSetListEntry(ImageDef* pImg, uint32_t setType);
ImageSetDef* ImgGetSetDef(ImageDef* pImg, uint32_t setType);
// The index-th set matching setType in bits 0-23; its full type into *resultID.
ImageSetDef* ImgGetChildSetDef(ImageDef* pImg, uint32_t setType, int32_t index, uint32_t* resultID);
int32_t ImgGetChildSetDefCount(ImageDef* pImg, uint32_t setType);
// The smallest unused child index 1-255 for the type; 0 when all are used.
int32_t ImgGetFreeChildIndex(ImageDef* pImg, uint32_t setType);
// 0xFFFFFFFF outside the set list.
uint32_t ImgGetSetTypeIndexed(ImageDef* pImg, int32_t index);
ImageFrameListHeader* ImgGetFrameList(ImageDef* pImg, uint32_t setType, int32_t subSet);
ImageFrameListHeader* ImgGetChildFrameList(ImageDef* pImg, uint32_t setType, int32_t childIndex, int32_t subSet);
int32_t ImgGetSetKVRect(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t which, KVRect* r);
ImageFrame* ImgGetFramePtr(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum);
ImageFrame* ImgGetFramePtrEx(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum,
                             ImageFrameListHeader** pReturn);
uint32_t ImgGetFrame(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum,
                     int32_t* x, int32_t* y);
// The frame's 'TILE' from the image's library (no reference added); null for a missing or 3-D
// frame.
MPHandle ImgGetTileEx(ImageDef* pImg, uint32_t setType, int32_t subSet, int32_t subPart, int32_t frameNum,
                      int32_t* x, int32_t* y, uint32_t* frameID);
ImageSetInfo* ImgGetSetInfo(ImageDef* pImg, uint32_t setType);
int32_t ImgGetSetInfoBits(ImageDef* pImg, uint32_t setType);
// The library the image was loaded from (null for an image of unknown origin).
MPHandle ImgGetLibrary(const ImageDef* pImg);

// --- drawing and bounds ---------------------------------------------------------------------------

// blitEffect -1: each tile's own effect.
void ImgDraw(ImageDef* pImg, uint32_t setType, int32_t dir, int32_t frame, int32_t x, int32_t y, int32_t blitEffect);
// What ImgDraw would cover at (0, 0); 1 when it is not empty.
int32_t ImgGetRect(ImageDef* pImg, uint32_t setType, int32_t dir, int32_t frame, RECT* r);

// --- maintenance ----------------------------------------------------------------------------------

// 1 when `size` bytes at p are an image of the given layout (version 2, or 0 and 1) whose set
// list, set definitions, frame lists and frames all lie inside it.
int32_t ValidateImage(const uint8_t* p, int64_t size);
intptr_t KVLibIMGTranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);
// Upgrades a version 0 or 1 image to version 2 in its (unlocked) handle. Null, with the handle
// freed, when it cannot grow or its layout does not hold together.
MPHandle ConvertIMGFormat(MPHandle hImg, uint32_t dataID, int32_t* addSize);
void DisposeAllIMAGTiles(ImageDef* pImg);
void ImgDisposeSetDefInfo(ImageDef* pImg);
void ImgClearSetDefInfo(ImageDef* pImg);
int32_t ImgBuildSetInfo(ImageDef* pImg, uint32_t setType);
