/*
 * Turns the text of a music piece into 16-bit mono samples of one loop. Parsing comes first and
 * carries the checks: it limits the ranges and refuses empty patterns, and rendering then indexes
 * scales, chords and notes without testing them again. Rendering adds every note and drum hit into
 * one shared buffer of doubles, where sound past the end wraps to the start. The echo is laid over
 * that mix, and the loudest sample last sets the level of the whole.
 */
#include "tools/music_sequencer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "tools/asset_command.h"
#include "tools/synth_noise.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Reads a KEY=NUMBER token. The number must fill the rest of the token, so "lp=800x" fails, and a
// token with another key returns false and leaves *v alone, which lets the caller try keys in
// turn.
bool Option(const std::string& token, const char* key, double* v) {
  const size_t n = std::strlen(key);
  if (token.compare(0, n, key) != 0 || token.size() <= n || token[n] != '=') return false;
  std::istringstream in(token.substr(n + 1));
  return static_cast<bool>(in >> *v) && in.peek() == EOF;
}

enum class Shape { kSine, kTri, kSquare, kPulse, kSaw, kOrgan };

// Any name not listed falls to the organ; the parser has already limited a voice to the six known
// names.
Shape ShapeOf(const std::string& wave) {
  if (wave == "sine") return Shape::kSine;
  if (wave == "tri") return Shape::kTri;
  if (wave == "square") return Shape::kSquare;
  if (wave == "pulse") return Shape::kPulse;
  if (wave == "saw") return Shape::kSaw;
  return Shape::kOrgan;
}

// The phase counts cycles, not radians, and only its fraction matters: 2.25 gives p = 0.25, where
// the triangle is 4 * 0.25 - 1 = 0.
double Wave(Shape shape, double phase) {
  const double p = phase - std::floor(phase);
  switch (shape) {
    case Shape::kSine:
      return std::sin(kTwoPi * p);
    case Shape::kTri:
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Shape::kSquare:
      return p < 0.5 ? 0.7 : -0.7;
    case Shape::kPulse:
      return p < 0.25 ? 0.7 : -0.7;
    case Shape::kSaw:
      return 2 * p - 1;
    case Shape::kOrgan:
      break;
  }
  // A few harmonics.
  return 0.6 * std::sin(kTwoPi * p) + 0.3 * std::sin(2 * kTwoPi * p) + 0.15 * std::sin(3 * kTwoPi * p);
}

// Adds `length` samples of sound into the loop from `start`, wrapping past its end.
struct LoopWriter {
  std::vector<double>* loop;
  // Adds rather than stores, so voices mix in any order. In a loop of 100 samples, position 105
  // lands on 5; the loop must not be empty.
  void Add(size_t at, double v) { (*loop)[at % loop->size()] += v; }
};

// Sounds for held samples plus the release. Attack, decay and release are milliseconds turned into
// samples; attack and decay are kept to at least one sample because both are divisors.
void RenderNote(const MusicVoice& v, double hz, size_t start, size_t held, uint32_t rate, LoopWriter out) {
  const double attack = std::max(1.0, v.attack * rate / 1000);
  const double decay = std::max(1.0, v.decay * rate / 1000);
  const size_t release = static_cast<size_t>(v.release * rate / 1000);
  // The smoothing factor of two one-pole filters run in series below. With no low pass it is 1,
  // and both filters hand the wave through unchanged.
  const double lowA = v.lowPass > 0 ? 1.0 - std::exp(-kTwoPi * v.lowPass / rate) : 1.0;
  const Shape shape = ShapeOf(v.wave);
  const double fall = std::exp(-1.0 / decay);
  double phase = 0, y1 = 0, y2 = 0, falling = 1;
  for (size_t i = 0; i < held + release; ++i) {
    const double t = static_cast<double>(i) / rate;
    double env = std::min(1.0, static_cast<double>(i) / attack);
    // The decay runs from the first sample, alongside the attack. With sustain 0.5 the level after
    // one decay time is 0.5 + 0.5 * 0.368, about 0.68, and it nears 0.5 from there.
    env *= v.sustain + (1 - v.sustain) * falling;
    falling *= fall;
    // A straight fade over the release. With a release of 0 the loop ends at held, so this
    // division is never reached.
    if (i >= held) env *= 1.0 - static_cast<double>(i - held) / static_cast<double>(release);
    double f = hz;
    if (v.vibHz > 0) f *= 1 + v.vibDepth * std::sin(kTwoPi * v.vibHz * t);
    double s = Wave(shape, phase);
    // Summing the phase step by step lets the vibrato bend the pitch without a jump in the wave.
    phase += f / rate;
    y1 += lowA * (s - y1);
    y2 += lowA * (y1 - y2);
    out.Add(start + i, v.amp * env * y2);
  }
}

