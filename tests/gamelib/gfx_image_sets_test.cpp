// Image sets and tile groups loaded from libraries written by the asset tool's writers: parent
// and child sets drawn together, lookups, bounds, the version 1 upgrade, 3-D set information,
// malformed images, and tiles of a group loaded on demand.
#include <gtest/gtest.h>

#include "cost_fixture.h"
#include "gamelib/gfx/tile_groups.h"
#include "gamelib/res/little_endian_fields.h"
#include "gfx_art_fixture.h"

namespace gfx_image_sets_test {

constexpr uint32_t kT = 0x123;  // the set type
// The child number fills the top byte above the shared set type, so Child(1) is 0x01000123 and
// Child(0) would be the parent type itself.
constexpr uint32_t Child(uint32_t c) { return kT | c << 24; }

// A 1 x 1 solid tile of index v.
Bytes Dot(uint8_t v, int16_t xo = 0, int16_t yo = 0) {
  Bytes out;
  TileSpec spec;
  spec.xorigin = xo;
  spec.yorigin = yo;
  // A fatal ASSERT returns without a value and so compiles only in void functions; helpers that
  // return something use EXPECT and carry on after a failure.
  EXPECT_TRUE(BuildTile(TileImage{1, 1, 1, false, {v}}, spec, &out));
  return out;
}

// A frame list of one part and `frames` frames, frame f showing tile base + f at (f, 0).
ImageFrameListSpec Strip(uint32_t base, int frames, int16_t dx = 0, int16_t dy = 0) {
  ImageFrameListSpec fl;
  fl.parts = 1;
  fl.frames = static_cast<uint16_t>(frames);
  fl.dx = dx;
  fl.dy = dy;
  // The x position grows with f, so every frame lights a pixel of its own and a test can tell from
  // the position alone which frame was drawn.
  for (int f = 0; f < frames; ++f) fl.frameList.push_back(ImageFrameSpec{static_cast<int16_t>(f), 0, base + f});
  return fl;
}

// Parent T (tiles 100-105), child 1 (tiles 110-115, offset (20, 0) in direction 0) and child 2
// (tiles 120-125, offset (0, 20)); each set has two directions.
ImageSpec Family() {
  ImageSpec spec;
  spec.id = 7;
  ImageSetSpec parent, one, two;
  parent.setType = kT;
  // Both directions of the parent show the same tiles without an offset. The children's offsets
  // grow from 20 to 30 in direction 1, which makes the direction visible in the drawn position.
  parent.lists = {Strip(100, 6), Strip(100, 6)};
  one.setType = Child(1);
  one.lists = {Strip(110, 6, 20, 0), Strip(110, 6, 30, 0)};
  two.setType = Child(2);
  two.lists = {Strip(120, 6, 0, 20), Strip(120, 6, 0, 30)};
  spec.sets = {parent, one, two};
  return spec;
}

// Packs the image as resource 1 together with the tiles it refers to. Tile id and pixel value are
// the same number, the largest being 125, so a pixel read back from the port names the tile that
// was drawn there.
LibraryContents FamilyLibrary(const ImageSpec& spec, int32_t version = 2) {
  Bytes image;
  EXPECT_TRUE(BuildImage(spec, version, &image));
  LibraryType tiles{TILE_TYPE_CODE, 0, {}};
  for (uint32_t base : {100u, 110u, 120u})
    for (uint32_t f = 0; f < 6; ++f)
      tiles.resources.push_back({base + f, ResName("t", base + f), Dot(static_cast<uint8_t>(base + f))});
  return LibraryContents{{{IMAG_TYPE_CODE, 0, {{1, "family", image}}}, tiles}};
}

// Keeps the handle of the one image a test has locked, so that the ImageDef pointer stays usable
// for the whole test body and the lock is released at the end.
class ImageSets : public ArtTest {
 protected:
  // Looks the image up by resource id, locks its memory and returns the pointer. handle_ is
  // overwritten without an unlock, so a test that loads a second image must unlock the first one
  // itself.
  ImageDef* Load(MPHandle lib, uint32_t id = 1) {
    handle_ = KvLibMemHandle(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, id, 0, 0));
    return static_cast<ImageDef*>(LockMPHandle(handle_, 1));
  }
  void TearDown() override {
    // The unlock comes before the base class tears down. handle_ is null here when a test loaded
    // nothing or has already given its image up.
    LockMPHandle(handle_, 0);
    ArtTest::TearDown();
  }
  MPHandle handle_ = nullptr;
};

