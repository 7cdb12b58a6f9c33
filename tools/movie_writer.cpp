/*
 * Makes an AVI movie in memory from a small text recipe of coloured rectangles, still pictures
 * that can sway, and an optional tone. The recipe is parsed into a MovieRecipe, each frame is
 * painted as palette indices, the tone becomes 16-bit samples, and WriteMovie hands both to
 * FFmpeg's encoders, whose output comes back through write and seek callbacks into the caller's
 * vector. FFmpeg is reached through a table of functions, and failing to load it is reported as an
 * ordinary error. One Writing object owns the FFmpeg objects of a run and releases them on each
 * way out.
 */
#include "tools/movie_writer.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "gamelib/gfx/pictures.h"
#include "gamelib/movie/av_libraries.h"
#include "gamelib/movie/movie_player.h"
#include "tools/art_writers.h"
#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"
#include "tools/wave_writer.h"

MoviePalette MovieRecipe::GreyRamp() {
  MoviePalette p{};
  for (uint32_t i = 0; i < 256; ++i) p[i] = i << 16 | i << 8 | i;
  return p;
}

// Paints the background, then the shapes in recipe order, so a later shape covers an earlier one.
// The result depends on nothing but the recipe and index, so frames can be rendered in any order.
MovieFrame RenderMovieFrame(const MovieRecipe& r, int32_t index) {
  MovieFrame f;
  f.palette = r.palette;
  const auto w = static_cast<int64_t>(r.width);
  f.pixels.assign(static_cast<size_t>(w * r.height), r.background);
  for (const MovieShape& s : r.shapes) {
    if (s.still >= 0) {
      if (static_cast<size_t>(s.still) >= r.stills.size()) continue;
      const StillPicture& p = r.stills[static_cast<size_t>(s.still)];
      // A triangle wave: out to the full sway at half the period and back.
      int64_t ox = 0, oy = 0;
      // A period of 0 or 1 means no movement; the test also keeps half from being 0 in the
      // divisions below.
      if (s.period > 1) {
        const int64_t half = s.period / 2;
        const int64_t phase = index % s.period;
        // With a period of 10 and dx of 20, half is 5: frame 3 gives 20 * 3 / 5 = 12, frame 5 the
        // full 20, and frame 7 folds back to t = 3 and 12 again. An odd period holds the full sway
        // for two frames: with 5, phases 2 and 3 both give t = 2.
        const int64_t t = phase <= half ? phase : s.period - phase;
        ox = s.dx * t / half;
        oy = s.dy * t / half;
      }
      for (int64_t y = 0; y < p.height; ++y) {
        const int64_t ty = s.y + oy + y;
        if (ty < 0 || ty >= r.height) continue;
        for (int64_t x = 0; x < p.width; ++x) {
          const int64_t tx = s.x + ox + x;
          if (tx < 0 || tx >= r.width) continue;
          f.pixels[static_cast<size_t>(ty * w + tx)] = p.pixels[static_cast<size_t>(y * p.width + x)];
        }
      }
      continue;
    }
    // Here dx and dy are steps per frame, while a still takes them as the reach of its sway: x =
    // 10 with dx = 3 stands at 22 in frame 4. The product needs 64 bits, as 1048576 * 100000 does
    // not fit in 32.
    const int64_t left = s.x + static_cast<int64_t>(s.dx) * index;
    const int64_t top = s.y + static_cast<int64_t>(s.dy) * index;
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + s.w, r.width);
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + s.h, r.height);
    for (int64_t y = y0; y < y1; ++y)
      for (int64_t x = x0; x < x1; ++x) f.pixels[static_cast<size_t>(y * w + x)] = s.index;
  }
  return f;
}

