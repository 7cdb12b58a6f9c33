/*
 * Implements the backend-independent part of the transport: entry points, reference counting and
 * compound addresses. DirectPlayCreate asks the active backend whether it accepts the provider,
 * then returns a small holder whose QueryInterface has that backend build the real DirectPlay
 * object. Lobby packs addresses in the layout that ParseCompoundAddress checks and reads back. The
 * installed backend pointer is the one piece of shared state, and it is not owned here.
 */
#include "platform/net/dp.h"

#include <new>

#include "platform/net/socket_backend.h"
#include "platform/state_reset.h"

namespace plat::dp {

namespace {

Backend* installedBackend = nullptr;

// What DirectPlayCreate returns: it remembers the provider until it is asked for an interface
// level, which makes the real object.
class CreatedObject final : public Unknown {
 public:
  // Copies the identifier, so the caller's GUID need not outlive the call.
  CreatedObject(Backend* backend, const GUID* provider)
      : backend_(backend), hasProvider_(provider != nullptr && *provider != GUID_NULL) {
    if (hasProvider_) provider_ = *provider;
  }
  // Unlike the other QueryInterface methods, this never returns itself or adds a reference: each
  // success makes a separate object that the caller must release, and this one still needs its own
  // Release.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (out == nullptr) return DPERR_INVALIDPARAMS;
    *out = nullptr;
    int level = 0;
    if (iid == IID_IDirectPlay3A) level = 3;
    else if (iid == IID_IDirectPlay2A) level = 2;
    else return DPERR_NOINTERFACE;
    DirectPlay* made = nullptr;
    HRESULT hr = backend_->CreateDirectPlay(hasProvider_ ? &provider_ : nullptr, level, &made);
    if (FAILED(hr)) return hr;
    *out = made;
    return DP_OK;
  }

 private:
  Backend* backend_;
  bool hasProvider_;
  GUID provider_{};
};

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// A compound address: u32 total size, u32 element count, then per element its 16-byte type, a
// u32 size and that many bytes.
constexpr uint32_t kElementHeader = 16 + 4;

}  // namespace

// Drops the pointer without destroying the backend; ActiveBackend then falls back to the socket
// one.
KESTRANE_STATE_RESET(kResetDevices, [] { installedBackend = nullptr; });

uint32_t Unknown::AddRef() { return ++references_; }

uint32_t Unknown::Release() {
  // The count is kept in a local because the object's fields are gone after delete.
  uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT DirectPlay::QueryInterface(const GUID& iid, void** out) {
  if (out == nullptr) return DPERR_INVALIDPARAMS;
  *out = nullptr;
  bool same = (Level() == 3 && iid == IID_IDirectPlay3A) ||
              (Level() == 2 && iid == IID_IDirectPlay2A);
  if (!same) return DPERR_NOINTERFACE;
  AddRef();
  *out = this;
  return DP_OK;
}

HRESULT Lobby::QueryInterface(const GUID& iid, void** out) {
  if (out == nullptr) return DPERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid != IID_IDirectPlayLobby2A) return DPERR_NOINTERFACE;
  AddRef();
  *out = this;
  return DP_OK;
}

// Works in two passes, so the buffer is untouched unless everything is valid and fits. A 16-byte
// provider and a 5-byte host text need 8 + (20 + 16) + (20 + 5) = 69 bytes.
HRESULT Lobby::CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, uint32_t count,
                                     void* buffer, uint32_t* size) {
  if (elements == nullptr || count == 0 || size == nullptr) return DPERR_INVALIDPARAMS;
  uint64_t needed = 8;
  for (uint32_t i = 0; i < count; ++i) {
    if (elements[i].data == nullptr && elements[i].size != 0) return DPERR_INVALIDPARAMS;
    needed += kElementHeader + static_cast<uint64_t>(elements[i].size);
    if (needed > kMaxAddressSize) return DPERR_INVALIDPARAMS;
  }
  if (buffer == nullptr || *size < needed) {
    *size = static_cast<uint32_t>(needed);
    return DPERR_BUFFERTOOSMALL;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  PutU32(out, static_cast<uint32_t>(needed));
  PutU32(out + 4, count);
  size_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(out + at, elements[i].type.bytes, 16);
    PutU32(out + at + 16, elements[i].size);
    at += kElementHeader;
    // A null data pointer is accepted with size 0, and memcpy must not be given one.
    if (elements[i].size != 0) std::memcpy(out + at, elements[i].data, elements[i].size);
    at += elements[i].size;
  }
  *size = static_cast<uint32_t>(needed);
  return DP_OK;
}

