#include "gamelib/movie/movie_player.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/input/clock_and_random.h"
#include "gamelib/movie/av_libraries.h"
#include "gamelib/sound/sound_driver.h"

namespace {

// Movies come as Smacker files or as the asset tool's stand-ins; nothing else reaches a demuxer
// or a decoder.
constexpr char kFormats[] = "smk,avi";
constexpr char kCodecs[] = "smackvid,smackaud,zmbv,pcm_s16le,pcm_u8";
constexpr char kProbeBytes[] = "262144";
// The most pixels a decoder may size a picture for: the largest the player shows, with the
// margin of 256 columns and 64 rows a ZMBV decoder keeps around its picture.
constexpr char kMaxPixels[] = "4866048";
static_assert((kSmackMaxSide + 256) * (kSmackMaxSide + 64) == 4866048);
constexpr int kIOBufferBytes = 32768;
constexpr int kBandRows = 16;

constexpr int kSoundRate = 22050;
constexpr uint32_t kSoundFrameBytes = 4;                                  // 16-bit stereo
constexpr uint32_t kSoundBufferBytes = kSoundRate * kSoundFrameBytes / 2;  // half a second
// When the sound jumps (a looping movie starting again) what lies this close ahead of the play
// cursor may already be in the mix, so it stays.
constexpr uint32_t kSoundMargin = 1024;

plat::IDirectSound* sDirectSound = nullptr;

// Where the movie's bytes are: a file of the player's own, a caller's handle, or memory.
enum class SourceKind { kOwnFile, kHandle, kMemory };

struct Source {
  SourceKind kind = SourceKind::kMemory;
  int32_t fd = -1;
  const uint8_t* memory = nullptr;
  int64_t base = 0;   // file position of the movie's first byte
  int64_t size = -1;  // -1: up to the end of the file
};

// One reading of the source: its own position, container and decoder, so that the picture and
// the sound each read at their own pace.
struct Demuxer {
  const AvFunctions* av = nullptr;  // the player's
  Source* source = nullptr;
  int64_t pos = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  int stream = -1;
  AVCodecContext* codec = nullptr;
  bool flushed = false;  // the decoder was told that no more input comes
};

int ReadSource(void* opaque, uint8_t* buf, int size) {
  auto* d = static_cast<Demuxer*>(opaque);
  const Source& s = *d->source;
  int64_t n = size;
  if (s.size >= 0) n = std::min<int64_t>(n, s.size - d->pos);
  if (n <= 0) return AVERROR_EOF;
  if (s.kind == SourceKind::kMemory) {
    std::memcpy(buf, s.memory + d->pos, static_cast<size_t>(n));
    d->pos += n;
    return static_cast<int>(n);
  }
  // Both readings share the handle: each read says where it reads.
  const int64_t at = s.base + d->pos;
  if (at >= INT32_MAX) return AVERROR_EOF;
  n = std::min<int64_t>(n, INT32_MAX - at);
  if (PLSeek(s.fd, static_cast<int32_t>(at), P_SEEK_SET) < 0) return AVERROR(EIO);
  const int32_t got = PRead(s.fd, buf, static_cast<int32_t>(n));
  if (got < 0) return AVERROR(EIO);
  if (got == 0) return AVERROR_EOF;
  d->pos += got;
  return got;
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
  auto* d = static_cast<Demuxer*>(opaque);
  const Source& s = *d->source;
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return s.size >= 0 ? s.size : -1;
  int64_t target;
  if (whence == SEEK_SET) {
    target = offset;
  } else if (whence == SEEK_CUR) {
    target = d->pos + offset;
  } else if (whence == SEEK_END && s.size >= 0) {
    target = s.size + offset;
  } else {
    return -1;
  }
  if (target < 0 || target > INT32_MAX) return -1;
  d->pos = target;
  return target;
}

void CloseDemuxer(Demuxer& d) {
  if (d.av == nullptr) return;
  const AvFunctions& av = *d.av;
  av.avcodec_free_context(&d.codec);
  if (d.format != nullptr) av.avformat_close_input(&d.format);
  if (d.io != nullptr) {
    av.av_freep(&d.io->buffer);
    av.avio_context_free(&d.io);
  }
  d.stream = -1;
  d.flushed = false;
}

// Opens the source from its start and the decoder of its best stream of the type.
bool OpenDemuxer(Demuxer& d, Source* source, AVMediaType type) {
  CloseDemuxer(d);
  const AvFunctions& av = *d.av;
  d.source = source;
  d.pos = 0;
  auto* buffer = static_cast<uint8_t*>(av.av_malloc(kIOBufferBytes));
  if (buffer == nullptr) return false;
  d.io = av.avio_alloc_context(buffer, kIOBufferBytes, 0, &d, ReadSource, nullptr, SeekSource);
  if (d.io == nullptr) {
    av.av_free(buffer);
    return false;
  }
  d.format = av.avformat_alloc_context();
  if (d.format == nullptr) return false;
  d.format->pb = d.io;
  d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "format_whitelist", kFormats, 0);
  av.av_dict_set(&options, "codec_whitelist", kCodecs, 0);
  av.av_dict_set(&options, "probesize", kProbeBytes, 0);
  const int opened = av.avformat_open_input(&d.format, nullptr, nullptr, &options);
  av.av_dict_free(&options);
  if (opened < 0) {
    d.format = nullptr;  // freed by the failed open
    return false;
  }
  // A picture larger than the player shows is refused from the header alone, before any decoder
  // is opened: decoders size their buffers from the declared picture.
  for (unsigned i = 0; i < d.format->nb_streams; ++i) {
    const AVCodecParameters* par = d.format->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (par->width < 0 || par->height < 0 || static_cast<uint32_t>(par->width) > kSmackMaxSide ||
        static_cast<uint32_t>(par->height) > kSmackMaxSide)
      return false;
  }
  // What the stream probe decodes is held to the same size.
  std::vector<AVDictionary*> probeOptions(d.format->nb_streams, nullptr);
  for (AVDictionary*& o : probeOptions) av.av_dict_set(&o, "max_pixels", kMaxPixels, 0);
  const int probed = av.avformat_find_stream_info(d.format, probeOptions.empty() ? nullptr : probeOptions.data());
  for (AVDictionary*& o : probeOptions) av.av_dict_free(&o);
  if (probed < 0) return false;
  const AVCodec* decoder = nullptr;
  d.stream = av.av_find_best_stream(d.format, type, -1, -1, &decoder, 0);
  if (d.stream < 0 || decoder == nullptr) return false;
  d.codec = av.avcodec_alloc_context3(decoder);
  if (d.codec == nullptr || av.avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar) < 0)
    return false;
  d.codec->thread_count = 1;  // decoding belongs to the main thread
  AVDictionary* codecOptions = nullptr;
  av.av_dict_set(&codecOptions, "codec_whitelist", kCodecs, 0);
  av.av_dict_set(&codecOptions, "max_pixels", kMaxPixels, 0);
  const int ready = av.avcodec_open2(d.codec, decoder, &codecOptions);
  av.av_dict_free(&codecOptions);
  return ready >= 0;
}

