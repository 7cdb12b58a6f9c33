/*
 * Turns text recipes into the bytes of resource libraries. An effect goes from ParseEffectRecipes
 * to SynthesizeEffect, which lets RenderLayerOnce add each layer into one mix, and on to
 * SoundDataWave. A video goes from ReadVideoRecipe to BuildVideo, which draws it frame by frame
 * with RenderVideoFrame and lays the music under it. Failures come back as false with a reason in
 * *why, to which the callers add the file or line. The three commands at the ends of these paths
 * write their output file last, so an input that fails leaves an existing library as it was.
 */
#include "tools/sound_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "gamelib/gfx/pictures.h"
#include "tools/art_writers.h"
#include "tools/asset_command.h"
#include "tools/synth_noise.h"
#include "tools/little_endian_writer.h"
#include "tools/music_sequencer.h"
#include "tools/wave_writer.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// One-pole low pass, twice over.
struct LowPass {
  // a is the share of the remaining distance each stage covers per sample. It stays 1 for a cutoff
  // of 0 or less, and then both stages hand the input straight through.
  double a = 1, y1 = 0, y2 = 0;
  explicit LowPass(double hz) {
    // The cutoff is held to 0.45 of the sample rate (9922.5 Hz), so lp and hp need no upper limit
    // in the parser.
    if (hz > 0) a = 1.0 - std::exp(-kTwoPi * std::min(hz, kSoundDataRate * 0.45) / kSoundDataRate);
  }
  double operator()(double x) {
    y1 += a * (x - y1);
    y2 += a * (y1 - y2);
    return y2;
  }
};