TEST_F(ImageSets, ParentAndChildrenDrawTogether) {
  Offport* port = StartWithPort(8);
  ASSERT_NE(port, nullptr);
  ImageDef* img = Load(OpenLibrary(FamilyLibrary(Family())));
  ASSERT_NE(img, nullptr);

  // The parent's request: its frame 5, each child's frame 0 at the child's own offset.
  ImgDraw(img, kT, 0, 5, 10, 10, -1);
  // Drawing at (10, 10) puts frame 5 of the parent at x = 10 + 5. Child 1 lands at 10 + 20 and
  // child 2 at y = 10 + 20, both with frame 0.
  EXPECT_EQ(Pixel(port, 15, 10), 105u);
  EXPECT_EQ(Pixel(port, 30, 10), 110u);
  EXPECT_EQ(Pixel(port, 10, 30), 120u);
  // Had child 1 followed the requested frame, its frame 5 would be at 10 + 20 + 5 = 35.
  EXPECT_EQ(Pixel(port, 35, 10), 0u) << "a child shows frame 0 only";

  // Child 1's request: the parent's frame 0 and child 1's frame 5, child 2's frame 0.
  std::memset(port->base, 0, static_cast<size_t>(port->rowBytes) * port->height);
  ImgDraw(img, Child(1), 1, 5, 10, 10, -1);
  EXPECT_EQ(Pixel(port, 10, 10), 100u);
  // The x position is 10 for the draw, 30 for the list offset of direction 1 and 5 for the frame.
  EXPECT_EQ(Pixel(port, 45, 10), 115u) << "direction 1 moves child 1 by (30, 0)";
  EXPECT_EQ(Pixel(port, 10, 40), 120u);
  // This is where the parent's frame 5 would be if the request for child 1 also moved the parent
  // on.
  EXPECT_EQ(Pixel(port, 15, 10), 0u);

  RECT r;
  // The rectangle is the union of the three 1 x 1 tiles: the parent's at (5, 0), child 1's at (20,
  // 0) and child 2's at (0, 20). Right and bottom are exclusive, hence 20 + 1 = 21.
  EXPECT_EQ(ImgGetRect(img, kT, 0, 5, &r), 1);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 21);
  EXPECT_EQ(r.bottom, 21);
}

TEST_F(ImageSets, NothingIsDrawnBeyondTheDirectionsFramesOrForEmptyFrames) {
  Offport* port = StartWithPort(8);
  ASSERT_NE(port, nullptr);
  ImageSpec spec = Family();
  // Without the children every draw below depends on the parent alone; otherwise a child's frame 0
  // could colour the port.
  spec.sets.resize(1);
  // The flag shares the word with the tile id, so the frame still names tile 102 although it is
  // not to be drawn.
  spec.sets[0].lists[0].frameList[2].word = IMG_FRAME_EMPTY | 102;
  spec.sets[0].lists[0].frameList[3].word = IMG_FRAME_3D | 103;
  ImageDef* img = Load(OpenLibrary(FamilyLibrary(spec)));
  ASSERT_NE(img, nullptr);
  ImgDraw(img, kT, 2, 0, 10, 10, -1);  // direction = count
  ImgDraw(img, kT, 0, 6, 10, 10, -1);  // frame = frameCount
  ImgDraw(img, kT, 0, 2, 10, 10, -1);  // empty frame
  // ASSERT stops at the first coloured pixel instead of reporting each one.
  for (int y = 0; y < port->height; ++y)
    for (int x = 0; x < port->width; ++x) ASSERT_EQ(Pixel(port, x, y), 0u) << x << "," << y;
  RECT r;
  // Neither an empty frame nor a 3-D frame has a flat tile to measure, so both report 0.
  EXPECT_EQ(ImgGetRect(img, kT, 0, 2, &r), 0);
  EXPECT_EQ(ImgGetRect(img, kT, 0, 3, &r), 0);
  uint32_t word = 0;
  // A 3-D frame yields no tile, yet its word is still handed back, which lets a caller see the
  // flag and the object id.
  EXPECT_EQ(ImgGetTileEx(img, kT, 0, 0, 3, nullptr, nullptr, &word), nullptr);
  EXPECT_EQ(word, IMG_FRAME_3D | 103);
  EXPECT_NE(ImgGetTileEx(img, kT, 0, 0, 2, nullptr, nullptr, nullptr), nullptr) << "empty frames are looked up";
}