// The stream's next decoded frame into `frame`: 0, or a negative code once there is none.
int NextDecodedFrame(Demuxer& d, AVPacket* packet, AVFrame* frame) {
  if (d.codec == nullptr || d.format == nullptr) return AVERROR_EOF;
  const AvFunctions& av = *d.av;
  for (;;) {
    const int got = av.avcodec_receive_frame(d.codec, frame);
    if (got == 0) return 0;
    if (got != AVERROR(EAGAIN)) return got;
    int read;
    while ((read = av.av_read_frame(d.format, packet)) >= 0 && packet->stream_index != d.stream) av.av_packet_unref(packet);
    if (read < 0) {
      if (d.flushed) return AVERROR_EOF;
      d.flushed = true;
      av.avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    // A damaged packet is skipped; the next one may decode.
    av.avcodec_send_packet(d.codec, packet);
    av.av_packet_unref(packet);
  }
}

struct Destination {
  uint8_t* buf = nullptr;
  int32_t left = 0;
  int32_t top = 0;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t format = SMACK_BUFFER_INDICES;

  bool operator==(const Destination&) const = default;
};

using Palette = std::array<uint32_t, 256>;  // 0x00RRGGBB

int BytesPerPixel(uint32_t format) {
  switch (format) {
    case SMACK_BUFFER_555:
    case SMACK_BUFFER_565:
      return 2;
    case SMACK_BUFFER_TRUE24:
      return 3;
    case SMACK_BUFFER_TRUE32:
      return 4;
    default:
      return 1;
  }
}

// A port record that only describes a buffer format, for RGBToPixel.
Offport FormatPort(uint32_t format) {
  Offport o{};
  o.depth = BytesPerPixel(format) * 8;
  o.pixFormat = format == SMACK_BUFFER_555   ? PIXFORMAT_555
                : format == SMACK_BUFFER_565 ? PIXFORMAT_565
                : format == SMACK_BUFFER_INDICES ? PIXFORMAT_INDEXED8
                                                 : PIXFORMAT_TRUECOLOR;
  return o;
}

// Movies that are not in palette form show on 8-bit buffers through 3 bits of red and green and
// 2 of blue.
uint8_t Index332(uint32_t rgb) {
  return static_cast<uint8_t>(((rgb >> 16) & 0xE0) | ((rgb >> 11) & 0x1C) | ((rgb >> 6) & 0x03));
}

const Palette& Palette332() {
  static const Palette p = [] {
    Palette q{};
    for (uint32_t i = 0; i < 256; ++i)
      q[i] = (((i >> 5) & 7) * 255 / 7) << 16 | (((i >> 2) & 7) * 255 / 7) << 8 | (i & 3) * 255 / 3;
    return q;
  }();
  return p;
}

void PutPixel(uint8_t* d, int bpp, uint32_t v) {
  switch (bpp) {
    case 1:
      *d = static_cast<uint8_t>(v);
      break;
    case 2: {
      const auto w = static_cast<uint16_t>(v);
      std::memcpy(d, &w, 2);
      break;
    }
    case 3:
      d[0] = static_cast<uint8_t>(v);
      d[1] = static_cast<uint8_t>(v >> 8);
      d[2] = static_cast<uint8_t>(v >> 16);
      break;
    default:
      std::memcpy(d, &v, 4);
      break;
  }
}

}  // namespace

