/*
 * Plays a scripted sequence of pictures onto a drawing port, paced by a periodic timer or, for a
 * voiced film, by the sound blocks the output device finishes. Init claims the single player slot
 * and reads the script, Prepare loads the pictures and queues the voice on a paused device, and
 * Play draws the first frame and starts the clock. The timer and sound callbacks only raise atomic
 * counters and post a message; Service answers it by working out which frame is due and drawing
 * it. Finish or the destructor gives the device back, and the slot is held until the film is
 * destroyed.
 */
#include "presentation/headfilm/head_film.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "platform/files.h"
#include "platform/state_reset.h"
#include "platform/timers.h"
#include "presentation/headfilm/head_caches.h"

// The sound effects module suspends the game's sound while a film holds the output device and
// brings it back afterwards. These stand in when that module is not linked (tools and tests
// that play films without the game's sound).
__attribute__((weak)) void SoundFx_Suspend() {}
__attribute__((weak)) int SoundFx_Resume() { return 0; }

// Nonzero while a film holds the player: Init sets it and refuses to start if it is already set,
// and the holder's destructor clears it.
int32_t bHeadInUse = 0;

namespace {

// The film that holds the player; main thread only.
HeadFilm* gCurrentFilm = nullptr;

// The message target the callbacks post to: a bare window procedure that serves the film.
constexpr plat::HWND kFilmWnd = 0x0FF0;

constexpr int kFilmOk = 0;
constexpr int kFilmNotReady = -1;
constexpr int kFilmNoFile = -2;
constexpr int kFilmMalformed = -3;
constexpr int kFilmNoMemory = -4;

// A script is a few lines and a frame list; anything larger is not one.
constexpr uint32_t kMaxScriptBytes = 1u << 20;
// Script lines are read up to this many bytes, the rest of a longer line counting as the next.
constexpr size_t kScriptLineBytes = 255;
// The bytes of a "fmt " chunk that are read (a PCM record and its extra-size field).
constexpr uint32_t kFormatBytes = 18;
// Accepted sample rates, in samples per second. At the lowest, a 66 ms block still holds 66 * 100
// / 1000 = 6 samples.
constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 100000;

// Voice block of frame i: 66 ms for even frames, 67 for odd, so that 15 frames take a second.
uint32_t ChunkPeriodMs(int frame) { return frame % 2 == 0 ? 66 : 67; }

char* CopyString(const char* s) {
  const size_t n = std::strlen(s) + 1;
  auto* out = static_cast<char*>(std::malloc(n));
  if (out != nullptr) std::memcpy(out, s, n);
  return out;
}

// Reads a script's lines and white-space separated tokens from memory.
class ScriptReader {
 public:
  // Works directly on the caller's text, which must outlive the reader and needs no terminating
  // zero.
  ScriptReader(const char* text, size_t size) : p_(text), end_(text + size) {}

  // The next line without its line end (CR and LF only); false at the end of the text.
  bool Line(char* out, size_t room) {
    if (p_ >= end_) return false;
    size_t n = 0;
    while (p_ < end_ && n < kScriptLineBytes) {
      const char c = *p_++;
      // n counts the bytes taken from the text even when they no longer fit in out; it is cut back
      // to the room after the loop.
      if (n + 1 < room) out[n] = c;
      ++n;
      if (c == '\n') break;
    }
    n = std::min(n, room - 1);
    while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) --n;
    out[n] = '\0';
    return true;
  }