TEST_F(ImageSets, Lookups) {
  ImageDef* img = Load(OpenLibrary(FamilyLibrary(Family())));
  ASSERT_NE(img, nullptr);
  // The count includes the parent, so child indexes 0 to 2 are taken and 3 is the first free one.
  // The child byte of the type asked for does not matter: Child(9) gives the same count although
  // no such set exists.
  EXPECT_EQ(ImgGetChildSetDefCount(img, kT), 3);
  EXPECT_EQ(ImgGetChildSetDefCount(img, Child(9)), 3);
  EXPECT_EQ(ImgGetFreeChildIndex(img, kT), 3);
  uint32_t id = 0;
  // Index and child number agree here because the family's sets are numbered without gaps; the
  // full set type comes back through id.
  EXPECT_EQ(ImgGetChildSetDef(img, kT, 2, &id), ImgGetSetDef(img, Child(2)));
  EXPECT_EQ(id, Child(2));
  EXPECT_EQ(ImgGetChildSetDef(img, kT, 3, &id), nullptr);
  EXPECT_EQ(ImgGetSetDef(img, Child(3)), nullptr);
  EXPECT_EQ(ImgGetSetTypeIndexed(img, 1), Child(1));
  // Indexes past either end answer with all bits set instead of reading outside the set table.
  EXPECT_EQ(ImgGetSetTypeIndexed(img, 3), 0xFFFFFFFFu);
  EXPECT_EQ(ImgGetSetTypeIndexed(img, -1), 0xFFFFFFFFu);
  EXPECT_EQ(ImgGetFrameList(img, kT, 2), nullptr);
  EXPECT_EQ(ImgFrameListDx(ImgGetChildFrameList(img, kT, 1, 1)), 30);
  int32_t x = 0, y = 0;
  // The arguments after the set type are direction, part and frame. Frame 4 of child 2 is tile 120
  // + 4, at x = 4.
  EXPECT_EQ(ImgGetFrame(img, Child(2), 0, 0, 4, &x, &y), 124u);
  EXPECT_EQ(x, 4);
  // Each list has a single part, so part 1 is already out of range.
  EXPECT_EQ(ImgGetFrame(img, kT, 0, 1, 0, &x, &y), 0xFFFFFFFFu);
  EXPECT_EQ(ImgGetFramePtr(img, kT, 0, 0, 6), nullptr);
  KVRect rect{};
  EXPECT_EQ(ImgGetSetKVRect(img, kT, 0, 2, &rect), 1);
  EXPECT_EQ(ImgGetSetKVRect(img, kT, 5, 0, &rect), 0);
  EXPECT_EQ(ImgGetSetInfo(img, kT), nullptr) << "no 3-D frames";
  EXPECT_EQ(ImgGetLibrary(img), gLastKVLibHandle);
  // The death test runs the call in a child process and matches the message it leaves on stderr,
  // so this process goes on.
  EXPECT_DEATH(ImgGetSetDef(nullptr, kT), "debug_chk");
}

