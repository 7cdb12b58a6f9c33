// A byte budget for the sprite loader: while one stands, a block is refused when the loader's
// blocks would then hold more than the budget, as an exhausted heap would refuse it. Every
// request is recorded, granted or not.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LoaderBudget {
 public:
  struct Request {
    std::string name;
    long size;
    bool granted;
  };

  explicit LoaderBudget(int64_t bytes);
  ~LoaderBudget();
  LoaderBudget(const LoaderBudget&) = delete;
  LoaderBudget& operator=(const LoaderBudget&) = delete;

  void SetBytes(int64_t bytes) { bytes_ = bytes; }
  const std::vector<Request>& requests() const { return requests_; }
  // The requests granted so far.
  std::vector<Request> Granted() const;
  void Forget() { requests_.clear(); }

 private:
  int64_t bytes_;
  std::vector<Request> requests_;
};

// A sprite file of a test's own: rows given as frame sizes, each frame's bytes stored one after
// the other behind a few lead bytes. Pixel bytes run through 1..254 (never the two values the
// loader translates) unless a test sets them. The rows point at the frames from AddType on.
// Nothing here uses the test framework: fuzz targets and benchmarks may use it.
struct objcel;
class TestSpriteFile {
 public:
  TestSpriteFile();
  ~TestSpriteFile();
  TestSpriteFile(const TestSpriteFile&) = delete;
  TestSpriteFile& operator=(const TestSpriteFile&) = delete;

  // Frames of w by h for row, ended by a frame of width 0; the row points at them.
  void AddType(int row, const std::vector<std::pair<int, int>>& sizes);
  // Replaces the file bytes of a frame (as many as it has pixels).
  void SetPixels(int row, int frame, const std::vector<uint8_t>& bytes);
  // The bytes the file holds for a frame.
  const std::vector<uint8_t>& FileBytes(int row, int frame) const;
  objcel* Frames(int row);
  // Pixel bytes of the row's whole frame array.
  int64_t TypeBytes(int row) const;
  // The whole file.
  std::string Bytes() const;
  // Writes SPRITENW.DAT into folder; false when it cannot be written.
  bool WriteInto(const std::string& folder) const;

 private:
  struct Impl;
  Impl* impl_;
};