  // The next token, cut to room - 1 characters (*cut tells); false at the end of the text.
  bool Token(char* out, size_t room, bool* cut = nullptr) {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
    // Tested after skipping white space, so blanks at the end of the text do not yield an empty
    // token.
    if (p_ >= end_) return false;
    size_t n = 0;
    bool longer = false;
    while (p_ < end_ && !IsSpace(*p_)) {
      if (n + 1 < room) {
        out[n++] = *p_;
      } else {
        // The rest of a long token is still consumed, so the next call starts at the next word.
        // With room 4, "12345 6" gives "123" marked as cut, then "6".
        longer = true;
      }
      ++p_;
    }
    out[n] = '\0';
    if (cut != nullptr) *cut = longer;
    return true;
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  const char* p_;
  const char* end_;
};

// A decimal number token (optional sign, digits only, no overflow).
bool ParseInt(const char* s, bool cut, int32_t* out) {
  // A cut token would otherwise pass as a different, shorter number.
  if (cut) return false;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (*s == '\0') return false;
  int64_t v = 0;
  for (; *s != '\0'; ++s) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + (*s - '0');
    // Checking after each digit keeps v far from 64-bit overflow. The limit applies to the
    // magnitude, so -2147483648 is refused too.
    if (v > 0x7FFFFFFF) return false;
  }
  *out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The film is looked up when the message is handled, so a nudge that arrives after its film is
// gone finds no film and does nothing.
plat::LRESULT FilmWndProc(plat::HWND, uint32_t message, plat::WPARAM, plat::LPARAM) {
  if (message == WM_HEADFILM_NUDGE) ServiceHeadFilm();
  return 0;
}

// --- drawing onto 8-bit ports ---------------------------------------------------------------------

// The inverse colour map of the palette last drawn onto, kept while the palette stays the same.
struct InverseMap {
  bool valid = false;
  KVRGB entries[KV_PALETTE_MAX_COLORS] = {};
  int32_t count = 0;
  uint8_t map[4096] = {};
};

InverseMap& Inverse() {
  static InverseMap* m = new InverseMap;
  return *m;
}

// Returns the shared map itself, which a later call with a different palette overwrites.
const uint8_t* InverseMapFor(MPRefHandle palette) {
  InverseMap& m = Inverse();
  KVRGB entries[KV_PALETTE_MAX_COLORS];
  const int32_t count = ReadKVPaletteEntries(palette, entries);
  // Colours are compared rather than handles, because a snapshot gets its own handle and a palette
  // can change its colours under the same one.
  if (m.valid && count == m.count && std::memcmp(entries, m.entries, sizeof(entries)) == 0) return m.map;
  // MakeInvCMap takes a palette record, so one is laid out here on the stack: the head, then the
  // colours directly behind it.
  alignas(KVPalette) unsigned char record[KV_PALETTE_HEAD_BYTES + KV_PALETTE_MAX_COLORS * sizeof(KVRGB)] = {};
  auto* head = reinterpret_cast<KVPalette*>(record);
  head->colorCount = static_cast<int16_t>(count);
  std::memcpy(record + KV_PALETTE_HEAD_BYTES, entries, sizeof(entries));
  MakeInvCMap(head, m.map);
  std::memcpy(m.entries, entries, sizeof(entries));
  m.count = count;
  m.valid = true;
  return m.map;
}

// Repeating the top bits in the low ones stretches the range fully: 0 stays 0, 16 becomes 128 | 4
// = 132 and 31 becomes 255.
uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Copies the 16-bit picture to (x, y) of the 8-bit port, each pixel the palette entry nearest to
// its colour, cut to the port and the draw clip.
void DrawWideOntoIndexed(Offport* src, Offport* dest, int x, int y) {
  RECT dr{x, y, x + src->width, y + src->height};
  const RECT bounds{0, 0, dest->width, dest->height};
  dr.left = std::max(dr.left, bounds.left);
  dr.top = std::max(dr.top, bounds.top);
  dr.right = std::min(dr.right, bounds.right);
  dr.bottom = std::min(dr.bottom, bounds.bottom);
  dr.left = std::max(dr.left, GLDClipRect.left);
  dr.top = std::max(dr.top, GLDClipRect.top);
  dr.right = std::min(dr.right, GLDClipRect.right);
  dr.bottom = std::min(dr.bottom, GLDClipRect.bottom);
  // Nothing is visible, so it returns before a palette is fetched or a port is locked.
  if (dr.right <= dr.left || dr.bottom <= dr.top) return;
  MPRefHandle palette = dest->palette;
  MPRefHandle snapshot = nullptr;
  // A port without a palette of its own uses a snapshot. It can be freed right after the map is
  // built, since the map holds the result and not the handle.
  if (palette == nullptr) palette = snapshot = SnapshotPalette();
  const uint8_t* map = InverseMapFor(palette);
  if (snapshot != nullptr) DeallocMPHandle(snapshot);
  if (!LockOffport(src)) return;
  if (!LockOffport(dest)) {
    UnlockOffport(src);
    return;
  }
  const bool is555 = src->pixFormat == PIXFORMAT_555;
  const int32_t width = dr.right - dr.left;
  for (int32_t row = dr.top; row < dr.bottom; ++row) {
    // Turns the clipped position back into a source position, two bytes per pixel. A picture drawn
    // at x = 100 and clipped to start at 110 is read from its pixel 10, plus the port's dx.
    const uint8_t* s = src->base + static_cast<ptrdiff_t>(row - y + src->dy) * src->rowBytes +
                       static_cast<ptrdiff_t>(dr.left - x + src->dx) * 2;
    uint8_t* d = dest->base + static_cast<ptrdiff_t>(row + dest->dy) * dest->rowBytes + (dr.left + dest->dx);
    for (int32_t i = 0; i < width; ++i) {
      const uint32_t v = static_cast<uint32_t>(s[2 * i] | (s[2 * i + 1] << 8));
      uint8_t r, g, b;
      if (is555) {
        r = Expand5((v >> 10) & 31), g = Expand5((v >> 5) & 31), b = Expand5(v & 31);
      } else {
        r = Expand5((v >> 11) & 31), g = Expand6((v >> 5) & 63), b = Expand5(v & 31);
      }
      // The top four bits of each channel form a 12-bit index into the 4096 entries: r = 255, g =
      // 130, b = 0 gives 0xF80.
      d[i] = map[(static_cast<uint32_t>(r >> 4) << 8) | (static_cast<uint32_t>(g >> 4) << 4) | (b >> 4)];
    }
  }
  UnlockOffport(dest);
  UnlockOffport(src);
}

}  // namespace