TEST_F(ImageSets, ThreeDimensionalFramesBuildSetInformation) {
  ImageSpec spec = Family();
  spec.sets.resize(1);
  // The two 3-D frames lie in different directions, so the set information is right only if all of
  // the set's lists are scanned.
  spec.sets[0].lists[0].frameList[1].word = IMG_FRAME_3D | 7;
  spec.sets[0].lists[1].frameList[4].word = IMG_FRAME_3D | 8;
  LibraryContents contents = FamilyLibrary(spec);
  const auto object = [](int32_t vertices, int32_t polygons) {
    // Only the two 16-bit counts, vertices at byte 60 and polygons at byte 64, are filled in; the
    // rest of the 76-byte record stays zero.
    Bytes b(76, 0);
    WriteLE16(b.data() + 60, static_cast<uint32_t>(vertices));
    WriteLE16(b.data() + 64, static_cast<uint32_t>(polygons));
    return b;
  };
  contents.types.push_back({KV3D_TYPE_CODE, 0, {{7, "a", object(40, 9)}, {8, "b", object(12, 30)}}});
  ImageDef* img = Load(OpenLibrary(contents));
  ASSERT_NE(img, nullptr);
  const ImageSetInfo* info = ImgGetSetInfo(img, kT);
  ASSERT_NE(info, nullptr);
  // Each maximum is taken on its own: 40 vertices come from object 7 and 30 polygons from object
  // 8, so no single object has both.
  EXPECT_EQ(info->maxVertexCount, 40);
  EXPECT_EQ(info->maxPolygonCount, 30);
  EXPECT_EQ(ImgGetSetInfoBits(img, kT), 1);
  EXPECT_EQ(ImgGetSetInfo(img, kT), info) << "built once";
}

TEST_F(ImageSets, VersionOneImagesGrowIntoTheVersionTwoLayout) {
  ImageSpec spec = Family();
  spec.sets.resize(2);
  Bytes v1, v2;
  ASSERT_TRUE(BuildImage(spec, 1, &v1));
  ASSERT_TRUE(BuildImage(spec, 2, &v2));
  // A set head takes 12 bytes in version 1 and 64 in version 2, so two sets add 2 * 52 = 104
  // bytes.
  ASSERT_EQ(v2.size(), v1.size() + 104);
  MPHandle h = CopyToMPHandle(v1.data(), static_cast<int32_t>(v1.size()));
  int32_t added = -1;
  // Growing the block may yield another handle, so the result replaces h and the old value is not
  // used again.
  h = ConvertIMGFormat(h, 7, &added);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(added, 104);
  const auto* p = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  // The upgraded block has to equal what the writer produces for version 2 byte for byte,
  // including every offset that moved.
  EXPECT_EQ(Bytes(p, p + GetMPHandleSize(h)), v2);
  LockMPHandle(h, 0);
  DeallocMPHandle(h);

  // A version 1 image without sets keeps its version and size; one through a library draws.
  ImageSpec none;
  Bytes empty;
  ASSERT_TRUE(BuildImage(none, 1, &empty));
  h = CopyToMPHandle(empty.data(), static_cast<int32_t>(empty.size()));
  EXPECT_EQ(ConvertIMGFormat(h, 8, &added), h);
  // added still held 104 from the first conversion, so the 0 shows that the call writes it even
  // when nothing changes.
  EXPECT_EQ(added, 0);
  EXPECT_EQ(GetMPHandleSize(h), static_cast<int32_t>(empty.size()));
  EXPECT_EQ(ReadLE32(static_cast<const uint8_t*>(LockMPHandle(h, 1))), 1u);
  LockMPHandle(h, 0);
  DeallocMPHandle(h);

  Offport* port = StartWithPort(8);
  ASSERT_NE(port, nullptr);
  ImageDef* img = Load(OpenLibrary(FamilyLibrary(Family(), 1)));
  ASSERT_NE(img, nullptr);
  // The library read upgrades the image by itself; callers see version 2 whatever the resource
  // held.
  EXPECT_EQ(ImgVersion(img), 2);
  ImgDraw(img, kT, 0, 5, 10, 10, -1);
  EXPECT_EQ(Pixel(port, 15, 10), 105u);
  EXPECT_EQ(Pixel(port, 30, 10), 110u);
}

