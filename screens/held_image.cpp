/*
 * Loads a library image at the first Get and keeps it locked until Release, which undoes the lock
 * before it gives back the handle.
 */
#include "screens/held_image.h"

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/res/resource_library.h"

ImageDef* HeldImage::Get() {
  if (image_ != nullptr || tried_) return image_;
  // Set before the lookup, so that a failure is remembered too.
  tried_ = true;
  handle_ = GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, id_, KVLIB_ID_VALUE, KVLIB_ADD_REF);
  if (handle_ == nullptr) return nullptr;
  image_ = static_cast<ImageDef*>(LockMPHandle(KvLibMemHandle(handle_), 1));
  return image_;
}

void HeldImage::Release() {
  if (image_ != nullptr) LockMPHandle(KvLibMemHandle(handle_), 0);
  if (handle_ != nullptr) DisposeKvLibDataHandleEx(handle_, 1);
  handle_ = nullptr;
  image_ = nullptr;
  tried_ = false;
}