// --- frames ---------------------------------------------------------------------------------------

void HeadFrame::SetID(const char* id) {
  // Forgets the loaded picture without freeing it, so the next LoadBitmapA asks the cache for the
  // new id.
  std::memset(szID, 0, sizeof(szID));
  if (id != nullptr) std::strncpy(szID, id, kFilmMaxIdLength);
  pOurPort = nullptr;
}

int HeadFrame::LoadBitmapA(HeadCache* cache) {
  // Empty frames succeed without a picture, and a frame that already has one does not ask the
  // cache again.
  if (ftType == EMPTY_FRAME || pOurPort != nullptr) return kFilmOk;
  if (cache == nullptr) return kFilmNotReady;
  pOurPort = cache->GetImage(szID);
  return pOurPort == nullptr ? kFilmNotReady : kFilmOk;
}

void HeadFrame::Draw(Offport* dest, int x, int y) {
  if (ftType == EMPTY_FRAME || pOurPort == nullptr || dest == nullptr) return;
  ShareOffportPalette(pOurPort, dest);
  RefreshOffportPalette(dest);
  // A 16-bit picture on an 8-bit port is matched to the palette pixel by pixel; other combinations
  // go to the general copy below.
  if (dest->depth == 8 && pOurPort->depth == 16) {
    DrawWideOntoIndexed(pOurPort, dest, x, y);
    return;
  }
  const RECT src{0, 0, pOurPort->width, pOurPort->height};
  const RECT to{x, y, x + pOurPort->width, y + pOurPort->height};
  OffportToOffportEx(pOurPort, dest, &src, &to, nullptr, &GLDClipRect, 0);
}

// --- films ----------------------------------------------------------------------------------------

HeadFilm::HeadFilm() = default;

HeadFilm::~HeadFilm() {
  // No callback may run once the film's memory goes: the timer or the device stops first.
  if (curTimer != 0) {
    plat::timeKillEvent(curTimer);
    curTimer = 0;
  }
  bPlaying = false;
  // Must come before pWaveData is freed, because the blocks queued on the device point into it.
  CloseDevice();
  std::free(szWaveFileName);
  std::free(szText);
  if (aFrames != nullptr) {
    for (int i = 0; i < nFrames; ++i) delete aFrames[i];
    delete[] aFrames;
  }
  delete pWaveHdr;
  std::free(pWaveData);
  // Deleted before the head cache it was constructed with.
  delete pOffportCache;
  // A cache passed to Init belongs to the caller and is left alone.
  if (bCreatedHeadCache) delete static_cast<HeadBMPCache*>(pHeadCache);
  // A film that Init turned away holds nothing, and must not release the slot of the film that is
  // playing.
  if (bHoldsPlayer) {
    bHeadInUse = 0;
    gCurrentFilm = nullptr;
    plat::SetWindowProc(kFilmWnd, nullptr);
  }
}

HeadFilm* HeadFilm::Current() { return gCurrentFilm; }

const HeadFrame* HeadFilm::GetFrame(int index) const {
  if (aFrames == nullptr || index < 0 || index >= nFrames) return nullptr;
  return aFrames[index];
}