struct SmackPlayer {
  const AvFunctions* av = nullptr;
  Source source;
  Demuxer video;
  Demuxer audio;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  AVRational rate{15, 1};  // frames a second

  // The picture: frame pictureFrame, one index or four bytes (0x00RRGGBB) a pixel.
  std::vector<uint8_t> picture;
  int pictureBytes = 1;
  Palette palette{};
  int64_t pictureFrame = -1;
  int64_t decodedCount = 0;  // frames the video decoder gave since it was opened

  // What the last SmackDoFrame wrote, and where.
  std::vector<uint8_t> shown;
  int shownBytes = 1;
  Palette shownPalette{};
  bool shownValid = false;
  Destination dest;
  Destination shownDest;
  std::vector<RECT> rects;
  size_t nextRect = 0;

  // Palette entries as pixels of lutFormat.
  std::array<uint32_t, 256> lut{};
  Palette lutPalette{};
  uint32_t lutFormat = SMACK_BUFFER_INDICES;
  bool lutValid = false;

  // The clock: frame k after the start is due k frame durations after startTime.
  bool running = false;
  uint32_t startTime = 0;
  int64_t framesSinceStart = 0;

  // Sound: the resampler's output waits in `pending` until the looping buffer has room.
  GLSndBuffer* sound = nullptr;
  SwrContext* resampler = nullptr;
  int inFormat = -1;
  int inRate = 0;
  int inChannels = 0;
  bool soundOn = false;
  bool soundUsed = false;
  bool audioEnded = true;
  int64_t skipSamples = 0;
  uint32_t nextWrite = 0;
  std::vector<uint8_t> pending;
  size_t pendingAt = 0;
};

namespace {

// --- sound ------------------------------------------------------------------------------------

// Opens (again) the sound from the movie's start.
bool OpenSound(SmackPlayer& p) {
  const AvFunctions& av = *p.av;
  p.pending.clear();
  p.pendingAt = 0;
  p.skipSamples = 0;
  p.audioEnded = true;
  av.swr_free(&p.resampler);
  if (!OpenDemuxer(p.audio, &p.source, AVMEDIA_TYPE_AUDIO)) return false;
  const AVCodecContext* c = p.audio.codec;
  if (c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) return false;
  AVChannelLayout in{};
  if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av.av_channel_layout_default(&in, c->ch_layout.nb_channels);
  } else if (av.av_channel_layout_copy(&in, &c->ch_layout) < 0) {
    return false;
  }
  AVChannelLayout out{};
  av.av_channel_layout_default(&out, 2);
  const int made = av.swr_alloc_set_opts2(&p.resampler, &out, AV_SAMPLE_FMT_S16, kSoundRate, &in, c->sample_fmt,
                                       c->sample_rate, 0, nullptr);
  av.av_channel_layout_uninit(&in);
  av.av_channel_layout_uninit(&out);
  if (made < 0 || av.swr_init(p.resampler) < 0) {
    av.swr_free(&p.resampler);
    return false;
  }
  p.inFormat = c->sample_fmt;
  p.inRate = c->sample_rate;
  p.inChannels = c->ch_layout.nb_channels;
  p.audioEnded = false;
  return true;
}

