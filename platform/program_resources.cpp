/*
 * Loads one resource file into memory, checks every entry up front, and serves strings,
 * accelerator tables, bitmaps, icons and dialogs from it by type and number. Install puts the
 * bytes into the single Loaded state, ParseProgramResources builds a sorted directory of views
 * into them, and the loaders search it through FindProgramResource. The first lookup reads the
 * default file unless something was installed before. Lookups and changes of that state hold one
 * recursive lock, because the loaders call FindProgramResource while already holding it.
 */
#include "platform/program_resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/path_translation.h"
#include "platform/state_reset.h"

namespace plat {
namespace {

// A bounds-checked little-endian reader: every read past the end fails and stays failed.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  // Gives 0 after a failure, so loops that wait for enough bytes stop as well.
  size_t left() const { return ok_ ? bytes_.size() - at_ : 0; }
  uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // A u16 length and that many bytes, refused beyond `limit`.
  bool Text(size_t limit, std::string* out) {
    const uint16_t n = U16();
    // A refused text marks the reader as failed, so a caller may go on reading and test ok()
    // later.
    if (!ok_ || n > limit || n > left()) return ok_ = false;
    out->assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }

 private:
  // at_ never passes the end, so the subtraction cannot wrap. The lowest byte comes first: 0x34
  // 0x12 reads as 0x1234.
  uint64_t Take(size_t n) {
    if (!ok_ || bytes_.size() - at_ < n) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += n;
    return v;
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// The length field has 16 bits, so a longer text is cut to 65535 bytes to keep length and content
// in step.
void PutText(std::vector<uint8_t>& out, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 0xFFFF);
  Put16(out, static_cast<uint32_t>(n));
  out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

// Returns false so that a check can report and leave in one statement; `why` may be null.
bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// What the program has loaded. Lookups take the lock: the game asks from its main thread, but a
// test may reload while a timer thread formats a string.
struct Loaded {
  bool tried = false;  // the default file was looked for (or something else was loaded)
  std::string path;
  // The spans in `resources` point into this vector, so the two must be replaced or cleared
  // together.
  std::vector<uint8_t> image;
  std::vector<ProgramResource> resources;
  std::map<uint32_t, HACCEL> accelerators;  // shared tables, by id
  // Copies rather than views of the image; LoadIconA fills them.
  std::map<uint32_t, std::vector<uint8_t>> icons;  // by id; the handle is id + kIconHandleBase
};

// Keeps every icon handle different from 0, which LoadIconA returns for failure. Icon 3 becomes
// 0x1C0003.
constexpr HICON kIconHandleBase = 0x1C0000;

std::recursive_mutex& Mutex() {
  static std::recursive_mutex m;
  return m;
}
// The reference is unprotected by itself; take Mutex() before using it.
Loaded& L() {
  static Loaded l;
  return l;
}
bool ReadHostFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
  // Not blocking: a pipe or device under the file's name is refused below instead of waiting
  // for a writer (reads of a regular file do not block either way).
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(why, path + ": " + std::strerror(errno));
  struct stat st;
  // Checked on the open descriptor, so the test applies to the very file that is read. The size
  // limit comes before the allocation below.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) <= kMaxProgramResourceFileBytes;
  if (!ok) {
    close(fd);
    return Fail(why, path + ": not a file of at most " +
                         std::to_string(kMaxProgramResourceFileBytes) + " bytes");
  }
  bytes->assign(static_cast<size_t>(st.st_size), 0);
  size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
    // A read interrupted by a signal is repeated. A read of 0 means that the file became shorter
    // after fstat, which is reported as a short read.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != bytes->size()) return Fail(why, path + ": short read");
  return true;
}

bool Install(std::vector<uint8_t> image, const std::string& path, std::string* why) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  Loaded& l = L();
  // The old set goes before the new one is checked, so a rejected image leaves no resources at
  // all. With `tried` set, the default file is not loaded in its place.
  l = Loaded{};
  l.tried = true;
  l.image = std::move(image);
  // Parsing must follow the move into l.image, because the resulting spans have to point at the
  // storage that stays.
  if (!ParseProgramResources(l.image, &l.resources, why)) {
    l.image.clear();
    l.resources.clear();
    return false;
  }
  l.path = path;
  return true;
}

#ifdef KESTRANE_BUILD_PROGRAM_RESOURCES
// True when the running executable itself lies inside the build tree that wrote the file (the
// folder above its "game" folder); the program-folder setting does not count, so a copy of the
// program installed anywhere else never reads a developer's tree.
bool RunsInsideBuildTree() {
  char exe[4096];
  // readlink writes no terminator; the returned length marks the end of the path.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  std::error_code ec;
  const std::filesystem::path program =
      std::filesystem::weakly_canonical(std::string(exe, static_cast<size_t>(n)), ec);
  if (ec) return false;
  const std::filesystem::path tree = std::filesystem::weakly_canonical(
      std::filesystem::path(KESTRANE_BUILD_PROGRAM_RESOURCES).parent_path().parent_path(), ec);
  // An empty path has no components, and the loop below would accept every program.
  if (ec || tree.empty()) return false;
  // Whole path components: a sibling folder whose name merely begins alike is outside.
  auto p = program.begin();
  for (const std::filesystem::path& part : tree) {
    // With the tree /a/b, the program /a/b/bin/x passes, while /a/bc/x fails at "bc".
    if (p == program.end() || *p != part) return false;
    ++p;
  }
  return true;
}
#endif

// Call with the lock held. `tried` is set before the search, so a missing file is looked for once
// and not at every lookup.
void LoadDefaultOnce() {
  Loaded& l = L();
  if (l.tried) return;
  l.tried = true;
  std::vector<std::string> places{GetProgramFolder() + "/" + kProgramResourceFileName};
#ifdef KESTRANE_BUILD_PROGRAM_RESOURCES
  // The tests, tools and benchmarks of the build tree are not beside the file the build wrote;
  // they read it there, after their own folder.
  if (RunsInsideBuildTree()) places.push_back(KESTRANE_BUILD_PROGRAM_RESOURCES);
#endif
  for (const std::string& p : places) {
    std::vector<uint8_t> image;
    if (!ReadHostFile(p, &image, nullptr)) continue;
    // The first readable file ends the search, even when Install rejects its content; only an
    // unreadable one leads on to the next place.
    Install(std::move(image), p, nullptr);
    return;
  }
}

// Numbered names only: the program names every resource by number.
bool NameToId(const char* name, uint32_t* id) {
  // A numbered name is a pointer whose value is below 65536. It is a number and must not be read
  // as a string.
  if (name == nullptr || !IS_INTRESOURCE(name)) return false;
  *id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
  return true;
}

// Runs for each entry while the file is parsed, so the loaders can rely on these shapes without
// testing them again.
bool CheckResource(const ProgramResource& r, std::string* why) {
  const std::string what = "resource " + std::to_string(r.type) + "/" + std::to_string(r.id);
  switch (r.type) {
    case RT_STRING:
      if (r.bytes.size() > kMaxStringBytes) return Fail(why, what + ": string too long");
      // LoadStringA hands out C strings, and a zero inside would end the text early for its
      // caller.
      if (std::find(r.bytes.begin(), r.bytes.end(), 0) != r.bytes.end()) {
        return Fail(why, what + ": string holds a zero byte");
      }
      return true;
    case RT_ACCELERATOR:
      // An entry takes 6 bytes: flags, one skipped byte, a 16-bit key and a 16-bit command. 18
      // bytes make three entries.
      if (r.bytes.empty() || r.bytes.size() % 6 != 0) return Fail(why, what + ": bad table size");
      return true;
    case RT_BITMAP:
    case RT_ICON: {
      std::string inner;
      if (!CheckPackedDib(r.bytes, &inner)) return Fail(why, what + ": " + inner);
      return true;
    }
    case RT_DIALOG: {
      DialogTemplate d;
      std::string inner;
      if (!DecodeDialogTemplate(r.bytes, &d, &inner)) return Fail(why, what + ": " + inner);
      return true;
    }
    default: return Fail(why, what + ": unknown type");
  }
}

KESTRANE_STATE_RESET(kResetDevices, [] { ResetProgramResources(); });

}  // namespace