// A resonant band pass (a vowel's formant is two of them).
struct BandPass {
  // x1, x2 are the last two inputs and y1, y2 the last two outputs. One object therefore serves
  // one continuous signal; sharing it between soundings would carry ringing from one into the
  // next.
  double b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  BandPass(double hz, double q) {
    // The gain at the centre is 1 whatever q is; a higher q only narrows the band. q must not be
    // 0.
    const double w = kTwoPi * hz / kSoundDataRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  double operator()(double x) {
    const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The phase counts whole cycles, not radians, and only its fraction matters. The triangle starts
// at -1, crosses 0 at a quarter and peaks at 1 at half a cycle. Noise and crackle have no phase
// and are made in RenderLayerOnce.
double Oscillator(EffectLayer::Wave wave, double phase) {
  const double p = phase - std::floor(phase);
  switch (wave) {
    case EffectLayer::kSine:
      return std::sin(kTwoPi * p);
    case EffectLayer::kTri:
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case EffectLayer::kSquare:
      return p < 0.5 ? 1.0 : -1.0;
    case EffectLayer::kSaw:
      return 2 * p - 1;
    default:
      return 0;
  }
}

// Adds one sounding of the layer, `length` samples from `start`, into out.
void RenderLayerOnce(const EffectLayer& l, size_t start, size_t length, bool rampEnd, uint32_t seed,
                     std::vector<double>* out) {
  const double rate = kSoundDataRate;
  SynthNoise noise(seed, 0x9E3779B9u);
  // The high pass is a low pass whose output is subtracted from the signal further down, hence a
  // LowPass here too.
  LowPass low(l.lowPass), highState(l.highPass);
  BandPass first(std::max(1.0, l.formant1), 6), second(std::max(1.0, l.formant2), 8);
  double phase = 0, pop = 0;
  const double popFade = std::exp(-1.0 / (0.002 * rate));
  const double attack = std::max(1.0, l.attack * rate / 1000);
  const double ramp = 0.005 * rate;
  const double seconds = static_cast<double>(length) / rate;
  // A sounding may be longer than the room left in out; it is then cut here without reaching its
  // end ramp. SynthesizeEffect smooths such cuts, with its closing ramp or the loop's cross-fade.
  for (size_t i = 0; i < length && start + i < out->size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double along = seconds > 0 ? t / seconds : 0;
    // The exponential glide covers equal musical steps in equal times: from 440 to 880 Hz it is at
    // about 622 Hz halfway, where the linear one is at 660. A pitch of 0 at either end has no
    // usable ratio, so it falls back to the linear glide.
    double hz = l.linear || l.hz0 <= 0 || l.hz1 <= 0 ? l.hz0 + (l.hz1 - l.hz0) * along
                                                      : l.hz0 * std::pow(l.hz1 / l.hz0, along);
    if (l.vibHz > 0) hz *= 1 + l.vibDepth * std::sin(kTwoPi * l.vibHz * t);
    double v;
    if (l.wave == EffectLayer::kNoise) {
      v = noise.Signed();
    } else if (l.wave == EffectLayer::kCrackle) {
      // Each pop starts at a random height and dies away with a 2 ms time constant, roughened by
      // fresh noise. hz0 is a chance per sample here: 20 gives 20/22050. The order and number of
      // noise draws decide all later samples, so changing them changes the sound of existing
      // recipes.
      pop *= popFade;
      if (noise.Unit() < l.hz0 / rate) pop = noise.Signed();
      v = pop * (0.5 + 0.5 * noise.Unit());
    } else {
      v = Oscillator(l.wave, phase);
      // Adding up the phase, rather than computing it from t and the current pitch, keeps the wave
      // unbroken while glide and vibrato change hz.
      phase += hz / rate;
    }
    // Both resonances hear the same input side by side, the second a little weaker; the factor 2.5
    // makes up for what the narrow bands take away. formant1 alone switches this on.
    if (l.formant1 > 0) v = 2.5 * (first(v) + 0.7 * second(v));
    if (l.lowPass > 0) v = low(v);
    if (l.highPass > 0) v -= highState(v);
    // The envelope is a product of independent parts. Its first sample is 0 even with attack=0,
    // because the attack is at least one sample long.
    double env = std::min(1.0, static_cast<double>(i) / attack);
    if (l.decay > 0) env *= std::exp(-t * 1000 / l.decay);
    // Reaches exactly 0 on the sounding's last sample, so that it ends without a click.
    if (rampEnd) env *= std::min(1.0, static_cast<double>(length - 1 - i) / ramp);
    // The factor sways between 1 and 1 - amDepth, so it only ever takes loudness away: a depth of
    // 0.5 moves it between 1 and 0.5.
    if (l.amHz > 0) env *= 1 - l.amDepth * 0.5 * (1 + std::sin(kTwoPi * l.amHz * t));
    (*out)[start + i] += l.amp * env * v;
  }
}

// Accepts KEY=NUMBER with nothing after the number. The '=' must follow the key directly, which
// keeps "attack=5" from being taken for "at".
bool Value(const std::string& token, const char* key, double* v) {
  const size_t n = std::strlen(key);
  if (token.compare(0, n, key) != 0 || token.size() <= n || token[n] != '=') return false;
  std::istringstream in(token.substr(n + 1));
  return static_cast<bool>(in >> *v) && in.peek() == EOF;
}

bool Pair(const std::string& token, const char* key, double* a, double* b) {
  const size_t n = std::strlen(key);
  if (token.compare(0, n, key) != 0 || token.size() <= n || token[n] != '=') return false;
  std::istringstream in(token.substr(n + 1));
  char slash = 0;
  return static_cast<bool>(in >> *a >> slash >> *b) && slash == '/' && in.peek() == EOF;
}

// Expects the first word of the line already taken as wave, and l holding its defaults and seed.
// Options may come in any order, and a repeated one overrides the earlier.
bool ParseLayer(std::istringstream& in, const std::string& wave, EffectLayer* l, std::string* why) {
  static const std::map<std::string, EffectLayer::Wave> kWaves = {
      {"sine", EffectLayer::kSine},   {"tri", EffectLayer::kTri},     {"square", EffectLayer::kSquare},
      {"saw", EffectLayer::kSaw},     {"noise", EffectLayer::kNoise}, {"crackle", EffectLayer::kCrackle}};
  const auto w = kWaves.find(wave);
  if (w == kWaves.end()) {
    *why = "unknown statement or wave " + wave;
    return false;
  }
  l->wave = w->second;
  if (!(in >> l->amp >> l->hz0 >> l->hz1) || l->amp < 0 || l->amp > 4 || l->hz0 < 0 || l->hz1 < 0 ||
      l->hz0 >= kSoundDataRate / 2 || l->hz1 >= kSoundDataRate / 2) {
    *why = "a layer is WAVE AMP HZ0 HZ1 (AMP 0..4, pitches below 11025)";
    return false;
  }
  for (std::string t; in >> t;) {
    double seed = 0;
    // The chain stops at the first option that takes the token. The seed is range-checked before
    // its cast to 32 bits, and the assignments for seed and curve are written so that they yield
    // true.
    const bool ok = Value(t, "at", &l->at) || Value(t, "len", &l->len) || Value(t, "attack", &l->attack) ||
                    Value(t, "decay", &l->decay) || Value(t, "every", &l->every) || Value(t, "lp", &l->lowPass) ||
                    Value(t, "hp", &l->highPass) || Pair(t, "am", &l->amHz, &l->amDepth) ||
                    Pair(t, "vib", &l->vibHz, &l->vibDepth) || Pair(t, "formant", &l->formant1, &l->formant2) || (Value(t, "seed", &seed) && seed >= 0 && seed < 4294967296.0 && (l->seed = static_cast<uint32_t>(seed), true)) ||
                    (t == "curve=lin" && (l->linear = true)) || (t == "curve=exp" && !(l->linear = false));
    if (!ok) {
      *why = "unknown layer option " + t;
      return false;
    }
  }
  // The 5 ms floor on every keeps the step at 110 samples or more, which bounds how many soundings
  // a layer can have; 0 means it sounds once. A vibrato depth of at most 0.9 keeps the pitch
  // factor at 0.1 or above.
  if (l->at < 0 || l->len < 0 || l->attack < 0 || l->decay < 0 || l->every < 0 || (l->every > 0 && l->every < 5) ||
      l->amDepth < 0 || l->amDepth > 1 || l->vibDepth < 0 || l->vibDepth > 0.9 || l->formant1 < 0 ||
      l->formant2 < 0 || l->formant1 >= kSoundDataRate / 2 || l->formant2 >= kSoundDataRate / 2) {
    *why = "a layer's times are not negative, every at least 5 ms, depths within 0..1, formants below 11025";
    return false;
  }
  return true;
}

}  // namespace

// Reads line by line; a layer line belongs to the sound most recently opened. On failure sounds
// holds what was read up to then, so callers must go by the return value.
bool ParseEffectRecipes(const std::string& text, std::vector<EffectRecipe>* sounds, std::string* why) {
  sounds->clear();
  std::istringstream lines(text);
  size_t number = 0;
  // Maps an id to its index in sounds. An index stays right when the vector grows and moves its
  // elements, where a pointer would not.
  std::map<uint32_t, size_t> byId;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (word == "sound") {
      EffectRecipe r;
      if (!(in >> r.id >> r.name >> r.ms) || r.id >= (1u << 24) || r.name.size() > 15 || r.ms < 10 || r.ms > 30000) {
        *why = where + "expected sound ID NAME MS (an id below 16777216, a name of at most 15 characters, 10 to 30000 ms)";
        return false;
      }
      if (byId.count(r.id) != 0) {
        *why = where + "sound " + std::to_string(r.id) + " is already given";
        return false;
      }
      // The -1 marks that no like was given, since 0 is a valid id.
      double like = -1, pitch = 1;
      for (std::string t; in >> t;) {
        if (t == "loop") {
          r.loop = true;
        } else if (!Value(t, "level", &r.level) && !Value(t, "like", &like) && !Value(t, "pitch", &pitch)) {
          *why = where + "unknown sound option " + t;
          return false;
        }
      }
      if (r.level < 0.05 || r.level > 1 || pitch < 0.1 || pitch > 10 || like >= (1u << 24)) {
        *why = where + "level is 0.05..1, pitch 0.1..10 and like a sound's id";
        return false;
      }
      if (like >= 0) {
        const auto found = byId.find(static_cast<uint32_t>(like));
        if (found == byId.end()) {
          *why = where + "like=" + std::to_string(static_cast<uint32_t>(like)) + " names no sound before it";
          return false;
        }
        // The layers are copied by value, so the earlier sound keeps its own. With pitch=2 a 440
        // Hz layer becomes 880 Hz. A crackle's hz0 is left alone because it counts pops, not
        // pitch.
        for (EffectLayer l : (*sounds)[found->second].layers) {
          l.hz0 = std::min(l.hz0 * (l.wave == EffectLayer::kCrackle ? 1 : pitch), kSoundDataRate * 0.45);
          l.hz1 = std::min(l.hz1 * pitch, kSoundDataRate * 0.45);
          if (l.lowPass > 0) l.lowPass *= pitch;
          if (l.highPass > 0) l.highPass *= pitch;
          // A higher voice's hollows are only a little higher.
          l.formant1 *= std::sqrt(pitch);
          l.formant2 *= std::sqrt(pitch);
          // Shifts the noise by this sound's id, so that a copy does not repeat the very noise of
          // the sound it came from.
          l.seed += r.id * 7919u;
          r.layers.push_back(l);
        }
      }
      byId[r.id] = sounds->size();
      sounds->push_back(std::move(r));
      continue;
    }
    if (sounds->empty()) {
      *why = where + "a layer before the first sound";
      return false;
    }
    EffectRecipe& r = sounds->back();
    EffectLayer l;
    // The default seed counts the layers already present, copied ones included: the first own
    // layer of sound 10 after two copied layers gets 1310 + 2 + 1 = 1313. Reordering layers thus
    // changes their noise unless seed= is given.
    l.seed = r.id * 131u + static_cast<uint32_t>(r.layers.size()) + 1;
    if (!ParseLayer(in, word, &l, why)) {
      *why = where + *why;
      return false;
    }
    r.layers.push_back(l);
  }
  for (const EffectRecipe& r : *sounds) {
    if (r.layers.empty()) {
      *why = "sound " + std::to_string(r.id) + " has no layers";
      return false;
    }
  }
  return true;
}

// Works in doubles without limit and scales once at the end, so layer amplitudes matter only in
// relation to each other.
std::vector<int16_t> SynthesizeEffect(const EffectRecipe& r) {
  const double rate = kSoundDataRate;
  const size_t length = std::max<size_t>(1, static_cast<size_t>(std::llround(r.ms * rate / 1000)));
  // A loop is made a little longer and its overhang faded into its start, so that it runs on.
  const size_t overlap = r.loop ? std::min<size_t>(static_cast<size_t>(0.08 * rate), length / 4) : 0;
  std::vector<double> mix(length + overlap, 0.0);
  for (const EffectLayer& l : r.layers) {
    const size_t first = static_cast<size_t>(l.at * rate / 1000);
    const size_t step = l.every > 0 ? static_cast<size_t>(l.every * rate / 1000) : 0;
    uint32_t seed = l.seed;
    // A layer whose at lies past the end is not sounded at all. Each repeat takes the next seed,
    // so repeated noise bursts differ from one another.
    for (size_t start = first; start < mix.size(); start += step) {
      const size_t len = l.len > 0 ? static_cast<size_t>(l.len * rate / 1000) : mix.size() - start;
      // A layer ends on a short ramp, unless it is a loop's ground that runs on round the loop.
      const bool rampEnd = l.len > 0 || !r.loop;
      RenderLayerOnce(l, start, std::max<size_t>(1, len), rampEnd, seed++, &mix);
      if (step == 0) break;
    }
  }
  // At i = 0 the weight is 0, so the first sample becomes mix[length], the one that naturally
  // follows the loop's last. From there the overhang gives way to the true start. This has to
  // happen before the resize drops the overhang.
  for (size_t i = 0; i < overlap; ++i) {
    const double w = static_cast<double>(i) / static_cast<double>(overlap);
    mix[i] = mix[i] * w + mix[length + i] * (1 - w);
  }
  mix.resize(length);
  // Catches the layers that the end of the sound cuts short before their own ramp.
  if (!r.loop) {
    const size_t ramp = std::min<size_t>(length, static_cast<size_t>(0.005 * rate));
    for (size_t i = 0; i < ramp; ++i) mix[length - 1 - i] *= static_cast<double>(i) / static_cast<double>(ramp);
  }
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  // Brings the loudest sample to level: 0.8 peaks at about 26214 of 32767. An entirely silent mix
  // gets gain 0 instead of a division by zero.
  const double gain = peak > 0 ? r.level / peak : 0;
  std::vector<int16_t> out(length);
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767));
  return out;
}

