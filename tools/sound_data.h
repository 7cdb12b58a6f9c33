// The game's sound effects, drawn from a recipe of layered synthesiser voices, and the library
// commands that write the sound, music and cinematics libraries.
//
// An effects recipe is text ('#' starts a comment line). Each sound begins with
//   sound ID NAME MS [loop] [level=L] [like=ID] [pitch=P]
// ID a number below 16777216, NAME at most 15 characters, MS its length in milliseconds (a
// loop's period). "loop" makes it seamless end to start. level is the peak it is scaled to
// (0.05..1, default 0.8). like=ID takes the layers of an earlier sound, with pitch=P multiplying
// its pitches and filters (and the sound's own layers, if any, are added on top).
// The layers follow, one a line, all sounding together:
//   WAVE AMP HZ0 HZ1 [at=MS] [len=MS] [attack=MS] [decay=MS] [every=MS] [lp=HZ] [hp=HZ]
//                    [am=HZ/DEPTH] [vib=HZ/DEPTH] [formant=F1/F2] [curve=lin|exp] [seed=N]
// WAVE is sine, tri, square, saw or noise (HZ0, HZ1 then ignored) or crackle (sparse random
// pops, HZ0 of them a second). The pitch glides from HZ0 to HZ1 over the layer (exponentially
// unless curve=lin). at: where it starts (0); len: how long (0 = to the end); attack: ramp up
// (2 ms); decay: an exponential fall with that time constant (0 = held); each sounding ends on a
// 5 ms ramp, but for a loop's layer that runs on round the loop; every: the layer starts again every MS; lp, hp: two-pole low and high pass; am:
// the loudness swaying HZ times a second by DEPTH (0..1); vib: the pitch swaying by DEPTH
// (a fraction of the pitch); formant: the sound through two resonances at F1 and F2 Hz, as a
// voice's throat shapes a vowel (a like=ID sound moves them by the square root of its pitch);
// seed: the noise's seed (each layer has its own by default).
//
// All sounds are 22050 Hz 16-bit mono. The same recipe gives the same samples on every run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/movie_writer.h"
#include "tools/resource_library_writer.h"
#include "tools/still_writer.h"

inline constexpr uint32_t kSoundDataRate = 22050;

struct EffectLayer {
  enum Wave { kSine, kTri, kSquare, kSaw, kNoise, kCrackle };
  Wave wave = kSine;
  double amp = 0.5;
  double hz0 = 440;
  double hz1 = 440;
  double at = 0;
  double len = 0;
  double attack = 2;
  double decay = 0;
  double every = 0;
  double lowPass = 0;
  double highPass = 0;
  double amHz = 0;
  double amDepth = 0;
  double vibHz = 0;
  double vibDepth = 0;
  double formant1 = 0;  // 0: none
  double formant2 = 0;
  bool linear = false;
  uint32_t seed = 0;
};

struct EffectRecipe {
  uint32_t id = 0;
  std::string name;
  double ms = 100;
  bool loop = false;
  double level = 0.8;
  std::vector<EffectLayer> layers;
};

bool ParseEffectRecipes(const std::string& text, std::vector<EffectRecipe>* sounds, std::string* why);
// The sound's samples; a loop's last sample runs on into its first.
std::vector<int16_t> SynthesizeEffect(const EffectRecipe& recipe);

// Samples as the bytes of a RIFF WAVE file, 16-bit mono at kSoundDataRate.
std::vector<uint8_t> SoundDataWave(const std::vector<int16_t>& samples);

// The commands (asset_command.h):
//   sounds OUT RECIPE            the sound effects library, one 'WAVE' per sound, id its number
//   music OUT PIECE...           the music library, one 'WAVE' per piece (music_sequencer.h),
//                                id and name the piece file's four-character name ("S015.txt")
//   cinema OUT STILLS VIDEO...   the cinematics library: the still cards of STILLS (still_writer.h)
//                                then a 'PICT' movie per video recipe (below), id and name the
//                                recipe file's four-character name
int RunSoundsCommand(const std::vector<std::string>& args, std::string* message);
int RunMusicCommand(const std::vector<std::string>& args, std::string* message);
int RunCinemaCommand(const std::vector<std::string>& args, std::string* message);

// A video recipe is text ('#' starts a comment line), paths relative to the recipe:
//   size W H                 the picture (1..640 by 1..480)
//   rate FPS                 frames a second (1..30)
//   frames N                 its length (1..480)
//   pictures FILE            a still-picture recipe (still_writer.h) of the scenes and sprites
//   music FILE [GAIN]        a piece (music_sequencer.h) played from its start under the video,
//                            faded out over its last half second
//   scene CODE F0 F1         picture CODE fills frames F0..F1 - 1; its palette is the video's
//   sprite CODE F0 F1 X0 Y0 X1 Y1   picture CODE over frames F0..F1 - 1, gliding from (X0, Y0)
//                            to (X1, Y1); its index 0 lets the scene show through
//   fade in|out F0 F1        the colours rise from black (or sink to it) over frames F0..F1 - 1
// Statements draw in order; frames outside every scene are index 0.
struct VideoStep {
  enum Kind { kScene, kSprite, kFadeIn, kFadeOut };
  Kind kind = kScene;
  int32_t picture = -1;  // index into pictures
  int32_t f0 = 0, f1 = 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct VideoRecipe {
  int32_t width = 640;
  int32_t height = 480;
  int32_t rate = 12;
  int32_t frames = 48;
  std::string musicPath;  // empty: a silent video
  double musicGain = 1.0;
  std::vector<StillPicture> pictures;
  std::vector<VideoStep> steps;
};

// Picture recipes already drawn, by their text; videos that share one draw it once.
using PictureDrawings = std::map<std::string, std::vector<StillPicture>>;
bool ReadVideoRecipe(const std::string& path, VideoRecipe* recipe, std::string* why, PictureDrawings* drawings = nullptr);
// Frame `index` as the recipe draws it.
MovieFrame RenderVideoFrame(const VideoRecipe& recipe, int32_t index);
// The movie file of the recipe (movie_writer.h), its sound 16-bit mono at kSoundDataRate.
bool BuildVideo(const VideoRecipe& recipe, std::vector<uint8_t>* out, std::string* why);