// The order and width of the fields must match DecodeDialogTemplate exactly, since the format
// carries no field marks. The limits on controls and text are applied only when decoding, so a
// template beyond them encodes but is refused later.
std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& d) {
  std::vector<uint8_t> out;
  Put32(out, d.style);
  Put32(out, d.exStyle);
  for (int16_t v : {d.x, d.y, d.cx, d.cy}) Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint32_t>(d.items.size()));
  PutText(out, d.caption);
  for (const DialogItemTemplate& c : d.items) {
    PutText(out, c.className);
    Put32(out, c.style);
    Put32(out, c.exStyle);
    for (int16_t v : {c.x, c.y, c.cx, c.cy}) Put16(out, static_cast<uint16_t>(v));
    Put32(out, static_cast<uint32_t>(c.id));
    PutText(out, c.text);
  }
  return out;
}

// Builds the result in a local and moves it out at the end, so `out` is untouched on failure. A
// null `out` only checks the bytes.
bool DecodeDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate* out, std::string* why) {
  Reader r(bytes);
  DialogTemplate d;
  d.style = r.U32();
  d.exStyle = r.U32();
  d.x = r.I16();
  d.y = r.I16();
  d.cx = r.I16();
  d.cy = r.I16();
  const uint16_t count = r.U16();
  // One test covers all header reads, because a failed reader stays failed and yields zeros.
  if (!r.ok()) return Fail(why, "dialog header cut short");
  if (d.cx < 0 || d.cy < 0) return Fail(why, "dialog of negative size");
  // Tested before the reserve, so a count from the file cannot ask for more memory than the limit
  // allows.
  if (count > kMaxDialogControls) return Fail(why, "too many controls");
  if (!r.Text(kMaxDialogTextBytes, &d.caption)) return Fail(why, "bad caption");
  d.items.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    DialogItemTemplate c;
    if (!r.Text(kMaxDialogClassBytes, &c.className) || c.className.empty()) {
      return Fail(why, "control " + std::to_string(i) + ": bad class name");
    }
    c.style = r.U32();
    c.exStyle = r.U32();
    c.x = r.I16();
    c.y = r.I16();
    c.cx = r.I16();
    c.cy = r.I16();
    c.id = r.I32();
    if (!r.ok()) return Fail(why, "control " + std::to_string(i) + " cut short");
    if (c.cx < 0 || c.cy < 0) return Fail(why, "control " + std::to_string(i) + " of negative size");
    if (!r.Text(kMaxDialogTextBytes, &c.text)) return Fail(why, "control " + std::to_string(i) + ": bad text");
    d.items.push_back(std::move(c));
  }
  // The controls must use up the bytes exactly; trailing data is refused.
  if (r.left() != 0) return Fail(why, "bytes after the last control");
  if (out) *out = std::move(d);
  return true;
}