std::vector<uint8_t> SoundDataWave(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(samples.size() * 2);
  for (int16_t s : samples) PutU16(bytes, static_cast<uint16_t>(s));
  return BuildWaveFile(kSoundDataRate, 16, 1, bytes);
}

namespace {

// Returns 1, the commands' result for failed work; wrong usage returns 2.
int Fail(const std::string& text, std::string* message) {
  *message = text + "\n";
  return 1;
}

// "S015" of ".../S015.txt".
std::string CodeOfPath(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

int RunSoundsCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() != 3) {
    *message = "usage: kasset sounds OUT RECIPE\n";
    return 2;
  }
  std::vector<uint8_t> text;
  std::string why;
  std::vector<EffectRecipe> sounds;
  if (!ReadInputFile(args[2], &text, &why)) return Fail("cannot read " + args[2] + ": " + why, message);
  if (!ParseEffectRecipes(std::string(text.begin(), text.end()), &sounds, &why)) return Fail(args[2] + ": " + why, message);
  // Sorting has to wait until parsing is done, because like= depends on the order in the text. Ids
  // are unique, so the result does not depend on the recipe's order.
  std::sort(sounds.begin(), sounds.end(), [](const EffectRecipe& a, const EffectRecipe& b) { return a.id < b.id; });
  LibraryContents contents;
  for (const EffectRecipe& s : sounds) {
    AddLibraryResource(&contents, FourCharCode("WAVE"), {s.id, s.name, SoundDataWave(SynthesizeEffect(s))});
  }
  if (!WriteResourceLibrary(args[1], contents, kLibraryVersion1_1)) return Fail("cannot write " + args[1], message);
  return 0;
}

int RunMusicCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 3) {
    *message = "usage: kasset music OUT PIECE...\n";
    return 2;
  }
  LibraryContents contents;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string code = CodeOfPath(args[i]);
    // The name is packed into the numeric resource id by FourCharCode, so it must have exactly
    // four characters.
    if (code.size() != 4) return Fail(args[i] + ": a piece's file is named by its four-character id", message);
    MusicPiece piece;
    std::string why;
    if (!ReadMusicPiece(args[i], &piece, &why)) return Fail(args[i] + ": " + why, message);
    AddLibraryResource(&contents, FourCharCode("WAVE"), {FourCharCode(code), code, SoundDataWave(RenderMusicPiece(piece, kSoundDataRate))});
  }
  if (!WriteResourceLibrary(args[1], contents, kLibraryVersion1_1)) return Fail("cannot write " + args[1], message);
  return 0;
}

// --- videos ---------------------------------------------------------------------------------------

bool ReadVideoRecipe(const std::string& path, VideoRecipe* recipe, std::string* why, PictureDrawings* drawings) {
  *recipe = VideoRecipe{};
  std::vector<uint8_t> bytes;
  if (!ReadInputFile(path, &bytes, why)) return false;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Finds a picture's index by its code, or -1. Steps store this index, which is why the
    // pictures statement has to come before them.
    auto picture = [&](const std::string& code) {
      for (size_t i = 0; i < recipe->pictures.size(); ++i) {
        if (recipe->pictures[i].code == code) return static_cast<int32_t>(i);
      }
      return -1;
    };
    bool ok = true;
    std::string extra;
    if (word == "size") {
      ok = static_cast<bool>(in >> recipe->width >> recipe->height) && recipe->width >= 1 && recipe->width <= 640 &&
           recipe->height >= 1 && recipe->height <= 480;
    } else if (word == "rate") {
      ok = static_cast<bool>(in >> recipe->rate) && recipe->rate >= 1 && recipe->rate <= 30;
    } else if (word == "frames") {
      ok = static_cast<bool>(in >> recipe->frames) && recipe->frames >= 1 && recipe->frames <= 480;
    } else if (word == "pictures") {
      std::string file;
      std::vector<uint8_t> text;
      ok = static_cast<bool>(in >> file);
      if (ok) {
        std::map<std::string, std::vector<StillPicture>> ownDrawings;
        // Without a shared cache from the caller, a local one that lives for this statement takes
        // its place. The key is the recipe's whole text, so equal files under different paths are
        // drawn once too.
        std::map<std::string, std::vector<StillPicture>>& drawn = drawings != nullptr ? *drawings : ownDrawings;
        if (!ReadInputFile((folder / file).string(), &text, why)) {
          *why = where + (folder / file).string() + ": " + *why;
          return false;
        }
        const std::string source(text.begin(), text.end());
        auto found = drawn.find(source);
        if (found == drawn.end()) {
          std::vector<StillPicture> pictures;
          if (!ReadStillRecipe(source, &pictures, why)) {
            *why = where + (folder / file).string() + ": " + *why;
            return false;
          }
          found = drawn.emplace(source, std::move(pictures)).first;
        }
        // A copy, so the cached drawing stays available to the next video.
        recipe->pictures = found->second;
      }
    } else if (word == "music") {
      std::string file;
      ok = static_cast<bool>(in >> file);
      recipe->musicPath = (folder / file).string();
      // The gain is optional. Setting it back to 1.0 also keeps a second music line from
      // inheriting the first one's gain.
      if (!(in >> recipe->musicGain)) recipe->musicGain = 1.0;
      ok = ok && recipe->musicGain > 0 && recipe->musicGain <= 4;
    } else if (word == "scene" || word == "sprite") {
      VideoStep s;
      s.kind = word == "scene" ? VideoStep::kScene : VideoStep::kSprite;
      std::string code;
      ok = static_cast<bool>(in >> code >> s.f0 >> s.f1);
      if (ok && s.kind == VideoStep::kSprite) ok = static_cast<bool>(in >> s.x0 >> s.y0 >> s.x1 >> s.y1);
      s.picture = picture(code);
      if (ok && s.picture < 0) {
        *why = where + "no picture " + code + " (give the pictures first)";
        return false;
      }
      // f1 is exclusive, so a step covers at least one frame.
      ok = ok && s.f0 >= 0 && s.f1 > s.f0;
      if (ok) recipe->steps.push_back(s);
    } else if (word == "fade") {
      VideoStep s;
      std::string way;
      ok = static_cast<bool>(in >> way >> s.f0 >> s.f1) && (way == "in" || way == "out") && s.f0 >= 0 && s.f1 > s.f0;
      s.kind = way == "in" ? VideoStep::kFadeIn : VideoStep::kFadeOut;
      if (ok) recipe->steps.push_back(s);
    } else {
      *why = where + "unknown statement " + word;
      return false;
    }
    // A word left over after a complete statement is an error too.
    if (!ok || (in >> extra)) {
      *why = where + "cannot read the " + word + " statement";
      return false;
    }
  }
  return true;
}