// Gives interleaved samples as long as the movie, or an empty vector when there is no tone or
// SynthesizeWave refuses it. BuildMovie tells the two apart by toneHz.
std::vector<int16_t> MovieToneSamples(const MovieRecipe& r) {
  if (r.toneHz == 0 || r.rate <= 0) return {};
  // Counted per channel and rounded down: 25 frames at 12 a second with 22050 Hz make 45937.
  const uint64_t frames = static_cast<uint64_t>(r.toneRate) * static_cast<uint64_t>(r.frames) / static_cast<uint64_t>(r.rate);
  WaveRecipe tone;
  tone.kind = "tone";
  tone.hz = r.toneHz;
  // Rounded up to whole milliseconds, 2084 for 25 frames at 12 a second, so the tone asked for is
  // not shorter than the movie.
  tone.ms = static_cast<uint32_t>((static_cast<uint64_t>(r.frames) * 1000 + static_cast<uint64_t>(r.rate) - 1) / static_cast<uint64_t>(r.rate));
  tone.rate = r.toneRate;
  tone.bits = 16;
  tone.channels = r.toneChannels;
  std::vector<uint8_t> wave;
  std::string why;
  if (!SynthesizeWave(tone, &wave, &why)) return {};
  // The samples follow the 44-byte header of the wave file.
  constexpr size_t kHeader = 44;
  // Zero-filled at the exact length: a longer wave is cut and a shorter one ends in silence.
  std::vector<int16_t> samples(frames * r.toneChannels, 0);
  const size_t have = std::min(samples.size(), (wave.size() - kHeader) / 2);
  // Puts each sample together from two little-endian bytes, whatever the machine's own byte order;
  // the cast turns 0xFFFF into -1.
  for (size_t i = 0; i < have; ++i)
    samples[i] = static_cast<int16_t>(wave[kHeader + 2 * i] | (wave[kHeader + 2 * i + 1] << 8));
  return samples;
}

namespace {

// FFmpeg writes into memory, seeking back to finish its headers.
struct MemoryOutput {
  std::vector<uint8_t>* bytes;
  int64_t pos;
};

int WriteToMemory(void* opaque, uint8_t* buf, int size) {
  auto* m = static_cast<MemoryOutput*>(opaque);
  if (size <= 0) return 0;
  const auto end = static_cast<size_t>(m->pos) + static_cast<size_t>(size);
  // Grows but does not shrink: after a seek back, bytes are overwritten in place. After a seek
  // past the end, the gap fills with zeros.
  if (end > m->bytes->size()) m->bytes->resize(end);
  std::memcpy(m->bytes->data() + m->pos, buf, static_cast<size_t>(size));
  m->pos += size;
  return size;
}

int64_t SeekInMemory(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<MemoryOutput*>(opaque);
  const auto size = static_cast<int64_t>(m->bytes->size());
  // AVSEEK_FORCE is a flag that may be combined with whence and would spoil the comparisons below.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return size;
  const int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->pos + offset : size + offset;
  if (target < 0) return -1;
  m->pos = target;
  return target;
}

// Everything one writing holds, given back whatever happens.
struct Writing {
  const AvFunctions& av;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;