// Accepts an uncompressed 8-bit bitmap with its header, colour table and rows packed together and
// nothing after them. LoadBitmapA copies by these sizes without further checks.
bool CheckPackedDib(std::span<const uint8_t> bytes, std::string* why) {
  Reader r(bytes);
  const uint32_t size = r.U32();
  const int32_t width = r.I32();
  const int32_t height = r.I32();
  const uint16_t planes = r.U16();
  const uint16_t bits = r.U16();
  const uint32_t compression = r.U32();
  r.U32();  // image size: may be 0 for BI_RGB
  r.I32();
  r.I32();
  const uint32_t used = r.U32();
  r.U32();
  if (!r.ok()) return Fail(why, "bitmap header cut short");
  if (size != sizeof(BITMAPINFOHEADER)) return Fail(why, "bitmap header of another size");
  if (planes != 1 || bits != 8 || compression != BI_RGB) return Fail(why, "not an 8-bit bitmap");
  // A negative height means rows stored from the top down. Both bounds are tested before the sign
  // is turned below, so that cannot overflow.
  if (width <= 0 || width > kMaxResourceBitmapSide || height == 0 || height < -kMaxResourceBitmapSide ||
      height > kMaxResourceBitmapSide) {
    return Fail(why, "bitmap size out of range");
  }
  if (used > 256) return Fail(why, "more than 256 colours");
  // A count of 0 stands for the full table of 256 colours, 1024 bytes.
  const uint64_t colors = (used == 0 ? 256u : used) * 4ull;
  // Rows are padded to four bytes. Width 10, height -5 and a colour count of 0 need 40 + 1024 + 5
  // * 12 = 1124 bytes in all.
  const uint64_t rows = static_cast<uint64_t>(DibRowBytes(width, 8)) * static_cast<uint64_t>(height < 0 ? -height : height);
  if (bytes.size() != sizeof(BITMAPINFOHEADER) + colors + rows) return Fail(why, "bitmap bytes do not match its size");
  return true;
}