TEST_F(ImageSets, MalformedImagesStayUnloaded) {
  Bytes good;
  ASSERT_TRUE(BuildImage(Family(), 2, &good));
  Bytes old;
  ASSERT_TRUE(BuildImage(Family(), 1, &old));
  // The image is taken by value, so every malformed case differs from a good one in just the 32
  // bits at the given offset.
  const auto patch = [](Bytes b, size_t at, uint32_t v) {
    WriteLE16(b.data() + at, v & 0xFFFF);
    WriteLE16(b.data() + at + 2, v >> 16);
    return b;
  };
  // The set table starts at byte 24 with pairs of type and offset, so byte 28 holds the first
  // set's offset. Frame list offsets count from the start of their set, which is why set0 is added
  // again for list0.
  const uint32_t set0 = ReadLE32(good.data() + 28);
  const uint32_t list0 = set0 + ReadLE32(good.data() + set0 + 64);
  const std::vector<Bytes> bad = {
      patch(good, 20, 1000),                 // more sets than listed
      patch(good, 28, 100000),               // a set outside
      patch(good, set0, 5000),               // frame lists beyond the set
      patch(good, set0 + 64, 90000),         // a frame list outside
      patch(good, list0 + 28, 0x00400040),   // 64 parts x 64 frames
      patch(old, 28, 0xFFFFFFF0),            // version 1 with a set outside
      Bytes(good.begin(), good.begin() + 30),
  };
  LibraryContents contents = FamilyLibrary(Family());
  uint32_t id = 10;
  for (const Bytes& b : bad) contents.types[0].resources.push_back({id, ResName("bad", id), b}), ++id;
  MPHandle lib = OpenLibrary(contents);
  for (uint32_t i = 10; i < id; ++i) EXPECT_EQ(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, i, 0, 0), nullptr) << i;
  // The sound image in the same library still loads, so the refusals above come from the patched
  // bytes and not from the library.
  EXPECT_NE(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, 1, 0, 0), nullptr);
}

TEST_F(ImageSets, DisposingAnImageGivesBackItsTiles) {
  MPHandle lib = OpenLibrary(FamilyLibrary(Family()));
  ImageDef* img = Load(lib);
  ASSERT_NE(img, nullptr);
  // Looking up frame 2 brings tile 102 into memory; without this the check for a null tile handle
  // below would prove nothing.
  ASSERT_NE(ImgGetTileEx(img, kT, 0, 0, 2, nullptr, nullptr, nullptr), nullptr);
  LockMPHandle(handle_, 0);
  DisposeKvLibDataHandleEx(handle_, 0);
  // TearDown unlocks handle_, which must no longer refer to the disposed image.
  handle_ = nullptr;
  EXPECT_EQ(GetKvLibDataEntryEx(lib, TILE_TYPE_CODE, 102, 0, nullptr)->handle, nullptr);
  EXPECT_EQ(GetKvLibDataEntryEx(lib, IMAG_TYPE_CODE, 1, 0, nullptr)->handle, nullptr);
}

