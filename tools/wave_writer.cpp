/*
 * Makes sounds from a text list: each line becomes a recipe, a sine shaped by an envelope gives
 * the samples, and a RIFF header is put before them. The list is read in full before any sound is
 * made, so a malformed line stops the work before contents is touched. Reading checks only a
 * line's form; SynthesizeWave checks the values.
 */
#include "tools/wave_writer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"
#include "tools/resource_library_writer.h"

std::vector<uint8_t> BuildWaveFile(uint32_t rate, uint32_t bits, uint32_t channels, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> w;
  // Bytes in one frame of all channels: 16-bit stereo gives 4.
  const uint32_t align = channels * bits / 8;
  PutFixedText(w, "RIFF", 4);
  // Counts everything after this field, with the pad byte: 3 sample bytes give 40 in a file of 48.
  PutU32(w, static_cast<uint32_t>(4 + 8 + 16 + 8 + samples.size() + (samples.size() & 1)));
  PutFixedText(w, "WAVE", 4);
  PutFixedText(w, "fmt ", 4);
  PutU32(w, 16);
  PutU16(w, 1);
  PutU16(w, channels);
  PutU32(w, rate);
  PutU32(w, rate * align);
  PutU16(w, align);
  PutU16(w, bits);
  PutFixedText(w, "data", 4);
  PutU32(w, static_cast<uint32_t>(samples.size()));
  w.insert(w.end(), samples.begin(), samples.end());
  // RIFF chunks start at even offsets; the data size above leaves this byte out.
  if (samples.size() & 1) w.push_back(0);
  return w;
}

bool SynthesizeWave(const WaveRecipe& r, std::vector<uint8_t>* out, std::string* why) {
  out->clear();
  if ((r.kind != "tone" && r.kind != "click") || (r.bits != 8 && r.bits != 16) || r.channels < 1 ||
      r.channels > 2 || r.rate < 100 || r.rate > 100000 || r.ms == 0 || r.ms > 60000 || r.hz == 0 ||
      r.hz >= r.rate / 2) {
    *why = "a tone or click of 8 or 16 bits, 1 or 2 channels, 100 to 100000 Hz, up to 60 s, below half the rate";
    return false;
  }
  // Needs 64 bits, as 100000 * 60000 passes 32. At 100 Hz, 1 ms gives no frames and an empty data
  // chunk.
  const uint64_t frames = static_cast<uint64_t>(r.rate) * r.ms / 1000;
  const double ramp = r.rate * 0.005;
  std::vector<uint8_t> samples;
  for (uint64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / r.rate;
    double envelope = 0.5;
    if (r.kind == "click") {
      envelope = 0.8 * std::exp(-5.0 * static_cast<double>(i) / static_cast<double>(frames));
    } else {
      const double fromEnd = static_cast<double>(frames - 1 - i);
      // The lower ramp wins, so tones start and end at zero without a click, and very short ones
      // never reach 0.5.
      envelope *= std::min({1.0, static_cast<double>(i) / ramp, fromEnd / ramp});
    }
    const double v = envelope * std::sin(2.0 * M_PI * r.hz * t);
    const long s = std::lround(v * 32767.0);
    for (uint32_t c = 0; c < r.channels; ++c) {
      if (r.bits == 16) {
        PutU16(samples, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(s))));
      } else {
        // 8-bit WAVE samples are unsigned around 128: 16384 becomes 192.
        PutU8(samples, static_cast<uint32_t>(128 + (s >> 8)));
      }
    }
  }
  *out = BuildWaveFile(r.rate, r.bits, r.channels, samples);
  return true;
}

bool ReadWaveList(const std::string& path, std::vector<WaveListEntry>* sounds, std::string* why) {
  sounds->clear();
  std::vector<ListLine> lines;
  if (!ReadListLines(path, &lines, why)) return false;
  for (const ListLine& line : lines) {
    std::istringstream in(line.text);
    std::string id, extra;
    WaveListEntry s;
    WaveRecipe& r = s.recipe;
    // Reading extra must fail, so a ninth word is refused.
    if (!(in >> id >> s.name >> r.kind >> r.hz >> r.ms >> r.rate >> r.bits >> r.channels) || (in >> extra) ||
        id.size() != 4) {
      *why = "line " + std::to_string(line.number) + " is not ID NAME KIND HZ MS RATE BITS CHANNELS";
      return false;
    }
    s.id = FourCharCode(id);
    sounds->push_back(s);
  }
  return true;
}

bool AddListedWaves(const std::string& listPath, LibraryContents* contents, std::string* message) {
  std::vector<WaveListEntry> sounds;
  std::string why;
  if (!ReadWaveList(listPath, &sounds, &why)) {
    *message = "cannot read " + listPath + ": " + why + "\n";
    return false;
  }
  for (const WaveListEntry& s : sounds) {
    LibraryResource r{s.id, s.name, {}};
    if (!SynthesizeWave(s.recipe, &r.bytes, &why)) {
      *message = listPath + ": " + s.name + ": " + why + "\n";
      return false;
    }
    AddLibraryResource(contents, FourCharCode("WAVE"), std::move(r));
  }
  return true;
}