// The entries are views into `image`, which must outlive them. On failure `out` may still hold the
// entries accepted so far; Install clears them.
bool ParseProgramResources(std::span<const uint8_t> image, std::vector<ProgramResource>* out,
                           std::string* why) {
  out->clear();
  if (image.size() > kMaxProgramResourceFileBytes) return Fail(why, "file too large");
  Reader r(image);
  const uint32_t magic = r.U32();
  const uint16_t version = r.U16();
  const uint16_t zero = r.U16();
  const uint32_t count = r.U32();
  if (!r.ok()) return Fail(why, "header cut short");
  if (magic != 0x5345524Bu) return Fail(why, "not a program resource file");
  if (version != kProgramResourceVersion || zero != 0) return Fail(why, "unknown version");
  // Dividing the bytes left avoids an overflow in the product and bounds the reserve by the file's
  // real size.
  if (count > kMaxProgramResources || count > r.left() / kProgramResourceEntryBytes) {
    return Fail(why, "directory larger than the file");
  }
  const uint64_t dataStart = kProgramResourceHeaderBytes + uint64_t{count} * kProgramResourceEntryBytes;
  out->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ProgramResource res;
    res.type = r.U16();
    const uint16_t flags = r.U16();
    res.id = r.U32();
    const uint64_t offset = r.U32();
    const uint64_t size = r.U32();
    const std::string what = "entry " + std::to_string(i);
    if (flags != 0) return Fail(why, what + ": unknown flags");
    // The offset is compared first, so the subtraction cannot wrap. In a file of 100 bytes, offset
    // 90 allows at most 10 bytes. An offset before dataStart would point into the header or the
    // directory.
    if (offset < dataStart || offset > image.size() || size > image.size() - offset) {
      return Fail(why, what + ": bytes outside the file");
    }
    if (!out->empty()) {
      const ProgramResource& prev = out->back();
      // Strictly rising order by type, then id, is what the binary search in FindProgramResource
      // needs; it also rules out duplicates.
      if (prev.type > res.type || (prev.type == res.type && prev.id >= res.id)) {
        return Fail(why, what + ": out of order or repeated");
      }
    }
    res.bytes = image.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
    if (!CheckResource(res, why)) return false;
    out->push_back(res);
  }
  return true;
}

bool LoadProgramResourceFile(const std::string& path, std::string* why) {
  std::vector<uint8_t> image;
  if (!ReadHostFile(path, &image, why)) {
    // An empty image fails the header check, which drops the old set and keeps the default file
    // from being loaded. Null is passed so that `why` keeps the read error.
    Install({}, path, nullptr);  // a missing file leaves no resources either
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    L().path.clear();
    return false;
  }
  return Install(std::move(image), path, why);
}

// Takes a resource image from memory; ProgramResourcePath then gives an empty string.
bool UseProgramResourceImage(std::vector<uint8_t> image, std::string* why) {
  return Install(std::move(image), {}, why);
}

// Clears `tried` too, so the next lookup searches for the default file again.
void ResetProgramResources() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  L() = Loaded{};
}

std::string ProgramResourcePath() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  LoadDefaultOnce();
  return L().path;
}

// The span points into the loaded image and ends with the next install or reset; hold the lock
// while using it if another thread may reload. An empty span means not found, or an entry of no
// bytes.
std::span<const uint8_t> FindProgramResource(uint16_t type, uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  LoadDefaultOnce();
  const std::vector<ProgramResource>& all = L().resources;
  auto it = std::lower_bound(all.begin(), all.end(), std::pair<uint16_t, uint32_t>{type, id},
                             [](const ProgramResource& r, const std::pair<uint16_t, uint32_t>& k) {
                               return r.type < k.first || (r.type == k.first && r.id < k.second);
                             });
  if (it == all.end() || it->type != type || it->id != id) return {};
  return it->bytes;
}

