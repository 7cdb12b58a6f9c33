// An image of the resource library held while a screen is open, so that a redraw does not load
// it again: loaded at its first use (a missing one is not looked for again until released).
#pragma once

#include <cstdint>

struct ImageDef;

class HeldImage {
 public:
  explicit HeldImage(uint32_t id) : id_(id) {}
  HeldImage(const HeldImage&) = delete;
  HeldImage& operator=(const HeldImage&) = delete;
  ~HeldImage() = default;

  // The image, locked; null when the library does not hold it.
  ImageDef* Get();
  // Unlocks and lets go of the image; the next Get loads it again.
  void Release();

 private:
  uint32_t id_;
  void* handle_ = nullptr;  // the library's handle (KVLibData)
  ImageDef* image_ = nullptr;
  bool tried_ = false;
};