// Drums have fixed lengths and ignore note lengths. Kick and tom are sines whose pitch drops
// quickly (the kick from 155 Hz towards 45), the snare mixes noise with a 190 Hz sine, and the hat
// is noise alone.
void RenderDrum(const MusicVoice& v, double amp, size_t start, uint32_t seed, uint32_t rate, LoopWriter out) {
  SynthNoise noise(seed, 12345u);
  const int kind = v.wave == "kick" ? 0 : v.wave == "tom" ? 1 : v.wave == "snare" ? 2 : 3;
  const double seconds = kind == 0 ? 0.35 : kind == 2 ? 0.22 : kind == 1 ? 0.3 : 0.06;
  const size_t n = static_cast<size_t>(seconds * rate);
  double phase = 0, hp = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double s;
    if (kind == 0) {
      phase += (45 + 110 * std::exp(-t * 30)) / rate;
      s = std::sin(kTwoPi * phase) * std::exp(-t * 9);
    } else if (kind == 1) {
      phase += (90 + 60 * std::exp(-t * 20)) / rate;
      s = std::sin(kTwoPi * phase) * std::exp(-t * 10);
    } else if (kind == 2) {
      phase += 190.0 / rate;
      s = (0.6 * noise.Signed() + 0.4 * std::sin(kTwoPi * phase)) * std::exp(-t * 18);
    } else {
      const double x = noise.Signed();
      // hp follows the slow part of the noise; taking it away leaves the high part for the hat.
      hp += 0.35 * (x - hp);
      s = (x - hp) * std::exp(-t * 60);
    }
    out.Add(start + i, v.amp * amp * s);
  }
}

}  // namespace