// Depends on the recipe and index alone, so frames can be drawn in any order. Steps paint in
// recipe order, later over earlier, on a black frame of index 0.
MovieFrame RenderVideoFrame(const VideoRecipe& r, int32_t index) {
  MovieFrame f;
  const int32_t w = r.width, h = r.height;
  f.pixels.assign(static_cast<size_t>(w) * h, 0);
  f.palette.fill(0);
  double light = 1.0;
  for (const VideoStep& s : r.steps) {
    if (index < s.f0 || index >= s.f1) continue;
    // Runs from 0 on the first frame to 1 on the last: for F0 10 and F1 14, frame 10 gives 0,
    // frame 11 a third and frame 13 gives 1. A step of one frame counts as finished, which also
    // avoids dividing by zero.
    const double along = s.f1 - s.f0 > 1 ? static_cast<double>(index - s.f0) / (s.f1 - s.f0 - 1) : 1.0;
    if (s.kind == VideoStep::kFadeIn) {
      // Where fades overlap, the darkest wins. A fade acts only within its own frames, so after a
      // fade out the picture is back at full light unless the video ends there.
      light = std::min(light, along);
      continue;
    }
    if (s.kind == VideoStep::kFadeOut) {
      light = std::min(light, 1.0 - along);
      continue;
    }
    const StillPicture& p = r.pictures[static_cast<size_t>(s.picture)];
    int32_t x = 0, y = 0;
    if (s.kind == VideoStep::kScene) {
      // A frame has one palette, and the latest scene sets it. Sprites are drawn with their
      // indices as they are, so they must be made for the scene's palette.
      f.palette = p.palette;
    } else {
      x = static_cast<int32_t>(std::lround(s.x0 + (s.x1 - s.x0) * along));
      y = static_cast<int32_t>(std::lround(s.y0 + (s.y1 - s.y0) * along));
    }
    for (int32_t py = 0; py < p.height; ++py) {
      const int32_t ty = y + py;
      // Clipping each row and pixel lets a sprite glide in from outside the frame or out of it.
      if (ty < 0 || ty >= h) continue;
      for (int32_t px = 0; px < p.width; ++px) {
        const int32_t tx = x + px;
        if (tx < 0 || tx >= w) continue;
        const uint8_t v = p.pixels[static_cast<size_t>(py) * p.width + px];
        if (v != 0 || s.kind == VideoStep::kScene) f.pixels[static_cast<size_t>(ty) * w + tx] = v;
      }
    }
  }
  // Darkens the palette rather than the pixels, each 8-bit channel by itself: at half light a
  // channel of 200 becomes 100. It comes after all steps, since a later scene would replace a
  // palette dimmed earlier.
  if (light < 1.0) {
    for (uint32_t& c : f.palette) {
      const auto scale = [&](uint32_t v) { return static_cast<uint32_t>(std::lround(v * std::max(0.0, light))); };
      c = (scale((c >> 16) & 0xFF) << 16) | (scale((c >> 8) & 0xFF) << 8) | scale(c & 0xFF);
    }
  }
  return f;
}

