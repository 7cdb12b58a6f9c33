// The readers' view of their source: a buffered reader held to the picture's own bytes. A
// picture inside a library file starts at the reader's first position and ends with its
// resource, so seeks count from that start and no read runs past that end.
#pragma once

#include <cstdint>

#include "gamelib/core/buffered_reader.h"

class PictureSource {
 public:
  PictureSource() = default;
  PictureSource(const PictureSource&) = delete;
  PictureSource& operator=(const PictureSource&) = delete;
  ~PictureSource() { Close(); }

  bool Open(const void* name, int32_t pType);
  // closeHandle: also close a read handle that was handed in.
  void Close(bool closeHandle = false);
  bool IsOpen() const { return id_ != nullptr; }

  // Bytes read, fewer at the picture's end or on an error.
  int32_t Read(void* p, int32_t n);
  bool ReadAll(void* p, int32_t n) { return n >= 0 && Read(p, n) == n; }
  // Positions count from the picture's first byte.
  bool Seek(int64_t pos);
  bool Skip(int64_t n) { return Seek(pos_ + n); }
  int64_t Pos() const { return pos_; }
  int64_t Size() const { return end_; }
  // False for a bare memory block, whose end nothing says.
  bool EndKnown() const { return end_ != BREAD_SIZE_UNKNOWN; }
  int64_t Left() const { return end_ - pos_; }
  bool Failed() const { return failed_; }

 private:
  BReadID id_ = nullptr;
  int64_t start_ = 0;  // the reader's position of the picture's first byte
  int64_t end_ = 0;    // the picture's size
  int64_t pos_ = 0;
  bool failed_ = false;
};