void AppendSound(SmackPlayer& p, const uint8_t* data, int samples) {
  if (samples <= 0) return;
  const int64_t skip = std::min<int64_t>(p.skipSamples, samples);
  p.skipSamples -= skip;
  const size_t from = static_cast<size_t>(skip) * kSoundFrameBytes;
  const size_t to = static_cast<size_t>(samples) * kSoundFrameBytes;
  if (p.pendingAt > 0 && p.pendingAt * 2 >= p.pending.size()) {
    p.pending.erase(p.pending.begin(), p.pending.begin() + static_cast<std::ptrdiff_t>(p.pendingAt));
    p.pendingAt = 0;
  }
  p.pending.insert(p.pending.end(), data + from, data + to);
}

// Converts what the resampler gives for `frame` (null: what it still holds).
void Resample(SmackPlayer& p, const AVFrame* frame) {
  const AvFunctions& av = *p.av;
  const int inSamples = frame != nullptr ? frame->nb_samples : 0;
  const int room = av.swr_get_out_samples(p.resampler, inSamples);
  if (room <= 0) return;
  std::vector<uint8_t> out(static_cast<size_t>(room) * kSoundFrameBytes);
  uint8_t* outPlanes[1] = {out.data()};
  const int made = av.swr_convert(p.resampler, outPlanes, room,
                               frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
  AppendSound(p, out.data(), made);
}

// Decodes the next piece of sound into `pending`, or marks the sound ended.
void DecodeSound(SmackPlayer& p) {
  const AvFunctions& av = *p.av;
  if (p.audioEnded) return;
  if (NextDecodedFrame(p.audio, p.packet, p.frame) != 0) {
    Resample(p, nullptr);
    p.audioEnded = true;
    return;
  }
  // The resampler was made for the stream's format; a frame in another one is left out.
  if (p.frame->format == p.inFormat && p.frame->sample_rate == p.inRate &&
      p.frame->ch_layout.nb_channels == p.inChannels && p.frame->nb_samples > 0)
    Resample(p, p.frame);
  av.av_frame_unref(p.frame);
}

void AdvanceWrite(SmackPlayer& p, int32_t bytes) {
  p.nextWrite = static_cast<uint32_t>((p.nextWrite + static_cast<uint32_t>(bytes)) % kSoundBufferBytes);
}

// Writes `bytes` at nextWrite: the movie's sound while there is some, then silence.
void WriteSound(SmackPlayer& p, uint32_t bytes) {
  while (bytes > 0) {
    if (p.pendingAt >= p.pending.size()) {
      p.pending.clear();
      p.pendingAt = 0;
      if (p.audioEnded) break;
      DecodeSound(p);
      continue;
    }
    const auto n = static_cast<int32_t>(std::min<size_t>(bytes, p.pending.size() - p.pendingAt));
    BReadID reader = BReadOpenMemory(p.pending.data() + p.pendingAt, n);
    const int32_t written = GLSnd_DSFillBuffer(p.sound, p.nextWrite, n, reader, nullptr);
    BReadCloseEx(reader, 0);
    if (written <= 0) return;
    AdvanceWrite(p, written);
    p.pendingAt += static_cast<size_t>(written);
    bytes -= static_cast<uint32_t>(written);
  }
  if (bytes > 0) {
    const int32_t written = GLSnd_DSFillBuffer(p.sound, p.nextWrite, static_cast<int32_t>(bytes), nullptr, nullptr);
    if (written > 0) AdvanceWrite(p, written);
  }
}

bool PlayCursor(SmackPlayer& p, uint32_t* play) {
  if (p.sound == nullptr) return false;
  if (!GLSndBufferIsLive(p.sound)) {
    p.sound = nullptr;  // the sound driver went away under us
    return false;
  }
  if (GLSnd_DSGetPosition(p.sound, play) == 0) return false;
  *play -= *play % kSoundFrameBytes;
  return true;
}

// Fills what the play cursor has freed since the last fill.
void FillSound(SmackPlayer& p) {
  uint32_t play = 0;
  if (!p.soundOn || !PlayCursor(p, &play)) return;
  const uint32_t free = play >= p.nextWrite ? play - p.nextWrite : kSoundBufferBytes - p.nextWrite + play;
  WriteSound(p, free);
}

int64_t SampleOfFrame(const SmackPlayer& p, int64_t frame) {
  const AvFunctions& av = *p.av;
  return av.av_rescale(frame, static_cast<int64_t>(kSoundRate) * p.rate.den, p.rate.num);
}

// --- pictures ----------------------------------------------------------------------------------

// Takes the decoded frame into the picture.
bool TakeFrame(SmackPlayer& p, const AVFrame* f) {
  const AvFunctions& av = *p.av;
  const auto w = static_cast<size_t>(p.width);
  const auto h = static_cast<size_t>(p.height);
  if (f->width <= 0 || f->height <= 0) return false;
  if (f->format == AV_PIX_FMT_PAL8 && f->data[0] != nullptr && f->data[1] != nullptr) {
    const size_t cols = std::min<size_t>(w, static_cast<size_t>(f->width));
    const size_t rows = std::min<size_t>(h, static_cast<size_t>(f->height));
    // Whatever a smaller frame leaves uncovered is black (index 0).
    if (p.pictureBytes != 1 || cols < w || rows < h) p.picture.assign(w * h, 0);
    p.picture.resize(w * h);
    p.pictureBytes = 1;
    for (size_t y = 0; y < rows; ++y)
      std::memcpy(p.picture.data() + y * w, f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], cols);
    std::memcpy(p.palette.data(), f->data[1], sizeof(Palette));
    for (uint32_t& c : p.palette) c &= 0xFFFFFF;
    return true;
  }
  const auto format = static_cast<AVPixelFormat>(f->format);
  if (format <= AV_PIX_FMT_NONE || av.sws_isSupportedInput(format) <= 0) return false;
  p.scaler = av.sws_getCachedContext(p.scaler, f->width, f->height, format, p.width, p.height, AV_PIX_FMT_BGR0,
                                  SWS_POINT, nullptr, nullptr, nullptr);
  if (p.scaler == nullptr) return false;
  p.pictureBytes = 4;
  p.picture.assign(w * h * 4, 0);
  uint8_t* planes[4] = {p.picture.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {p.width * 4, 0, 0, 0};
  if (av.sws_scale(p.scaler, f->data, f->linesize, 0, f->height, planes, strides) <= 0) return false;
  p.palette = Palette332();
  return true;
}

// Makes the picture hold frame k, decoding on from the last frame or again from the start.
bool DecodeTo(SmackPlayer& p, int64_t k) {
  const AvFunctions& av = *p.av;
  if (p.pictureFrame == k) return true;
  if (k < p.decodedCount) {
    if (!OpenDemuxer(p.video, &p.source, AVMEDIA_TYPE_VIDEO)) return false;
    p.decodedCount = 0;
  }
  while (p.decodedCount <= k) {
    if (NextDecodedFrame(p.video, p.packet, p.frame) != 0) return false;
    const int64_t index = p.decodedCount++;
    bool taken = true;
    if (index == k) {
      taken = TakeFrame(p, p.frame);
      if (taken) p.pictureFrame = k;
    }
    av.av_frame_unref(p.frame);
    if (!taken) return false;
  }
  return true;
}

// The rectangle of movie pixels [x0, x1) x [y0, y1) in the buffer, cut to it.
void AddRect(SmackPlayer& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const Destination& d = p.dest;
  RECT r{d.left + x0, d.top + y0, d.left + x1, d.top + y1};
  const RECT bounds{0, 0, d.width, d.height};
  if (d.buf != nullptr && ClipGLRect(&r, &bounds)) p.rects.push_back(r);
}

// The first and last byte at which two rows of n bytes differ (they are known to differ).
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (uint64_t x, y; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (a[i] == b[i]) ++i;
  return i;
}

size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = n;
  for (uint64_t x, y; i >= 8; i -= 8) {
    std::memcpy(&x, a + i - 8, 8);
    std::memcpy(&y, b + i - 8, 8);
    if (x != y) break;
  }
  while (a[i - 1] == b[i - 1]) --i;
  return i - 1;
}