bool BuildVideo(const VideoRecipe& r, std::vector<uint8_t>* out, std::string* why) {
  // All frames are held in memory until the movie is written: 480 frames of 640 by 480 take about
  // 147 MB.
  std::vector<MovieFrame> frames;
  frames.reserve(static_cast<size_t>(r.frames));
  for (int32_t i = 0; i < r.frames; ++i) frames.push_back(RenderVideoFrame(r, i));
  std::vector<int16_t> sound;
  if (!r.musicPath.empty()) {
    MusicPiece piece;
    if (!ReadMusicPiece(r.musicPath, &piece, why)) {
      *why = r.musicPath + ": " + *why;
      return false;
    }
    const std::vector<int16_t> loop = RenderMusicPiece(piece, kSoundDataRate);
    // The sound is made exactly as long as the picture: 48 frames at 12 a second give 88200
    // samples, 4 seconds. Multiplying before dividing keeps the whole-number result exact to the
    // sample.
    const size_t length = static_cast<size_t>(r.frames) * kSoundDataRate / static_cast<size_t>(r.rate);
    const size_t fade = std::min<size_t>(length, kSoundDataRate / 2);
    sound.resize(length);
    for (size_t i = 0; i < length; ++i) {
      // A piece shorter than the video starts over.
      double v = loop[i % loop.size()] * r.musicGain;
      // Written as i + fade because length - fade - i could wrap below zero in unsigned
      // arithmetic. The factor starts at 1 and falls to 1/fade on the last sample.
      if (i + fade >= length) v *= static_cast<double>(length - i) / static_cast<double>(fade);
      // A gain of up to 4 can exceed 16 bits; clamping flattens such peaks where a bare cast would
      // wrap them round.
      sound[i] = static_cast<int16_t>(std::clamp(std::lround(v), -32767L, 32767L));
    }
  }
  return WriteMovie(r.width, r.height, r.rate, frames, sound, kSoundDataRate, 1, out, why);
}