int HeadFilm::Init(HeadCache* cache, const char* scriptName, Offport* dest, int x, int y) {
  if (bHeadInUse != 0) return kFilmNotReady;
  // The slot is taken before anything that can fail. If a later step fails, this film keeps the
  // slot until it is destroyed.
  bHeadInUse = 1;
  bHoldsPlayer = true;
  gCurrentFilm = this;
  plat::SetWindowProc(kFilmWnd, FilmWndProc);
  pDestPort = dest;
  xpos = x;
  ypos = y;
  if (cache == nullptr) {
    cache = new (std::nothrow) HeadBMPCache;
    if (cache == nullptr) return kFilmNoMemory;
    bCreatedHeadCache = true;
  }
  pHeadCache = cache;
  pOffportCache = new (std::nothrow) HeadOffportCache(pHeadCache);
  if (pOffportCache == nullptr) return kFilmNoMemory;
  return LoadScript(scriptName);
}

void HeadFilm::SetImagePath(const char* folder) {
  if (pHeadCache != nullptr && folder != nullptr) pHeadCache->SetImagePath(folder);
}

int HeadFilm::SetWaveFilename(const char* name) {
  if (name == nullptr) return kFilmNotReady;
  // Copied before the old name is freed, so a failed allocation keeps the old name.
  char* copy = CopyString(name);
  if (copy == nullptr) return kFilmNoMemory;
  std::free(szWaveFileName);
  szWaveFileName = copy;
  return kFilmOk;
}

int HeadFilm::LoadScript(const char* name) {
  if (name == nullptr) return kFilmNoFile;
  const plat::HANDLE file = plat::CreateFileA(name, plat::GENERIC_READ, plat::FILE_SHARE_READ, nullptr,
                                              plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL,
                                              plat::INVALID_HANDLE_VALUE);
  if (file == plat::INVALID_HANDLE_VALUE) return kFilmNoFile;
  uint32_t high = 0;
  const uint32_t size = plat::GetFileSize(file, &high);
  if (size == plat::INVALID_FILE_SIZE || high != 0 || size > kMaxScriptBytes) {
    plat::CloseHandle(file);
    return kFilmMalformed;
  }
  // The extra byte keeps the request above zero for an empty file; the text is not terminated, and
  // its size is passed along instead.
  char* text = static_cast<char*>(std::malloc(size + 1));
  if (text == nullptr) {
    plat::CloseHandle(file);
    return kFilmNoMemory;
  }
  uint32_t got = 0;
  const bool read = plat::ReadFile(file, text, size, &got, nullptr) && got == size;
  plat::CloseHandle(file);
  const int result = read ? LoadScriptText(text, size) : kFilmMalformed;
  std::free(text);
  return result;
}