// An image of about 1 MB whose `sets` sets all share one definition, whose frame lists are all one
// list of `frames` frames (frame f: the word 1000 + f at (f, -f)): the layout of the version given.
Bytes SharedImage(int32_t version, int32_t sets, int32_t frames) {
  // Laid out in order are a 24-byte image head, 8 bytes per set, the shared definition with its
  // table of list offsets, and the one frame list. The table takes whatever is left of 1 MiB, at 4
  // bytes an offset.
  const int32_t head = version == 2 ? 64 : 12;
  const int32_t def = 24 + 8 * sets;
  const int32_t listBytes = 32 + 8 * frames;
  const int32_t lists = ((1 << 20) - def - head - listBytes) / 4;
  const int32_t frameList = def + head + 4 * lists;
  Bytes b(static_cast<size_t>(frameList + listBytes), 0);
  const auto put = [&](int32_t at, uint32_t v) {
    WriteLE16(b.data() + at, v & 0xFFFF);
    WriteLE16(b.data() + at + 2, v >> 16);
  };
  put(0, static_cast<uint32_t>(version));
  put(4, 9);
  put(20, static_cast<uint32_t>(sets));
  for (int32_t i = 0; i < sets; ++i) put(24 + 8 * i, kT + static_cast<uint32_t>(i)), put(28 + 8 * i, def);
  put(def, static_cast<uint32_t>(lists));
  // All offsets in the table lead to the same list, counted from the definition and not from the
  // start of the image.
  for (int32_t j = 0; j < lists; ++j) put(def + head + 4 * j, static_cast<uint32_t>(frameList - def));
  WriteLE16(b.data() + frameList + 28, 1);
  WriteLE16(b.data() + frameList + 30, static_cast<uint16_t>(frames));
  for (int32_t f = 0; f < frames; ++f) {
    const int32_t at = frameList + 32 + 8 * f;
    WriteLE16(b.data() + at, static_cast<uint16_t>(f));
    WriteLE16(b.data() + at + 2, static_cast<uint16_t>(-f));
    put(at + 4, 1000 + static_cast<uint32_t>(f));
  }
  return b;
}

// Sets sharing one definition and frame list are checked, and upgraded from version 1, in time
// that follows the image's size: each distinct definition and frame list once.
TEST_F(ImageSets, AnImageOfSharedSetsLoadsInTimeFollowingItsSize) {
  // With 65536 sets and about 129000 list offsets, visiting every list again for every set would
  // take some 8.5 billion steps, far beyond the time limit below.
  constexpr int32_t kSets = 65536;
  constexpr int32_t kFrames = 1000;
  LibraryContents contents{{{IMAG_TYPE_CODE, 0, {}}}};
  // The version doubles as the resource id, so the second loop can load either image by its
  // version.
  for (int32_t version : {2, 1}) {
    const Bytes image = SharedImage(version, kSets, kFrames);
    ASSERT_GE(image.size(), 1000000u);
    contents.types[0].resources.push_back({static_cast<uint32_t>(version), ResName("shared", version), image});
  }
  MPHandle lib = OpenLibrary(contents);
  for (int32_t version : {2, 1}) {
    SCOPED_TRACE(version);
    ImageDef* img = nullptr;
    const CallCost cost = MeasureCall([&] { img = Load(lib, static_cast<uint32_t>(version)); });
    ASSERT_NE(img, nullptr);
    EXPECT_LT(cost.cpuSeconds, 0.2 * kSanitizerSlowdown);
    EXPECT_EQ(ImgVersion(img), 2);
    ASSERT_EQ(ImgSetCount(img), kSets);
    const uint32_t last = kT + kSets - 1;
    const int32_t lists = ImgSetFrameListCount(ImgGetSetDef(img, last));
    EXPECT_GT(lists, 100000);
    int32_t x = 0, y = 0;
    // The last set, list and frame together reach the far end of each table: the word is 1000 +
    // 999, at (999, -999).
    EXPECT_EQ(ImgGetFrame(img, last, lists - 1, 0, kFrames - 1, &x, &y), 1000u + kFrames - 1);
    EXPECT_EQ(x, kFrames - 1);
    EXPECT_EQ(y, 1 - kFrames);
    EXPECT_EQ(ImgGetFrame(img, kT, 0, 0, 0, &x, &y), 1000u);
    // Load overwrites handle_ on the next round, so this image is unlocked first.
    LockMPHandle(handle_, 0);
    handle_ = nullptr;
  }
}

class TileGroups : public ArtTest {};