  explicit Writing(const AvFunctions& functions) : av(functions) {}
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;
  // The free calls accept pointers that are still null, so an early return at any stage works. The
  // streams belong to format and go with it.
  ~Writing() {
    av.avcodec_free_context(&video);
    av.avcodec_free_context(&audio);
    av.av_frame_free(&frame);
    av.av_packet_free(&packet);
    if (io != nullptr) {
      // FFmpeg may have replaced the buffer given to avio_alloc_context, so the one to free is
      // read from io. It has to go first, since freeing the context leaves the buffer alone.
      av.av_freep(&io->buffer);
      av.avio_context_free(&io);
    }
    av.avformat_free_context(format);
  }
};

// Opens an encoder and adds its stream to w.format. The caller must store the returned context in
// w to have it freed; on null the context is already gone. setUp is a plain function pointer, so
// the lambdas passed in cannot capture and get their values through data.
AVCodecContext* OpenEncoder(AVCodecID id, Writing& w, AVStream** stream, void (*setUp)(AVCodecContext*, const void*),
                            const void* data) {
  const AvFunctions& av = w.av;
  const AVCodec* codec = av.avcodec_find_encoder(id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* c = av.avcodec_alloc_context3(codec);
  if (c == nullptr) return nullptr;
  setUp(c, data);
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  c->thread_count = 1;
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  *stream = av.avcodec_open2(c, codec, nullptr) >= 0 ? av.avformat_new_stream(w.format, nullptr) : nullptr;
  if (*stream == nullptr || av.avcodec_parameters_from_context((*stream)->codecpar, c) < 0) {
    av.avcodec_free_context(&c);
    return nullptr;
  }
  (*stream)->time_base = c->time_base;
  return c;
}

// Sends a frame (null: the end) and writes every packet the encoder gives back.
bool Encode(Writing& w, AVCodecContext* c, AVStream* stream, const AVFrame* frame) {
  const AvFunctions& av = w.av;
  if (av.avcodec_send_frame(c, frame) < 0) return false;
  for (;;) {
    const int got = av.avcodec_receive_packet(c, w.packet);
    // EAGAIN means the encoder wants more input, and EOF that everything is out after the null
    // frame. Both are a normal end.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    // Writing the file header may change the stream's time base from the one set in OpenEncoder,
    // so each packet's times are converted.
    av.av_packet_rescale_ts(w.packet, c->time_base, stream->time_base);
    w.packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so one packet serves the
    // whole movie.
    if (av.av_interleaved_write_frame(w.format, w.packet) < 0) return false;
  }
}

struct VideoSetUp {
  int32_t width, height, rate, gop;
  AVPixelFormat format;
};
struct AudioSetUp {
  const AvFunctions* av;
  uint32_t rate, channels;
};

}  // namespace

bool WriteMovie(int32_t width, int32_t height, int32_t rate, const std::vector<MovieFrame>& frames,
                const std::vector<int16_t>& samples, uint32_t sampleRate, uint32_t channels,
                std::vector<uint8_t>* out, std::string* why, int32_t videoBits) {
  // Cleared first, so refused arguments leave it empty; a failure during encoding can leave part
  // of a file in it.
  out->clear();
  if (videoBits != 8 && videoBits != 16) {
    *why = "a movie's picture has 8 or 16 bits";
    return false;
  }
  const AVPixelFormat pixelFormat = videoBits == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_RGB565LE;
  const auto pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width < 1 || height < 1 || width > static_cast<int32_t>(kSmackMaxSide) || height > static_cast<int32_t>(kSmackMaxSide) ||
      rate < 1 || frames.empty() || std::any_of(frames.begin(), frames.end(), [&](const MovieFrame& f) { return f.pixels.size() != pixels; })) {
    *why = "a movie needs frames of its size (1 to " + std::to_string(kSmackMaxSide) + " each way) and a rate of at least 1";
    return false;
  }
  const bool sound = !samples.empty();
  if (sound && (channels < 1 || channels > 2 || sampleRate < 100 || sampleRate > 100000)) {
    *why = "sound of 1 or 2 channels at 100 to 100000 Hz";
    return false;
  }
  std::string missing;
  const AvFunctions* functions = AvLibraries(&missing);
  if (functions == nullptr) {
    *why = "FFmpeg's libraries cannot be loaded (" + missing + ")";
    return false;
  }
  const AvFunctions& av = *functions;
  av.av_log_set_level(AV_LOG_ERROR);
  Writing w(av);
  MemoryOutput memory{out, 0};
  if (av.avformat_alloc_output_context2(&w.format, nullptr, "avi", nullptr) < 0 || w.format == nullptr) {
    *why = "FFmpeg cannot write AVI";
    return false;
  }
  // No program name or version in the file: the same frames make the same bytes.
  w.format->flags |= AVFMT_FLAG_BITEXACT;
  const VideoSetUp v{width, height, rate, 12, pixelFormat};
  w.video = OpenEncoder(AV_CODEC_ID_ZMBV, w, &w.videoStream,
                        [](AVCodecContext* c, const void* d) {
                          const auto* s = static_cast<const VideoSetUp*>(d);
                          c->width = s->width;
                          c->height = s->height;
                          c->pix_fmt = s->format;
                          // One tick per frame, so a frame's pts is its index. The sound below
                          // uses one tick per sample in the same way.
                          c->time_base = AVRational{1, s->rate};
                          c->framerate = AVRational{s->rate, 1};
                          c->gop_size = s->gop;
                          // A short motion search and quick deflation: the movies are flat
                          // drawn shapes, so the files grow a little while writing them takes
                          // half the time.
                          c->me_range = 2;
                          c->compression_level = 1;
                        },
                        &v);
  if (w.video == nullptr) {
    *why = "FFmpeg's ZMBV encoder is missing or refused the picture";
    return false;
  }
  const AudioSetUp a{&av, sampleRate, channels};
  if (sound) {
    w.audio = OpenEncoder(AV_CODEC_ID_PCM_S16LE, w, &w.audioStream,
                          [](AVCodecContext* c, const void* d) {
                            const auto* s = static_cast<const AudioSetUp*>(d);
                            c->sample_fmt = AV_SAMPLE_FMT_S16;
                            c->sample_rate = static_cast<int>(s->rate);
                            s->av->av_channel_layout_default(&c->ch_layout, static_cast<int>(s->channels));
                            c->time_base = AVRational{1, static_cast<int>(s->rate)};
                          },
                          &a);
    if (w.audio == nullptr) {
      *why = "FFmpeg's PCM encoder refused the sound";
      return false;
    }
  }
  // Must come from FFmpeg's allocator, because FFmpeg itself may free or replace it.
  auto* buffer = static_cast<uint8_t*>(av.av_malloc(32768));
  w.io = buffer != nullptr ? av.avio_alloc_context(buffer, 32768, 1, &memory, nullptr, WriteToMemory, SeekInMemory) : nullptr;
  if (w.io == nullptr) {
    // Without a context, w has no hold on the buffer, so it is freed here; av_free accepts null.
    av.av_free(buffer);
    *why = "out of memory";
    return false;
  }
  w.format->pb = w.io;
  w.frame = av.av_frame_alloc();
  w.packet = av.av_packet_alloc();
  if (w.frame == nullptr || w.packet == nullptr || av.avformat_write_header(w.format, nullptr) < 0) {
    *why = "FFmpeg cannot start the movie";
    return false;
  }
  const size_t totalSamples = sound ? samples.size() / channels : 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    // One AVFrame serves picture and sound in turn. Unref drops the last buffer and resets the
    // fields, which must be set again before av_frame_get_buffer works out its size from them.
    av.av_frame_unref(w.frame);
    w.frame->format = pixelFormat;
    w.frame->width = width;
    w.frame->height = height;
    if (av.av_frame_get_buffer(w.frame, 0) < 0) {
      *why = "out of memory";
      return false;
    }
    const MovieFrame& f = frames[i];
    for (int32_t y = 0; y < height; ++y) {
      // Rows are filled one by one because linesize may be larger than a row of pixels.
      uint8_t* row = w.frame->data[0] + static_cast<ptrdiff_t>(y) * w.frame->linesize[0];
      const uint8_t* indices = f.pixels.data() + static_cast<size_t>(y) * width;
      if (videoBits == 8) {
        std::memcpy(row, indices, static_cast<size_t>(width));
        continue;
      }
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t rgb = f.palette[indices[x]];
        // Keeps the top 5, 6 and 5 bits: 0xFF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08,
        // stored as the bytes 08 FC.
        const uint32_t v = ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
    // Does nothing at 16 bits. In a PAL8 frame data[1] holds 256 colours as 32-bit words in the
    // machine's byte order, given here an opaque alpha.
    for (size_t c = 0; videoBits == 8 && c < 256; ++c) {
      const uint32_t argb = 0xFF000000u | f.palette[c];
      std::memcpy(w.frame->data[1] + 4 * c, &argb, 4);
    }
    w.frame->pts = static_cast<int64_t>(i);
    if (!Encode(w, w.video, w.videoStream, w.frame)) {
      *why = "FFmpeg's ZMBV encoder failed";
      return false;
    }
    if (!sound) continue;
    // Each frame carries the sound of its own time.
    const size_t from = std::min(totalSamples, i * sampleRate / static_cast<size_t>(rate));
    const size_t to = i + 1 == frames.size() ? totalSamples : std::min(totalSamples, (i + 1) * sampleRate / static_cast<size_t>(rate));
    if (to <= from) continue;
    av.av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_S16;
    w.frame->sample_rate = static_cast<int>(sampleRate);
    w.frame->nb_samples = static_cast<int>(to - from);
    av.av_channel_layout_default(&w.frame->ch_layout, static_cast<int>(channels));
    if (av.av_frame_get_buffer(w.frame, 0) < 0) {
      *why = "out of memory";
      return false;
    }
    std::memcpy(w.frame->data[0], samples.data() + from * channels, (to - from) * channels * sizeof(int16_t));
    w.frame->pts = static_cast<int64_t>(from);
    if (!Encode(w, w.audio, w.audioStream, w.frame)) {
      *why = "FFmpeg's PCM encoder failed";
      return false;
    }
  }
  // A null frame makes each encoder hand over what it still holds. This must come before the
  // trailer, which finishes the file.
  if (!Encode(w, w.video, w.videoStream, nullptr) || (sound && !Encode(w, w.audio, w.audioStream, nullptr)) ||
      av.av_write_trailer(w.format) < 0) {
    *why = "FFmpeg cannot finish the movie";
    return false;
  }
  // Moves what is left in the I/O buffer into out before w frees that buffer.
  av.avio_flush(w.io);
  return true;
}