// Starts from a default piece, so statements left out keep their defaults. On failure *why holds
// the reason, and *piece may be partly filled.
bool ParseMusicPiece(const std::string& text, MusicPiece* piece, std::string* why) {
  *piece = MusicPiece{};
  std::istringstream lines(text);
  size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string word, extra;
    if (!(in >> word) || word[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    bool ok = true;
    if (word == "tempo") {
      ok = static_cast<bool>(in >> piece->tempo) && piece->tempo >= 40 && piece->tempo <= 240;
    } else if (word == "bars") {
      ok = static_cast<bool>(in >> piece->bars) && piece->bars >= 1 && piece->bars <= 64;
    } else if (word == "steps") {
      ok = static_cast<bool>(in >> piece->steps) && piece->steps >= 1 && piece->steps <= 8;
    } else if (word == "scale") {
      piece->scale.clear();
      ok = static_cast<bool>(in >> piece->root) && piece->root >= 12 && piece->root <= 108;
      for (int s; ok && in >> s;) piece->scale.push_back(s);
      // Rendering needs these rules: step 0 is the root, and steps below 12 stay inside one
      // octave, so moving by a whole scale moves by 12 semitones.
      ok = ok && !piece->scale.empty() && piece->scale.size() <= 12 && piece->scale[0] == 0 &&
           std::is_sorted(piece->scale.begin(), piece->scale.end()) && piece->scale.back() < 12;
    } else if (word == "chords") {
      piece->chords.clear();
      for (int d; in >> d;) piece->chords.push_back(d);
      // A word such as "x" among the degrees stops the reading before the end of the line, which
      // eof() shows.
      ok = !piece->chords.empty() && in.eof();
    } else if (word == "echo") {
      ok = static_cast<bool>(in >> piece->echoMs >> piece->echoFeedback) && piece->echoMs >= 10 &&
           piece->echoMs <= 2000 && piece->echoFeedback >= 0 && piece->echoFeedback <= 0.9;
    } else if (word == "voice" || word == "drum") {
      MusicVoice v;
      v.drum = word == "drum";
      ok = static_cast<bool>(in >> v.wave >> v.amp) && v.amp >= 0 && v.amp <= 2;
      static const char* kWaves[] = {"sine", "tri", "square", "pulse", "saw", "organ"};
      static const char* kDrums[] = {"kick", "snare", "hat", "tom"};
      const auto known = [&](const char* const* names, size_t n) {
        return std::find_if(names, names + n, [&](const char* s) { return v.wave == s; }) != names + n;
      };
      ok = ok && (v.drum ? known(kDrums, 4) : known(kWaves, 6));
      if (ok && !v.drum) {
        ok = static_cast<bool>(in >> v.octave) && v.octave >= -4 && v.octave <= 4;
        for (std::string t; ok && in >> t;) {
          const size_t slash = t.find('/');
          if (t == "fixed") {
            v.fixed = true;
          } else if (t.rfind("vib=", 0) == 0 && slash != std::string::npos) {
            // "vib=5/0.01" is split at the slash and its second half is given a key of its own, so
            // both halves pass the same strict number check.
            ok = Option(t.substr(0, slash), "vib", &v.vibHz) && Option("d=" + t.substr(slash + 1), "d", &v.vibDepth);
          } else {
            ok = Option(t, "attack", &v.attack) || Option(t, "decay", &v.decay) || Option(t, "sustain", &v.sustain) ||
                 Option(t, "release", &v.release) || Option(t, "lp", &v.lowPass);
          }
        }
        ok = ok && v.attack >= 0 && v.decay >= 0 && v.sustain >= 0 && v.sustain <= 1 && v.release >= 0 &&
             v.release <= 4000 && v.lowPass >= 0 && v.vibDepth >= 0 && v.vibDepth <= 0.2;
      }
      if (ok) piece->voices.push_back(std::move(v));
    } else if (word == "notes") {
      if (piece->voices.empty()) {
        *why = where + "notes before any voice";
        return false;
      }
      MusicVoice& v = piece->voices.back();
      for (std::string t; in >> t;) {
        // Only a voice can hold with "-"; only a drum takes "x" and "o".
        bool good = t == "." || (!v.drum && t == "-") || (v.drum && (t == "x" || t == "o"));
        if (!v.drum && !good) {
          std::istringstream n(t);
          int d = 0;
          // Tokens are stored as text, and rendering calls std::stoi on them, so only whole
          // numbers may pass here.
          good = static_cast<bool>(n >> d) && n.peek() == EOF && d >= -21 && d <= 28;
        }
        if (!good) {
          *why = where + "unknown note " + t;
          return false;
        }
        v.notes.push_back(t);
      }
    } else {
      *why = where + "unknown statement " + word;
      return false;
    }
    // Catches leftovers: "bars 4.5" reads 4 and then fails on ".5".
    if (!ok || (word != "scale" && word != "chords" && word != "voice" && (in >> extra))) {
      *why = where + "cannot read the " + word + " statement";
      return false;
    }
  }
  // Rendering takes the step modulo the pattern's length, so an empty pattern would divide by
  // zero.
  for (const MusicVoice& v : piece->voices) {
    if (v.notes.empty()) {
      *why = "a " + v.wave + " voice without notes";
      return false;
    }
  }
  if (piece->voices.empty()) {
    *why = "a piece without voices";
    return false;
  }
  return true;
}

bool ReadMusicPiece(const std::string& path, MusicPiece* piece, std::string* why) {
  std::vector<uint8_t> text;
  return ReadInputFile(path, &text, why) && ParseMusicPiece(std::string(text.begin(), text.end()), piece, why);
}

// The default 4 bars at tempo 100 are 16 beats of 0.6 seconds, 9.6 seconds, or 211680 samples at
// 22050.
size_t MusicLoopSamples(const MusicPiece& piece, uint32_t rate) {
  const double seconds = piece.bars * 4 * 60.0 / piece.tempo;
  return static_cast<size_t>(std::llround(seconds * rate));
}

// Expects a piece that ParseMusicPiece has accepted.
std::vector<int16_t> RenderMusicPiece(const MusicPiece& piece, uint32_t rate) {
  const size_t length = MusicLoopSamples(piece, rate);
  const int totalSteps = piece.bars * 4 * piece.steps;
  const double stepSamples = static_cast<double>(length) / totalSteps;
  std::vector<double> loop(length, 0.0);
  LoopWriter out{&loop};
  const int degrees = static_cast<int>(piece.scale.size());
  // Each drum hit takes the next seed, so hits differ in their noise, yet every run repeats them
  // exactly.
  uint32_t seed = 1;
  for (const MusicVoice& v : piece.voices) {
    const int n = static_cast<int>(v.notes.size());
    for (int s = 0; s < totalSteps; ++s) {
      const std::string& t = v.notes[static_cast<size_t>(s % n)];
      // Each start is rounded from the exact position, so errors don't add up: with 3307.5 samples
      // a step, steps 1, 2 and 3 start at 3308, 6615 and 9923.
      const size_t start = static_cast<size_t>(std::llround(s * stepSamples));
      if (v.drum) {
        if (t != ".") RenderDrum(v, t == "x" ? 1.0 : 0.45, start, seed++, rate, out);
        continue;
      }
      if (t == "." || t == "-") continue;
      // Counts the dashes after the note, going round the pattern: in "- . 0 -" the note at the
      // third place is held for 3 steps.
      int held = 1;
      while (held < totalSteps && v.notes[static_cast<size_t>((s + held) % n)] == "-") ++held;
      const int bar = s / (4 * piece.steps);
      int degree = std::stoi(t) + (v.fixed ? 0 : piece.chords[static_cast<size_t>(bar) % piece.chords.size()]);
      // Division rounded down, so that negative degrees work. In a scale of 7, degree -1 gives
      // octave -1 and degree 6; plain division would give octave 0 and a negative index.
      const int octave = (degree >= 0 ? degree / degrees : -((-degree + degrees - 1) / degrees));
      degree -= octave * degrees;
      const int note = piece.root + 12 * (v.octave + octave) + piece.scale[static_cast<size_t>(degree)];
      // Note 69 is 440 Hz and 12 semitones double it, so note 57 is 220 Hz.
      const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
      RenderNote(v, hz, start, static_cast<size_t>(std::llround(held * stepSamples)), rate, out);
    }
  }
  if (piece.echoMs > 0 && piece.echoFeedback > 0) {
    // The echo runs round the loop: two turns bring in what the end throws at the start.
    const size_t delay = std::max<size_t>(1, static_cast<size_t>(piece.echoMs * rate / 1000));
    const std::vector<double> dry = loop;
    std::vector<double> wet(length, 0.0);
    for (int turn = 0; turn < 2; ++turn) {
      for (size_t i = 0; i < length; ++i) {
        // The remainder keeps the unsigned sum from going below zero when the delay is longer than
        // the loop.
        const size_t from = (i + length - delay % length) % length;
        // On the first turn the early samples look back at the loop's end, where wet is still 0;
        // the second turn finds it filled.
        wet[i] = piece.echoFeedback * (dry[from] + wet[from]);
      }
    }
    for (size_t i = 0; i < length; ++i) loop[i] = dry[i] + 0.6 * wet[i];
  }
  double peak = 0;
  for (double v : loop) peak = std::max(peak, std::fabs(v));
  // Only the voices' loudness relative to each other survives this scaling. The peak becomes 0.9 *
  // 32767, about 29490, and a silent loop gets gain 0 instead of a division by zero.
  const double gain = peak > 0 ? 0.9 / peak : 0;
  std::vector<int16_t> samples(length);
  for (size_t i = 0; i < length; ++i) samples[i] = static_cast<int16_t>(std::lround(loop[i] * gain * 32767));
  return samples;
}