int LoadStringA(HINSTANCE, uint32_t id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Set before the lookup, so a missing string leaves an empty text.
  buffer[0] = 0;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  const std::span<const uint8_t> text = FindProgramResource(RT_STRING, id);
  if (text.empty()) return 0;
  // One byte is kept for the terminator: "hello" with size 4 gives "hel" and returns 3.
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HACCEL LoadAcceleratorsA(HINSTANCE, const char* name) {
  uint32_t id = 0;
  if (!NameToId(name, &id)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  const std::span<const uint8_t> bytes = FindProgramResource(RT_ACCELERATOR, id);
  if (bytes.empty()) return nullptr;
  Loaded& l = L();
  // Repeated calls for one id return the same shared table until the resources are replaced or
  // reset.
  if (auto it = l.accelerators.find(id); it != l.accelerators.end()) return it->second;
  std::vector<ACCEL> entries;
  Reader r(bytes);
  while (r.left() >= 6) {
    ACCEL a{};
    a.fVirt = r.U8();
    r.U8();
    a.key = r.U16();
    a.cmd = r.U16();
    entries.push_back(a);
  }
  HACCEL table = CreateSharedAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
  // A failure is not remembered, so the next call tries again.
  if (!table) return nullptr;
  l.accelerators[id] = table;
  return table;
}

HBITMAP LoadBitmapA(HINSTANCE, const char* name) {
  uint32_t id = 0;
  if (!NameToId(name, &id)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  const std::span<const uint8_t> bytes = FindProgramResource(RT_BITMAP, id);
  if (bytes.empty()) return nullptr;  // a loaded bitmap passed CheckPackedDib
  BITMAPINFOHEADER h;
  // Copied because the bytes may start at any offset in the image, without the alignment the
  // structure needs.
  std::memcpy(&h, bytes.data(), sizeof h);
  const size_t colors = (h.biClrUsed == 0 ? 256u : h.biClrUsed);
  // Has room for all 256 colours, and those the file leaves out stay zero. With 16 colours, 40 +
  // 64 bytes are copied.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  std::memcpy(info.data(), bytes.data(), sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD));
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  // What remains after the header and colours is exactly the row bytes that CheckPackedDib
  // counted.
  const size_t pixels = bytes.size() - sizeof(BITMAPINFOHEADER) - colors * sizeof(RGBQUAD);
  std::memcpy(bits, bytes.data() + sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), pixels);
  return bitmap;
}

// The handle is computed from the id, so loading an icon twice gives the same handle and refreshes
// the stored copy.
HICON LoadIconA(HINSTANCE, const char* name) {
  uint32_t id = 0;
  if (!NameToId(name, &id)) return 0;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  const std::span<const uint8_t> bytes = FindProgramResource(RT_ICON, id);
  if (bytes.empty()) return 0;
  L().icons[id].assign(bytes.begin(), bytes.end());
  return kIconHandleBase + static_cast<HICON>(id);
}

// The span points at the stored copy. Loading other icons leaves it valid, since map nodes do not
// move; loading the same icon again or replacing the resources ends it.
std::span<const uint8_t> IconImage(HICON icon) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Testing the lower bound first keeps the difference from wrapping. Ids stop at 0xFFFF because
  // NameToId accepts no larger number.
  if (icon < kIconHandleBase || icon - kIconHandleBase > 0xFFFF) return {};
  auto it = L().icons.find(static_cast<uint32_t>(icon - kIconHandleBase));
  if (it == L().icons.end()) return {};
  return it->second;
}

bool FindDialogTemplate(const char* name, DialogTemplate* out) {
  uint32_t id = 0;
  if (!NameToId(name, &id)) return false;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  const std::span<const uint8_t> bytes = FindProgramResource(RT_DIALOG, id);
  // The template is decoded afresh at each call, so the caller owns an independent copy.
  return !bytes.empty() && DecodeDialogTemplate(bytes, out, nullptr);
}

}  // namespace plat