void FindChangedRects(SmackPlayer& p, bool all) {
  p.rects.clear();
  p.nextRect = 0;
  const int32_t w = p.width;
  const size_t bpp = static_cast<size_t>(p.pictureBytes);
  const size_t rowBytes = static_cast<size_t>(w) * bpp;
  for (int32_t band = 0; band < p.height; band += kBandRows) {
    const int32_t end = std::min(band + kBandRows, p.height);
    if (all) {
      AddRect(p, 0, band, w, end);
      continue;
    }
    int32_t minX = w, maxX = -1, minY = -1, maxY = -1;
    for (int32_t y = band; y < end; ++y) {
      const uint8_t* a = p.picture.data() + static_cast<size_t>(y) * rowBytes;
      const uint8_t* b = p.shown.data() + static_cast<size_t>(y) * rowBytes;
      if (std::memcmp(a, b, rowBytes) == 0) continue;
      const auto first = static_cast<int32_t>(FirstDifference(a, b, rowBytes) / bpp);
      const auto last = static_cast<int32_t>(LastDifference(a, b, rowBytes) / bpp);
      minX = std::min(minX, first);
      maxX = std::max(maxX, last);
      if (minY < 0) minY = y;
      maxY = y;
    }
    if (maxX >= 0) AddRect(p, minX, minY, maxX + 1, maxY + 1);
  }
}