// Expects four lines (voice file name or "S" for silent, a line whose first character goes to
// cRace, subtitle, picture folder), then a frame count, BEGIN, the frame entries and END. An entry
// such as "3 K 0 0 0 AB12" is an index, a type, three tokens that are skipped and an id; an entry
// of type E has no id.
int HeadFilm::LoadScriptText(const char* text, size_t size) {
  if (bPlaying) return kFilmNotReady;
  // A film reads one script; whatever an earlier read left goes.
  if (aFrames != nullptr) {
    for (int i = 0; i < nFrames; ++i) delete aFrames[i];
    delete[] aFrames;
    aFrames = nullptr;
  }
  // Stays 0 until the whole script has been accepted, so after a failed read Prepare and Play
  // refuse.
  nFrames = 0;
  bSilent = false;
  ScriptReader in(text != nullptr ? text : "", text != nullptr ? size : 0);
  char line[kScriptLineBytes + 1];

  if (!in.Line(line, sizeof(line))) return kFilmMalformed;
  if (std::strcmp(line, "S") == 0) {
    bSilent = true;
    std::free(szWaveFileName);
    szWaveFileName = nullptr;
  } else if (SetWaveFilename(line) != kFilmOk) {
    return kFilmNoMemory;
  }
  if (!in.Line(line, sizeof(line))) return kFilmMalformed;
  // An empty line keeps the value cRace had before.
  if (line[0] != '\0') cRace = line[0];
  if (!in.Line(line, sizeof(line))) return kFilmMalformed;
  char* subtitle = CopyString(line);
  if (subtitle == nullptr) return kFilmNoMemory;
  std::free(szText);
  szText = subtitle;
  if (!in.Line(line, sizeof(line))) return kFilmMalformed;
  SetImagePath(line);

  char token[32];
  bool cut = false;
  int32_t count = 0;
  if (!in.Token(token, sizeof(token), &cut) || !ParseInt(token, cut, &count) || count < 1 ||
      count > kFilmMaxFrames)
    return kFilmMalformed;
  if (!in.Token(token, sizeof(token), &cut) || cut || std::strcmp(token, "BEGIN") != 0) return kFilmMalformed;

  // Every index starts as an empty frame, so a script that leaves one out plays it as "no
  // change" rather than leaving a hole.
  HeadFrame** frames = new (std::nothrow) HeadFrame*[count]();
  if (frames == nullptr) return kFilmNoMemory;
  // Used by each later failure. The array starts out as null pointers, so it also works when only
  // some frames have been created.
  auto discard = [&](int result) {
    for (int32_t i = 0; i < count; ++i) delete frames[i];
    delete[] frames;
    return result;
  };
  for (int32_t i = 0; i < count; ++i) {
    frames[i] = new (std::nothrow) HeadFrame;
    if (frames[i] == nullptr) return discard(kFilmNoMemory);
  }

  bool ended = false;
  while (in.Token(token, sizeof(token), &cut)) {
    if (!cut && std::strcmp(token, "END") == 0) {
      ended = true;
      break;
    }
    int32_t index = -1;
    if (!ParseInt(token, cut, &index) || index < 0 || index >= count) return discard(kFilmMalformed);
    if (!in.Token(token, sizeof(token))) return discard(kFilmMalformed);
    _FRAMETYPE type;
    // Only the first letter counts, so "K" and "KEY" mean the same.
    switch (token[0]) {
      case 'E': type = EMPTY_FRAME; break;
      case 'T': type = TRANSITION_FRAME; break;
      case 'K': type = KEY_FRAME; break;
      default: return discard(kFilmMalformed);
    }
    for (int skip = 0; skip < 3; ++skip)
      if (!in.Token(token, sizeof(token))) return discard(kFilmMalformed);
    // A repeated index replaces the frame listed before.
    HeadFrame* frame = frames[index];
    frame->SetType(type);
    // Clears the id and picture of an earlier entry for this index, which matters when the new
    // entry is empty and sets no id.
    frame->SetID(nullptr);
    if (type != EMPTY_FRAME) {
      if (!in.Token(token, sizeof(token))) return discard(kFilmMalformed);
      // A longer id is shortened without an error, before its characters are checked.
      token[kFilmMaxIdLength] = '\0';
      // The id becomes a file name: only letters and digits.
      if (!IsHeadPathId(token, static_cast<int>(kFilmMaxIdLength))) return discard(kFilmMalformed);
      frame->SetID(token);
    }
  }
  if (!ended) return discard(kFilmMalformed);
  // The film takes over the frames only here, once END has been seen.
  aFrames = frames;
  nFrames = count;
  return kFilmOk;
}

int HeadFilm::Prepare() {
  if (aFrames == nullptr || nFrames == 0 || bPlaying) return kFilmNotReady;
  for (int i = 0; i < nFrames; ++i) {
    // Stops at the first picture that cannot be loaded; those already loaded stay with their
    // frames for the next attempt.
    const int result = aFrames[i]->LoadBitmapA(pOffportCache);
    if (result != kFilmOk) return result;
  }
  if (!bSilent) {
    const int result = LoadWaveFile();
    if (result != kFilmOk) return result;
  }
  bPrepared = true;
  bFinished = false;
  return kFilmOk;
}

