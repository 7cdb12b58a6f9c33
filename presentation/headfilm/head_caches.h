// Head image caches: an image id becomes a 200 x 200 16-bit drawing port.
//
// HeadBMPCache keeps whole neutral pictures (the .BMP file layout, read from <folder><id>.HZB,
// .HRB or .BMP, tried in that order); HeadDiffCache keeps .HDF difference files and rebuilds a
// frame from its neutral picture; HeadOffportCache keeps finished ports for one film. Each cache
// is a list of nodes, most recently added first; a cache with a limit evicts the node touched
// longest ago when full (among equal ticks the most recently added goes).
//
// Picture layout (.BMP): 14-byte file header, 40-byte information header (16-bit bits per pixel
// at byte 28, must be 8), 256 colour entries (blue, green, red, reserved) at byte 54, 200 rows of
// 200 index bytes at byte 1078, bottom row first: kHeadPictureBytes bytes in all.
//
// Difference layout (.HDF), little-endian: a uint32 count of leading picture bytes covered, then
// one group per 8 positions: a mask byte and one replacement byte for each set bit, from bit 7
// down to bit 0. Bit b of group g stands for byte 8g + (7 - b); set bits at positions at or past
// the count carry no byte. A count past the neutral picture's size is refused, and so is a file
// that ends before the bytes its masks announce.
//
// Ids: a frame id names its neutral picture by its first two characters followed by "N". Ids are
// kept and compared by their first 9 characters; only ids of 1 to 9 letters, digits and blanks
// are turned into file names (anything else reads no file).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct Offport;

inline constexpr int kHeadImageSize = 200;  // width and height of a head picture
inline constexpr uint32_t kHeadPixelOffset = 1078;
inline constexpr uint32_t kHeadPictureBytes = kHeadPixelOffset + kHeadImageSize * kHeadImageSize;
inline constexpr int kHeadIdChars = 9;       // characters of an id that count
inline constexpr int kHeadMainCacheSize = 100;

// True when id is 1 to maxChars letters, digits or blanks: only such ids become file names
// (film names take 8, frame ids 9).
bool IsHeadPathId(const char* id, int maxChars);

// A new 200 x 200 16-bit port (dispose with DisposeOffport2) showing the 8-bit picture, rows
// turned upright, colours collapsed to 5-5-5 or 5-6-5 as the new port stores them; null when the
// picture is shorter than kHeadPictureBytes, not 8 bits per pixel, or memory runs out.
Offport* BMP8ToOffport(const uint8_t* picture, size_t size);

// Applies a difference file to a copy of its neutral picture in place; false (picture
// unspecified) when the difference is malformed or reaches past pictureSize.
bool ApplyHeadDifference(uint8_t* picture, size_t pictureSize, const uint8_t* diff, size_t diffSize);

struct HeadNode {
  char szID[kHeadIdChars + 1];
  void* pImageData;
  unsigned long size;         // bytes; 0 for a port
  unsigned long lastTouched;  // tick count at the last add or hit
  HeadNode* pPrevious;
  HeadNode* pNext;
};

class HeadCache {
 public:
  HeadCache() = default;
  // Frees the folder, every node and (through ReleaseData) every node's data.
  virtual ~HeadCache();
  HeadCache(const HeadCache&) = delete;
  HeadCache& operator=(const HeadCache&) = delete;

  // The port for the id, or null; who owns it depends on the class.
  virtual Offport* GetImage(const char* id) = 0;

  // The folder files are read from, always ending in a backslash; "" before any is set.
  const char* GetImagePath() const { return szImagePath != nullptr ? szImagePath : ""; }
  // Copies the folder, adding "\" unless it ends in one. 0, or -4 when out of memory.
  int SetImagePath(const char* folder);
  // Most nodes kept; 0 = no limit.
  void SetCacheSize(int size) { cacheSize = size; }
  int GetCacheSize() const { return cacheSize; }
  int GetNumItems() const { return numCacheItems; }

  // The item stored under the id's first 9 characters (its size in *size, which may be null), or
  // null; a hit counts as a touch.
  void* FindData(const char* id, unsigned long* size);
  // Stores the item (the cache takes it over, allocated with std::malloc unless the class says
  // otherwise). 0; -1 when a full cache has nothing to evict; -4 when out of memory (the item is
  // then still the caller's).
  int AddData(const char* id, void* data, unsigned long size);

 protected:
  // Frees one item; raw caches std::free it, the port cache disposes of the port.
  virtual void ReleaseData(void* data);
  // Frees every node and item now (the port cache calls it from its own destructor, where the
  // base destructor could no longer reach its ReleaseData).
  void ReleaseAll();
  // The file name folder + id + extension, or false when the id may not become a name.
  bool BuildPath(const char* id, const char* extension, char* out, size_t outSize) const;

 private:
  HeadNode* pHeadList = nullptr;
  char* szImagePath = nullptr;
  int cacheSize = 0;
  int numCacheItems = 0;
};

// Whole pictures by id, from files in its folder.
class HeadBMPCache : public HeadCache {
 public:
  // A new port (the caller's; DisposeOffport2) of the picture, or null.
  Offport* GetImage(const char* id) override;
  // The picture's bytes (the cache's), their count in *size, or null.
  uint8_t* GetBMPImage(const char* id, unsigned long* size);
};

// Frames rebuilt from a neutral picture and a .HDF difference from its folder.
class HeadDiffCache : public HeadCache {
 public:
  explicit HeadDiffCache(HeadBMPCache* neutralCache) : pNeutralCache(neutralCache) {}
  // A new port (the caller's; DisposeOffport2), or null.
  Offport* GetImage(const char* id) override;
  // The difference file's bytes (the cache's), their count in *size, or null.
  uint8_t* GetDiffImage(const char* id, unsigned long* size);

 private:
  HeadBMPCache* pNeutralCache;
};

// Finished ports of one film: a repeated id gives the same port. The ports stay the cache's.
class HeadOffportCache : public HeadCache {
 public:
  explicit HeadOffportCache(HeadCache* source) : pHeadCache(source) {}
  ~HeadOffportCache() override;
  Offport* GetImage(const char* id) override;

 protected:
  void ReleaseData(void* data) override;

 private:
  HeadCache* pHeadCache;
};

// The caches shared by every film, made at start-up when the data are on the CD (else null).
extern HeadBMPCache* pHeadNeutralCache;
extern HeadDiffCache* pHeadMainCache;
