/*
 * Sets the platform's async state of each key directly; destruction releases them, even ones
 * already down before.
 */
#include "support/held_keys.h"

#include "platform/windows_internal.h"

HeldKeys::HeldKeys(std::initializer_list<uint32_t> keys) : keys_(keys) {
  for (uint32_t vk : keys_) plat::detail::SetAsyncKey(vk, true);
}

HeldKeys::~HeldKeys() {
  for (uint32_t vk : keys_) plat::detail::SetAsyncKey(vk, false);
}