TEST_F(TileGroups, TilesLoadOnDemandOnceAndAnewAfterDetach) {
  const std::vector<Bytes> tiles = {Dot(1), IndexTile(3, 2, TILE_SOLID), Dot(3)};
  Bytes group;
  const std::vector<PaletteColor> palette = RampPalette(16);
  ASSERT_TRUE(BuildTileGroup(tiles, &palette, &group));
  ASSERT_EQ(ReadLE16(group.data()), 3);
  // Four offsets: tile 1 runs from offset 1 to offset 2.
  EXPECT_EQ(ReadLE32(group.data() + 4 + 8) - ReadLE32(group.data() + 4 + 4), tiles[1].size());
  Bytes broken = group;
  // Only the tile's own bytes change and the offsets stay valid, so the group as a whole still
  // loads and just tile 1 is refused.
  WriteLE16(broken.data() + ReadLE32(broken.data() + 4 + 4), 9);  // tile 1's type
  MPHandle lib = OpenLibrary(LibraryContents{{{TILG_TYPE_CODE, 0, {{1, "group", group}, {2, "broken", broken}}}}});

  MPHandle a = LoadTILGTile(lib, 1, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(TileWidth(static_cast<const TileHdr*>(LockMPHandle(a, 1))), 3);
  LockMPHandle(a, 0);
  EXPECT_EQ(LoadTILGTile(lib, 1, 1), a);
  MPHandle g = KvLibMemHandle(GetKvLibDataHandleEx(lib, TILG_TYPE_CODE, 1, 0, 0));
  // The first call removes the tile from the group and the second no longer finds it there.
  EXPECT_EQ(DetachTILGDataHandle(g, a), 1);
  EXPECT_EQ(DetachTILGDataHandle(g, a), 0);
  MPHandle b = LoadTILGTile2(g, 1);
  ASSERT_NE(b, nullptr);
  // The detached tile is still allocated, so the new handle cannot happen to reuse its value. That
  // is why a is freed only after this comparison, and by the test, since the group has let go of
  // it.
  EXPECT_NE(b, a) << "read again";
  DeallocMPHandle(a);
  const KVPalette* pal = GetTILGPalettePtr(g);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(pal->colorCount, 16);
  EXPECT_EQ(KVPaletteEntries(pal)[5].red, 5);

  EXPECT_EQ(LoadTILGTile(lib, 2, 1), nullptr) << "a tile that does not validate";
  EXPECT_NE(LoadTILGTile(lib, 2, 0), nullptr);
  // Tiles are numbered from 0, so 3 is one past the end of a group of three.
  EXPECT_DEATH(LoadTILGTile2(g, 3), "Requested tile out of range, wanted 3, max 3");
  EXPECT_DEATH(LoadTILGTile2(g, -1), "Requested tile out of range, wanted -1, max 3");
}

TEST_F(TileGroups, MalformedGroupsStayUnloaded) {
  Bytes group;
  ASSERT_TRUE(BuildTileGroup({Dot(1), Dot(2)}, nullptr, &group));
  // Byte 0 holds the 16-bit count and byte 2 the palette mark, written together as one 32-bit
  // value. Two tiles need three offsets, at bytes 4, 8 and 12, so tile data cannot start before
  // byte 16.
  const auto with = [&](size_t at, uint32_t v) {
    Bytes b = group;
    WriteLE16(b.data() + at, v & 0xFFFF);
    WriteLE16(b.data() + at + 2, v >> 16);
    return b;
  };
  const std::vector<Bytes> bad = {
      with(0, 0xFFFF),       // a negative count
      with(0, 400),          // more offsets than the resource holds
      with(0, 1 << 16 | 2),  // a palette that is not there
      with(4, 2),            // a tile inside the offsets
      with(8, 1000),         // out of order and outside
      with(12, 5000),        // the end beyond the resource
  };
  LibraryContents contents{{{TILG_TYPE_CODE, 0, {{1, "good", group}}}}};
  uint32_t id = 10;
  for (const Bytes& b : bad) contents.types[0].resources.push_back({id, ResName("bad", id), b}), ++id;
  MPHandle lib = OpenLibrary(contents);
  EXPECT_NE(LoadTILGTile(lib, 1, 1), nullptr);
  for (uint32_t i = 10; i < id; ++i) EXPECT_EQ(GetKvLibDataHandleEx(lib, TILG_TYPE_CODE, i, 0, 0), nullptr) << i;
}

}  // namespace gfx_image_sets_test