void BuildLut(SmackPlayer& p, uint32_t format) {
  if (p.lutValid && p.lutFormat == format && p.lutPalette == p.palette) return;
  const Offport port = FormatPort(format);
  for (size_t i = 0; i < 256; ++i) p.lut[i] = RGBToPixel(&port, p.palette[i]);
  p.lutPalette = p.palette;
  p.lutFormat = format;
  p.lutValid = true;
}

// Writes the picture into the buffer, cut to it.
void WritePicture(SmackPlayer& p) {
  const Destination& d = p.dest;
  if (d.buf == nullptr || d.width <= 0 || d.height <= 0) return;
  const int32_t x0 = std::max(0, -d.left);
  const auto x1 = static_cast<int32_t>(std::min<int64_t>(p.width, static_cast<int64_t>(d.width) - d.left));
  const int32_t y0 = std::max(0, -d.top);
  const auto y1 = static_cast<int32_t>(std::min<int64_t>(p.height, static_cast<int64_t>(d.height) - d.top));
  if (x0 >= x1 || y0 >= y1) return;
  const int bpp = BytesPerPixel(d.format);
  const bool indices = p.pictureBytes == 1;
  if (indices && d.format != SMACK_BUFFER_INDICES) BuildLut(p, d.format);
  const Offport port = FormatPort(d.format);
  const size_t n = static_cast<size_t>(x1 - x0);
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* src = p.picture.data() + (static_cast<size_t>(y) * p.width + x0) * p.pictureBytes;
    uint8_t* dst = d.buf + static_cast<ptrdiff_t>(d.top + y) * d.pitch + static_cast<ptrdiff_t>(d.left + x0) * bpp;
    if (indices && bpp == 1) {
      std::memcpy(dst, src, n);
    } else if (indices && bpp == 2) {
      for (size_t x = 0; x < n; ++x) {
        const auto v = static_cast<uint16_t>(p.lut[src[x]]);
        std::memcpy(dst + 2 * x, &v, 2);
      }
    } else if (indices) {
      for (size_t x = 0; x < n; ++x) PutPixel(dst + x * bpp, bpp, p.lut[src[x]]);
    } else {
      for (size_t x = 0; x < n; ++x) {
        uint32_t rgb;
        std::memcpy(&rgb, src + 4 * x, 4);
        rgb &= 0xFFFFFF;
        PutPixel(dst + x * bpp, bpp, bpp == 1 ? Index332(rgb) : RGBToPixel(&port, rgb));
      }
    }
  }
}

void FreePlayer(SmackPlayer* p) {
  if (p == nullptr) return;
  if (p->sound != nullptr) GLSnd_DSDeallocBuffer(p->sound);  // harmless once the driver freed it
  if (p->av != nullptr) {
    const AvFunctions& av = *p->av;
    CloseDemuxer(p->video);
    CloseDemuxer(p->audio);
    av.swr_free(&p->resampler);
    av.sws_freeContext(p->scaler);
    av.av_packet_free(&p->packet);
    av.av_frame_free(&p->frame);
  }
  if (p->source.kind == SourceKind::kOwnFile && p->source.fd != -1) PClose(p->source.fd);
  delete p;
}