int RunCinemaCommand(const std::vector<std::string>& args, std::string* message) {
  if (args.size() < 3) {
    *message = "usage: kasset cinema OUT STILLS [VIDEO...]\n";
    return 2;
  }
  std::vector<uint8_t> text;
  std::string why;
  std::vector<StillPicture> stills;
  if (!ReadInputFile(args[2], &text, &why)) return Fail("cannot read " + args[2] + ": " + why, message);
  if (!ReadStillRecipe(std::string(text.begin(), text.end()), &stills, &why)) return Fail(args[2] + ": " + why, message);
  LibraryContents contents;
  for (const StillPicture& p : stills) {
    std::vector<uint8_t> resource;
    BuildPictureResource(PICT_TGA, BuildStillTga(p), &resource);
    AddLibraryResource(&contents, FourCharCode("PICT"), {FourCharCode(p.code), p.code, resource});
  }
  PictureDrawings drawings;  // the videos share their pictures: each recipe text is drawn once
  for (size_t i = 3; i < args.size(); ++i) {
    const std::string code = CodeOfPath(args[i]);
    VideoRecipe recipe;
    std::vector<uint8_t> movie, resource;
    if (code.size() != 4) return Fail(args[i] + ": a video's file is named by its four-character id", message);
    // BuildVideo runs only if the recipe was read, so why holds the reason of whichever of the two
    // failed.
    if (!ReadVideoRecipe(args[i], &recipe, &why, &drawings) || !BuildVideo(recipe, &movie, &why)) {
      return Fail("cannot make a video from " + args[i] + ": " + why, message);
    }
    BuildPictureResource(PICT_MOVIE, movie, &resource);
    AddLibraryResource(&contents, FourCharCode("PICT"), {FourCharCode(code), code, resource});
  }
  if (!WriteResourceLibrary(args[1], contents, kLibraryVersion1_1)) return Fail("cannot write " + args[1], message);
  return 0;
}