int HeadFilm::ReadWave(plat::HMMIO file) {
  if (file == nullptr) return kFilmMalformed;
  plat::MMCKINFO riff{};
  riff.fccType = plat::mmioFOURCC('W', 'A', 'V', 'E');
  if (plat::mmioDescend(file, &riff, nullptr, plat::MMIO_FINDRIFF) != 0) return kFilmMalformed;
  plat::MMCKINFO chunk{};
  chunk.ckid = plat::mmioFOURCC('f', 'm', 't', ' ');
  if (plat::mmioDescend(file, &chunk, &riff, plat::MMIO_FINDCHUNK) != 0) return kFilmMalformed;
  // A plain PCM record has 16 bytes, an extended one 18: read what is there, the rest zero.
  unsigned char raw[kFormatBytes] = {};
  // A chunk shorter than the buffer leaves the remaining fields zero, and a longer one is read
  // only as far as needed.
  const int32_t want = static_cast<int32_t>(std::min(chunk.cksize, kFormatBytes));
  if (plat::mmioRead(file, reinterpret_cast<char*>(raw), want) != want) return kFilmMalformed;
  plat::WAVEFORMATEX format{};
  format.wFormatTag = Le16(raw);
  format.nChannels = Le16(raw + 2);
  format.nSamplesPerSec = Le32(raw + 4);
  format.nAvgBytesPerSec = Le32(raw + 8);
  format.nBlockAlign = Le16(raw + 12);
  format.wBitsPerSample = Le16(raw + 14);
  format.cbSize = Le16(raw + 16);
  if (format.wFormatTag != plat::WAVE_FORMAT_PCM) return kFilmMalformed;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return kFilmMalformed;
  if (format.nChannels != 1 && format.nChannels != 2) return kFilmMalformed;
  if (format.nSamplesPerSec < kMinRate || format.nSamplesPerSec > kMaxRate) return kFilmMalformed;
  // The frame of samples is what the channels and the width make it, whatever the header says.
  format.nBlockAlign = static_cast<uint16_t>(format.nChannels * format.wBitsPerSample / 8);
  // For example, 16-bit stereo at 22050 gives a block of 4 bytes and 88200 bytes per second.
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;
  // Leaves the "fmt " chunk so that the search for "data" continues behind it.
  if (plat::mmioAscend(file, &chunk, 0) != 0) return kFilmMalformed;
  plat::MMCKINFO data{};
  data.ckid = plat::mmioFOURCC('d', 'a', 't', 'a');
  if (plat::mmioDescend(file, &data, &riff, plat::MMIO_FINDCHUNK) != 0) return kFilmMalformed;
  const int32_t fileSize = plat::mmioSeek(file, 0, plat::MMIO_SEEK_END);
  // The sum is made in 64 bits so a huge chunk size cannot wrap. As fileSize is a signed 32-bit
  // value, passing this test also makes the narrowing casts of offset and size below exact.
  if (fileSize < 0 || static_cast<uint64_t>(data.dwDataOffset) + data.cksize > static_cast<uint64_t>(fileSize))
    return kFilmMalformed;
  // Finding the size moved the position to the end of the file, so it goes back to the first
  // sample.
  if (plat::mmioSeek(file, static_cast<int32_t>(data.dwDataOffset), plat::MMIO_SEEK_SET) < 0) return kFilmMalformed;

  if (pWaveHdr == nullptr) {
    pWaveHdr = new (std::nothrow) plat::WAVEFORMATEX;
    if (pWaveHdr == nullptr) return kFilmNoMemory;
  }
  *pWaveHdr = format;
  // Samples already read stay.
  if (pWaveData == nullptr) {
    // At least one byte is requested, so an empty data chunk still gives a non-null pWaveData.
    auto* bytes = static_cast<unsigned char*>(std::malloc(std::max<uint32_t>(data.cksize, 1)));
    if (bytes == nullptr) return kFilmNoMemory;
    const auto want32 = static_cast<int32_t>(data.cksize);
    if (plat::mmioRead(file, reinterpret_cast<char*>(bytes), want32) != want32) {
      std::free(bytes);
      return kFilmMalformed;
    }
    pWaveData = bytes;
    nWaveDataSize = data.cksize;
  }
  return kFilmOk;
}

int HeadFilm::LoadWaveFile() {
  if (szWaveFileName == nullptr) return kFilmNotReady;
  // Preparing again drops the blocks queued before, so the new queue starts on a freshly opened
  // device.
  CloseDevice();
  plat::HMMIO file = plat::mmioOpen(szWaveFileName, nullptr, plat::MMIO_READ | plat::MMIO_ALLOCBUF);
  if (file == nullptr) return kFilmNoFile;
  const int result = ReadWave(file);
  plat::mmioClose(file, 0);
  if (result != kFilmOk) return result;
  // Happens only once the file has been read, so a bad file does not interrupt the game's sound.
  // The flag makes CloseDevice resume it, also when QueueVoice fails.
  SoundFx_Suspend();
  bSoundSuspended = true;
  return QueueVoice();
}