// The source a descriptor names; false when it cannot be read.
bool OpenSource(const BReadStreamDesc* desc, Source* s) {
  switch (desc->type) {
    case BREAD_FILE_NAME: {
      if (desc->name == nullptr) return false;
      s->fd = POpen(static_cast<const char*>(desc->name), P_OPEN_READ);
      if (s->fd == -1) return false;
      s->kind = SourceKind::kOwnFile;
      s->base = 0;
      break;
    }
    case BREAD_FILE_HANDLE: {
      s->fd = static_cast<int32_t>(reinterpret_cast<intptr_t>(desc->name));
      const int32_t at = PLSeek(s->fd, 0, P_SEEK_CUR);
      if (at < 0) return false;
      s->kind = SourceKind::kHandle;
      s->base = at;
      break;
    }
    case BREAD_MEMORY:
      if (desc->name == nullptr || desc->size < 0) return false;
      s->kind = SourceKind::kMemory;
      s->memory = static_cast<const uint8_t*>(desc->name);
      s->size = desc->size;
      return true;
    default:
      return false;
  }
  const int32_t fileSize = PSize(s->fd);
  if (fileSize >= 0) s->size = std::max<int64_t>(fileSize - s->base, 0);
  if (desc->size >= 0) s->size = s->size >= 0 ? std::min<int64_t>(s->size, desc->size) : desc->size;
  return true;
}

bool ValidRate(AVRational r) { return r.num > 0 && r.den > 0; }

}  // namespace

void SmackSoundUseDirectSound(plat::IDirectSound* ds) { sDirectSound = ds; }

Smack* SmackOpen(const BReadStreamDesc* source, uint32_t flags, int32_t extraBuf) {
  if (source == nullptr) return nullptr;
  auto* p = new (std::nothrow) SmackPlayer;
  if (p == nullptr) return nullptr;
  if (!OpenSource(source, &p->source)) {
    delete p;
    return nullptr;
  }
  // The decoders are loaded with the first movie that opens; without them no movie opens.
  p->av = AvLibraries();
  if (p->av == nullptr) {
    FreePlayer(p);
    return nullptr;
  }
  const AvFunctions& av = *p->av;
  static const bool quiet = [&av] {
    av.av_log_set_level(AV_LOG_FATAL);  // failures come back as results
    return true;
  }();
  (void)quiet;
  p->video.av = p->av;
  p->audio.av = p->av;
  p->packet = av.av_packet_alloc();
  p->frame = av.av_frame_alloc();
  if (p->packet == nullptr || p->frame == nullptr || !OpenDemuxer(p->video, &p->source, AVMEDIA_TYPE_VIDEO)) {
    FreePlayer(p);
    return nullptr;
  }
  const AVStream* st = p->video.format->streams[p->video.stream];
  const int w = p->video.codec->width, h = p->video.codec->height;
  if (w <= 0 || h <= 0 || static_cast<uint32_t>(w) > kSmackMaxSide || static_cast<uint32_t>(h) > kSmackMaxSide) {
    FreePlayer(p);
    return nullptr;
  }
  p->width = w;
  p->height = h;
  if (ValidRate(st->avg_frame_rate)) {
    p->rate = st->avg_frame_rate;
  } else if (ValidRate(st->r_frame_rate)) {
    p->rate = st->r_frame_rate;
  } else if (ValidRate(st->time_base)) {
    p->rate = av_inv_q(st->time_base);
  }
  int64_t frames = st->nb_frames;
  if (frames <= 0 && st->duration > 0) frames = av.av_rescale_q(st->duration, st->time_base, av_inv_q(p->rate));
  if (frames <= 0 || frames > INT32_MAX) {
    FreePlayer(p);
    return nullptr;
  }
  // A movie without usable sound still plays, silently.
  if ((flags & SMACK_TRACKS) != 0 && sDirectSound != nullptr && sDirectSound == gpds && OpenSound(*p)) {
    const plat::WAVEFORMATEX format{plat::WAVE_FORMAT_PCM, 2, kSoundRate, kSoundRate * kSoundFrameBytes,
                                    kSoundFrameBytes, 16, 0};
    p->sound = GLSnd_DSAllocBuffer(kSoundBufferBytes, GLSND_ALLOC_STREAMED, &format);
  }
  if (p->sound == nullptr) CloseDemuxer(p->audio);

  auto* smk = new (std::nothrow) Smack{};
  if (smk == nullptr) {
    FreePlayer(p);
    return nullptr;
  }
  smk->Width = static_cast<uint32_t>(w);
  smk->Height = static_cast<uint32_t>(h);
  smk->Frames = static_cast<uint32_t>(frames);
  smk->player = p;
  return smk;
}

void SmackClose(Smack* smk) {
  if (smk == nullptr) return;
  FreePlayer(smk->player);
  delete smk;
}

