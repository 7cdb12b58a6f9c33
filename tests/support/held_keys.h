// Keys held down for the key state (GetAsyncKeyState) while a HeldKeys lives, without posting key
// messages: for code that reads Shift, Ctrl or Alt at the moment of a click or a drop.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

class HeldKeys {
 public:
  explicit HeldKeys(std::initializer_list<uint32_t> keys);
  ~HeldKeys();  // lets them go
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  std::vector<uint32_t> keys_;
};