// Cuts the samples into one block per frame and queues them in order, so the number of finished
// blocks tells Service which frame is due.
int HeadFilm::QueueVoice() {
  const auto fail = [this] {
    CloseDevice();
    return kFilmNotReady;
  };
  if (plat::waveOutOpen(&hWO, plat::WAVE_MAPPER, pWaveHdr, reinterpret_cast<uintptr_t>(&waveOutProc),
                        reinterpret_cast<uintptr_t>(this), plat::CALLBACK_FUNCTION) != plat::MMSYSERR_NOERROR) {
    // Keeps CloseDevice from resetting a device that was not opened.
    hWO = nullptr;
    return fail();
  }
  // The blocks written next wait for Play.
  if (plat::waveOutPause(hWO) != plat::MMSYSERR_NOERROR) return fail();
  // One header per frame and one for the samples left over at the end.
  pWaveChunks = new (std::nothrow) plat::WAVEHDR[nFrames + 1]();
  if (pWaveChunks == nullptr) return fail();
  const uint32_t blockAlign = pWaveHdr->nBlockAlign;
  const uint32_t rate = pWaveHdr->nSamplesPerSec;
  uint32_t offset = 0;
  const auto queue = [&](int index, uint32_t length) {
    plat::WAVEHDR& h = pWaveChunks[index];
    h.lpData = reinterpret_cast<char*>(pWaveData) + offset;
    h.dwBufferLength = length;
    h.dwFlags = 0;
    h.dwUser = static_cast<uintptr_t>(index);
    offset += length;
    // Recorded before the header is prepared, so that ReleaseChunks also covers a block whose
    // preparation or writing failed.
    iLastChunk = index;
    return plat::waveOutPrepareHeader(hWO, &h, sizeof(h)) == plat::MMSYSERR_NOERROR &&
           plat::waveOutWrite(hWO, &h, sizeof(h)) == plat::MMSYSERR_NOERROR;
  };
  for (int i = 0; i < nFrames; ++i) {
    // Rounding down to whole samples before multiplying by the block size keeps cuts on sample
    // boundaries. At 22050, frame 0 gets 66 * 22050 / 1000 = 1455 samples and frame 1 gets 1477.
    const uint64_t samples = static_cast<uint64_t>(ChunkPeriodMs(i)) * rate / 1000;
    const uint64_t bytes = samples * blockAlign;
    // Cannot go below zero, since no block is longer than what was left. Once the samples run out,
    // the remaining frames get blocks of length 0, so block i still belongs to frame i.
    const uint32_t left = nWaveDataSize - offset;
    if (!queue(i, static_cast<uint32_t>(std::min<uint64_t>(bytes, left)))) return fail();
  }
  // Whatever the frames leave over plays as one more block.
  if (offset < nWaveDataSize && !queue(nFrames, nWaveDataSize - offset)) return fail();
  return kFilmOk;
}

void HeadFilm::ReleaseChunks() {
  if (pWaveChunks == nullptr) return;
  // Headers are unprepared only while the device is open; without one the array is simply deleted.
  if (hWO != nullptr)
    for (int i = 0; i <= iLastChunk; ++i) plat::waveOutUnprepareHeader(hWO, &pWaveChunks[i], sizeof(plat::WAVEHDR));
  delete[] pWaveChunks;
  pWaveChunks = nullptr;
}

// Stops the sound, takes back the headers, closes the device and then lets the game's sound
// resume. Without a device or a suspension it does nothing, so callers need not check first.
void HeadFilm::CloseDevice() {
  if (hWO != nullptr) {
    // The reset hands back every block (their notices only count), so the headers can go.
    plat::waveOutReset(hWO);
    ReleaseChunks();
    plat::waveOutClose(hWO);
    hWO = nullptr;
  }
  ReleaseChunks();
  if (bSoundSuspended) {
    // Cleared first, so each suspension is matched by one resume however often this method is
    // called.
    bSoundSuspended = false;
    SoundFx_Resume();
  }
}

int HeadFilm::Play() {
  if (aFrames == nullptr || nFrames == 0 || bPlaying) return kFilmNotReady;
  // A voiced film plays only with its voice queued (Prepare queues it; playing uses it up).
  if (!bSilent && (hWO == nullptr || pWaveChunks == nullptr)) return kFilmNotReady;
  // Counts left from an earlier run would make frames due at once, so they are cleared before the
  // clock starts.
  ticksDone.store(0);
  chunksDone.store(0);
  nudgePending.store(false);
  aFrames[0]->Draw(pDestPort, xpos, ypos);
  // Index of the next frame to consider; frame 0 has just been drawn.
  curFrame = 1;
  if (bSilent) {
    plat::TIMECAPS caps{};
    if (plat::timeGetDevCaps(&caps, sizeof(caps)) != plat::TIMERR_NOERROR) return kFilmNotReady;
    // The timer receives this object's address, so it must be killed before the film is freed, as
    // the destructor does.
    curTimer = plat::timeSetEvent(kFilmFramePeriodMs, caps.wPeriodMin, &timerProc, reinterpret_cast<uintptr_t>(this),
                                  plat::TIME_PERIODIC);
    if (curTimer == 0) return kFilmNotReady;
  } else if (plat::waveOutRestart(hWO) != plat::MMSYSERR_NOERROR) {
    return kFilmNotReady;
  }
  bPrepared = false;
  bPlaying = true;
  return kFilmOk;
}

// The window gets one WM_USER message when a voiced film plays to its end. Silent films and Stop
// post nothing.
int HeadFilm::Play(plat::HWND hwnd) {
  hCallbackWnd = hwnd;
  return Play();
}

