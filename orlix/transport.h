// What the library uses of the platform's transport, under the names the library's code uses.
#pragma once
#include <memory>

#include "platform/net/dp.h"

namespace orlix {

using Guid = plat::dp::GUID;
using plat::dp::DirectPlay;
using plat::dp::DPID;
using plat::HRESULT;

// Drops one reference of a transport object.
struct ReleaseReference {
  void operator()(plat::dp::Unknown* object) const {
    if (object != nullptr) object->Release();
  }
};
template <class T> using TransportPtr = std::unique_ptr<T, ReleaseReference>;

}  // namespace orlix