// Accepts only an address whose elements fill the stated size exactly. Use the result only after
// true, since a later element can fail once earlier ones have been stored in out.
bool ParseCompoundAddress(const void* address, size_t size, ParsedAddress* out) {
  if (address == nullptr || out == nullptr || size < 8 || size > kMaxAddressSize) return false;
  const auto* in = static_cast<const uint8_t*>(address);
  if (GetU32(in) != size) return false;
  uint32_t count = GetU32(in + 4);
  size_t at = 8;
  *out = ParsedAddress{};
  bool haveProvider = false;
  for (uint32_t i = 0; i < count; ++i) {
    // Here at never exceeds size, so the subtraction cannot wrap. It also bounds a false count:
    // each element uses at least 20 bytes, so 1024 bytes hold at most 50.
    if (size - at < kElementHeader) return false;
    GUID type;
    std::memcpy(type.bytes, in + at, 16);
    uint32_t length = GetU32(in + at + 16);
    at += kElementHeader;
    if (length > size - at) return false;
    const uint8_t* data = in + at;
    // Advancing before the type is examined lets elements of unknown types be skipped.
    at += length;
    if (i == 0) {
      if (type != DPAID_ServiceProvider || length != 16) return false;
      std::memcpy(out->provider.bytes, data, 16);
      haveProvider = true;
    } else if (type == DPAID_INet) {
      // Text with its terminating NUL; no NUL inside, and it must fit.
      if (length == 0 || data[length - 1] != 0 || length > sizeof out->host) return false;
      if (std::memchr(data, 0, length - 1) != nullptr) return false;
      std::memcpy(out->host, data, length);
    }
  }
  // A count of 0 leaves haveProvider false, and bytes left after the last element are refused.
  return haveProvider && at == size;
}

HRESULT DirectPlayEnumerateA(EnumProvidersCallback callback, void* context) {
  if (callback == nullptr) return DPERR_INVALIDPARAMS;
  Backend* backend = ActiveBackend();
  if (backend == nullptr) return DP_OK;  // no provider at all
  return backend->EnumerateProviders(callback, context);
}

HRESULT DirectPlayCreate(const GUID* provider, Unknown** out, Unknown* outer) {
  if (out == nullptr) return DPERR_INVALIDPARAMS;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  Backend* backend = ActiveBackend();
  if (backend == nullptr) return DPERR_UNAVAILABLE;
  // Folds GUID_NULL into null, so the backend sees one form of "no provider yet".
  const GUID* wanted = provider != nullptr && *provider != GUID_NULL ? provider : nullptr;
  HRESULT hr = backend->CheckCreate(wanted);
  if (FAILED(hr)) return hr;
  auto* made = new (std::nothrow) CreatedObject(backend, wanted);
  if (made == nullptr) return DPERR_OUTOFMEMORY;
  *out = made;
  return DP_OK;
}

HRESULT DirectPlayLobbyCreateA(const GUID* /*provider*/, Unknown** out, Unknown* outer,
                               void* /*data*/, uint32_t /*size*/) {
  if (out == nullptr) return DPERR_INVALIDPARAMS;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  auto* made = new (std::nothrow) Lobby();
  if (made == nullptr) return DPERR_OUTOFMEMORY;
  *out = made;
  return DP_OK;
}

// Reads four bytes unchecked, so a non-null address must have at least that many.
uint32_t CompoundAddressSize(const void* address) {
  return address == nullptr ? 0 : GetU32(static_cast<const uint8_t*>(address));
}

void InstallBackend(Backend* backend) { installedBackend = backend; }

// The socket backend is requested only when nothing is installed, so an installed hub keeps this
// call from creating it.
Backend* ActiveBackend() {
  if (installedBackend != nullptr) return installedBackend;
  return SocketBackend();
}

}  // namespace plat::dp