void HeadFilm::timerProc(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
  auto* film = reinterpret_cast<HeadFilm*>(user);
  // Touches only the atomic counters and posts a message; drawing is left to Service.
  film->ticksDone.fetch_add(1);
  film->Nudge();
}

void HeadFilm::waveOutProc(plat::HWAVEOUT, uint32_t msg, uintptr_t instance, uintptr_t, uintptr_t) {
  // The device also reports being opened and closed; only finished blocks move the film on.
  if (msg != plat::MM_WOM_DONE) return;
  auto* film = reinterpret_cast<HeadFilm*>(instance);
  film->chunksDone.fetch_add(1);
  film->Nudge();
}

void HeadFilm::Nudge() {
  // exchange returns the previous value, so only the first nudge since the last Service posts.
  // Five ticks in between give one message and a count of 5.
  if (!nudgePending.exchange(true)) plat::PostMessage(kFilmWnd, WM_HEADFILM_NUDGE, 0, 0);
}

void HeadFilm::Service() {
  // Cleared before the counters are read: a tick arriving after this posts a new message. Cleared
  // later, such a tick could go unnoticed until the next one.
  nudgePending.store(false);
  if (!bPlaying) return;
  // Frame k is due once k ticks have passed, or once block k - 1 has played.
  const int64_t done = bSilent ? static_cast<int64_t>(ticksDone.load()) : chunksDone.load();
  // Number of frames that should have been shown, frame 0 included. With 3 ticks due is 4; if
  // curFrame is 2, the loop below tries frame 3 and then frame 2.
  const int due = static_cast<int>(std::min<int64_t>(1 + done, nFrames));
  if (due > curFrame) {
    // Only the newest picture shows; an empty frame keeps the one before it.
    for (int k = due - 1; k >= curFrame; --k) {
      // Walks from newest to oldest, so late frames are skipped rather than drawn one after
      // another.
      if (aFrames[k]->GetType() != EMPTY_FRAME) {
        aFrames[k]->Draw(pDestPort, xpos, ypos);
        break;
      }
    }
    curFrame = due;
  }
  if (bSilent) {
    // A film of one frame has curFrame at its limit from the start; requiring a tick keeps it
    // playing for one period.
    if (done >= 1 && curFrame >= nFrames) {
      bPlaying = false;
      plat::timeKillEvent(curTimer);
      curTimer = 0;
    }
  } else if (done > iLastChunk) {
    // Blocks are numbered from 0 to iLastChunk, so a greater count means the last one has
    // finished. The headers go, but the device stays open and the game's sound suspended until
    // CloseDevice runs, for instance through Finish.
    ReleaseChunks();
    if (hCallbackWnd != 0) {
      plat::PostMessage(hCallbackWnd, plat::WM_USER, 0, 0);
      // Cleared so that a later Play without a window does not notify this one again.
      hCallbackWnd = 0;
    }
    bPlaying = false;
  }
}

void HeadFilm::Stop() {
  if (!bPlaying) return;
  // Cleared first, so a nudge still waiting in the message queue has no effect.
  bPlaying = false;
  bFinished = true;
  if (bSilent) {
    plat::timeKillEvent(curTimer);
    curTimer = 0;
  } else {
    CloseDevice();
  }
}

// Does its work once per Prepare: Stop and this method set bFinished, and Prepare clears it.
void HeadFilm::Finish() {
  if (bFinished) return;
  if (bPlaying) {
    Stop();
    return;
  }
  // A voiced film that ran to its end by itself still has the device open, and this is where it is
  // closed and the game's sound resumes.
  if (!bSilent) CloseDevice();
  bFinished = true;
}

int HeadFilm::DrawLastFrame(Offport* port) {
  if (aFrames == nullptr || nFrames == 0 || bPlaying) return kFilmNotReady;
  // A null port means the one given to Init. If the last frame is empty nothing is drawn, and the
  // result is still kFilmOk.
  aFrames[nFrames - 1]->Draw(port != nullptr ? port : pDestPort, xpos, ypos);
  return kFilmOk;
}

int HeadFilm::DrawLastFrame() { return DrawLastFrame(nullptr); }

void ServiceHeadFilm() {
  // Without a current film the call does nothing.
  if (gCurrentFilm != nullptr) gCurrentFilm->Service();
}

// Forgets the current film without deleting it and marks the colour map stale, so the next use
// builds it again.
KESTRANE_STATE_RESET(kResetState, [] {
  bHeadInUse = 0;
  gCurrentFilm = nullptr;
  Inverse().valid = false;
});
