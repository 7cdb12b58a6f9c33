/*
 * Opens, reads and seeks a picture through a buffered reader while keeping its own position,
 * counted from the picture's first byte. Open sets the start and end that Read and Seek then hold
 * to, so it must succeed first.
 */
#include "gamelib/gfx/picture_files/picture_source.h"

#include "gamelib/core/file_layer.h"

bool PictureSource::Open(const void* name, int32_t pType) {
  Close();
  id_ = BReadOpen(name, pType);
  if (id_ == nullptr) return false;
  failed_ = false;
  pos_ = 0;
  start_ = BReadGetPos(id_);
  if (start_ < 0) start_ = 0;
  if (id_->size != BREAD_SIZE_UNKNOWN) {
    end_ = id_->size;
  } else if (id_->type == BREAD_MEMORY) {
    end_ = BREAD_SIZE_UNKNOWN;  // the caller vouches for the block
  } else {
    const int32_t size = PSize(static_cast<int32_t>(id_->data));
    end_ = size < 0 ? 0 : size - start_;
  }
  if (end_ < 0) end_ = 0;
  return true;
}

void PictureSource::Close(bool closeHandle) {
  if (id_ != nullptr) BReadCloseEx(id_, closeHandle ? 1 : 0);
  id_ = nullptr;
}

int32_t PictureSource::Read(void* p, int32_t n) {
  if (id_ == nullptr || n <= 0) return 0;
  if (n > Left()) n = static_cast<int32_t>(Left() > 0 ? Left() : 0);
  if (n == 0) return 0;
  const int32_t got = BRead(id_, p, n);
  // An error counts as no bytes and sets a flag that stays until the next Open.
  if (got < 0) {
    failed_ = true;
    return 0;
  }
  pos_ += got;
  return got;
}

bool PictureSource::Seek(int64_t pos) {
  if (id_ == nullptr || pos < 0 || pos > end_) return false;
  // Memory blocks are positioned by pos alone; other sources add the picture's start.
  const int64_t target = id_->type == BREAD_MEMORY ? pos : start_ + pos;
  if (target > 0x7FFFFFFF) return false;
  if (BReadSetPos(id_, static_cast<int32_t>(target), 0) < 0) return false;
  pos_ = pos;
  return true;
}