void SmackToBuffer(Smack* smk, int32_t left, int32_t top, int32_t pitch, int32_t destWidth, int32_t destHeight,
                   void* buf, uint32_t format) {
  if (smk == nullptr || smk->player == nullptr) return;
  smk->player->dest = Destination{static_cast<uint8_t*>(buf), left, top, pitch, destWidth, destHeight, format};
}

uint32_t SmackDoFrame(Smack* smk) {
  if (smk == nullptr || smk->player == nullptr) return 1;
  SmackPlayer& p = *smk->player;
  FillSound(p);
  p.rects.clear();
  p.nextRect = 0;
  if (!DecodeTo(p, smk->FrameNum)) return 1;
  const bool newPalette = !p.shownValid || p.palette != p.shownPalette;
  smk->NewPalette = newPalette ? 1 : 0;
  for (size_t i = 0; i < 256; ++i) {
    smk->Palette[3 * i] = static_cast<uint8_t>(p.palette[i] >> 16);
    smk->Palette[3 * i + 1] = static_cast<uint8_t>(p.palette[i] >> 8);
    smk->Palette[3 * i + 2] = static_cast<uint8_t>(p.palette[i]);
  }
  const bool all = newPalette || p.shownBytes != p.pictureBytes || !(p.dest == p.shownDest);
  FindChangedRects(p, all);
  WritePicture(p);
  p.shown = p.picture;
  p.shownBytes = p.pictureBytes;
  p.shownPalette = p.palette;
  p.shownDest = p.dest;
  p.shownValid = true;
  return 0;
}

uint32_t SmackToBufferRect(Smack* smk, uint32_t format) {
  if (smk == nullptr || smk->player == nullptr) return 0;
  SmackPlayer& p = *smk->player;
  if (p.nextRect >= p.rects.size()) return 0;
  const RECT& r = p.rects[p.nextRect++];
  smk->LastRectx = r.left;
  smk->LastRecty = r.top;
  smk->LastRectw = r.right - r.left;
  smk->LastRecth = r.bottom - r.top;
  return 1;
}

void SmackNextFrame(Smack* smk) {
  if (smk == nullptr || smk->player == nullptr) return;
  SmackPlayer& p = *smk->player;
  ++p.framesSinceStart;
  if (smk->FrameNum + 1 < smk->Frames) {
    ++smk->FrameNum;
    return;
  }
  smk->FrameNum = 0;
  // The sound starts again with the pictures, just ahead of what is already playing.
  uint32_t play = 0;
  if (p.soundOn && PlayCursor(p, &play)) {
    OpenSound(p);
    p.nextWrite = (play + kSoundMargin) % kSoundBufferBytes;
    FillSound(p);
  }
}

uint32_t SmackWait(Smack* smk) {
  if (smk == nullptr || smk->player == nullptr) return 0;
  SmackPlayer& p = *smk->player;
  FillSound(p);
  if (!p.running) return 0;
  const AvFunctions& av = *p.av;
  const int64_t dueUs = av.av_rescale(p.framesSinceStart, 1000000LL * p.rate.den, p.rate.num);
  const int64_t elapsedUs = static_cast<int64_t>(CFineTime() - p.startTime) * 1000;
  return elapsedUs < dueUs ? 1 : 0;
}

void SmackSoundOnOff(Smack* smk, uint32_t on) {
  if (smk == nullptr || smk->player == nullptr) return;
  SmackPlayer& p = *smk->player;
  if (on == 0) {
    p.running = false;
    p.soundOn = false;
    if (p.sound != nullptr && GLSndBufferIsLive(p.sound)) GLSnd_DSStop(p.sound);
    return;
  }
  p.running = true;
  p.startTime = CFineTime();
  p.framesSinceStart = 0;
  if (p.sound == nullptr || !GLSndBufferIsLive(p.sound)) return;
  // The sound plays from the current frame's time: a fresh movie is there already, anything
  // else reads its sound again from the start up to that point.
  const int64_t target = SampleOfFrame(p, smk->FrameNum);
  if (p.soundUsed || target != 0) {
    OpenSound(p);
    p.skipSamples = target;
  }
  p.soundUsed = true;
  GLSnd_DSStop(p.sound);
  GLSnd_DSSetPosition(p.sound, 0);
  p.nextWrite = 0;
  p.soundOn = true;
  WriteSound(p, kSoundBufferBytes);
  GLSnd_DSPlay(p.sound, 1);
}