bool BuildMovie(const MovieRecipe& r, std::vector<uint8_t>* out, std::string* why) {
  if (r.frames < 1 || r.frames > 100000 || r.rate < 1 || r.rate > 120) {
    *why = "a movie has 1 to 100000 frames at 1 to 120 a second";
    return false;
  }
  std::vector<MovieFrame> frames;
  // All frames are held in memory before encoding starts, at one byte a pixel plus a palette each.
  for (int32_t i = 0; i < r.frames; ++i) frames.push_back(RenderMovieFrame(r, i));
  std::vector<int16_t> samples;
  if (r.toneHz != 0) {
    samples = MovieToneSamples(r);
    // WriteMovie takes an empty vector to mean a silent movie, so a refused tone has to be caught
    // here.
    if (samples.empty()) {
      *why = "a tone of 16 bits, 1 or 2 channels, 100 to 100000 Hz, below half its rate";
      return false;
    }
  }
  return WriteMovie(r.width, r.height, r.rate, frames, samples, r.toneRate, r.toneChannels, out, why);
}

bool ReadMovieRecipe(const std::string& path, MovieRecipe* r, std::string* why) {
  *r = MovieRecipe{};
  std::vector<ListLine> lines;
  if (!ReadListLines(path, &lines, why)) return false;
  for (const ListLine& line : lines) {
    std::istringstream in(line.text);
    std::string word, extra;
    in >> word;
    bool ok = true;
    int64_t v[7] = {};
    // Reads n numbers into v, each from lo to hi, and fails on anything after them. A failure lets
    // the chain of branches below run on to its final else, which reports the line.
    auto read = [&](int n, int64_t lo, int64_t hi) {
      for (int i = 0; i < n && ok; ++i) ok = static_cast<bool>(in >> v[i]) && v[i] >= lo && v[i] <= hi;
      ok = ok && !(in >> extra);
      return ok;
    };
    constexpr int64_t kFar = 1 << 20;
    if (word == "size" && read(2, 1, kSmackMaxSide)) {
      r->width = static_cast<int32_t>(v[0]);
      r->height = static_cast<int32_t>(v[1]);
    } else if (word == "rate" && read(1, 1, 120)) {
      r->rate = static_cast<int32_t>(v[0]);
    } else if (word == "frames" && read(1, 1, 100000)) {
      r->frames = static_cast<int32_t>(v[0]);
    } else if (word == "background" && read(1, 0, 255)) {
      r->background = static_cast<uint8_t>(v[0]);
    } else if (word == "colour" && read(4, 0, 255)) {
      r->palette[static_cast<size_t>(v[0])] = static_cast<uint32_t>(v[1] << 16 | v[2] << 8 | v[3]);
    } else if (word == "rect" && read(5, -kFar, kFar) && v[0] >= 0 && v[0] <= 255 && v[3] >= 0 && v[4] >= 0) {
      r->shapes.push_back(MovieShape{static_cast<uint8_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                                     static_cast<int32_t>(v[3]), static_cast<int32_t>(v[4]), 0, 0});
    } else if (word == "square" && read(7, -kFar, kFar) && v[0] >= 0 && v[0] <= 255 && v[3] >= 0 && v[4] >= 0) {
      r->shapes.push_back(MovieShape{static_cast<uint8_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                                     static_cast<int32_t>(v[3]), static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5]),
                                     static_cast<int32_t>(v[6])});
    } else if (word == "still") {
      std::string file, code;
      int64_t at[5] = {};
      ok = static_cast<bool>(in >> file >> code);
      for (int i = 0; i < 5 && ok; ++i) ok = static_cast<bool>(in >> at[i]) && at[i] >= -kFar && at[i] <= kFar;
      ok = ok && at[4] >= 0 && !(in >> extra);
      std::vector<StillPicture> pictures;
      std::vector<uint8_t> text;
      std::string reason;
      // A relative file name is taken from the recipe's folder, not the working directory: recipe
      // a/b.txt naming c.txt opens a/c.txt.
      const size_t slash = path.find_last_of('/');
      const std::string full = file.empty() || file[0] == '/' || slash == std::string::npos
                                   ? file
                                   : path.substr(0, slash + 1) + file;
      const StillPicture* found = nullptr;
      if (ok && ReadInputFile(full, &text, &reason) &&
          ReadStillRecipe(std::string(text.begin(), text.end()), &pictures, &reason)) {
        for (const StillPicture& p : pictures)
          if (p.code == code) found = &p;
      }
      // Bad numbers end up here too: with ok false the file is not read and found stays null.
      if (found == nullptr) {
        *why = path + ": line " + std::to_string(line.number) + ": no still " + code + " in " + full +
               (reason.empty() ? "" : ": " + reason);
        return false;
      }
      // The still's palette replaces the whole movie palette, so order counts: a colour line
      // before this one is lost, one after it changes the still's colours, and with several stills
      // the last palette holds for all.
      for (size_t k = 0; k < r->palette.size(); ++k) r->palette[k] = found->palette[k];
      r->stills.push_back(*found);
      MovieShape shape;
      shape.x = static_cast<int32_t>(at[0]);
      shape.y = static_cast<int32_t>(at[1]);
      shape.dx = static_cast<int32_t>(at[2]);
      shape.dy = static_cast<int32_t>(at[3]);
      shape.period = static_cast<int32_t>(at[4]);
      shape.still = static_cast<int32_t>(r->stills.size() - 1);
      r->shapes.push_back(shape);
    } else if (word == "tone" && read(3, 1, 100000)) {
      r->toneHz = static_cast<uint32_t>(v[0]);
      r->toneRate = static_cast<uint32_t>(v[1]);
      r->toneChannels = static_cast<uint32_t>(v[2]);
    } else {
      *why = path + ": line " + std::to_string(line.number) + " is not a recipe statement with its numbers in range";
      return false;
    }
  }
  return true;
}

int RunMovieCommand(const std::vector<std::string>& args, std::string* message) {
  const bool pict = args.size() == 4 && args[3] == "--pict";
  if (args.size() != 3 && !pict) {
    *message = "usage: kasset movie OUT RECIPE [--pict]\n";
    return 2;
  }
  MovieRecipe recipe;
  std::string why;
  std::vector<uint8_t> movie;
  if (!ReadMovieRecipe(args[2], &recipe, &why) || !BuildMovie(recipe, &movie, &why)) {
    *message = "cannot make a movie from " + args[2] + ": " + why + "\n";
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (pict) {
    BuildPictureResource(PICT_MOVIE, movie, &bytes);
  } else {
    bytes = std::move(movie);
  }
  // Reached only with a complete movie, so a failing recipe leaves the output file alone.
  if (!WriteBytesToFile(args[1], bytes)) {
    *message = "cannot write " + args[1] + "\n";
    return 1;
  }
  return 0;
}
