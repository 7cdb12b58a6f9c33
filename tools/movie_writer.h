// Stand-in movies. Nothing on this system writes Smacker files, so the data set's movies are
// ZMBV video (palette indices, lossless) with 16-bit PCM sound in AVI, written through FFmpeg
// with every stamp of the writing program left out, so that the same recipe gives the same
// bytes. The game's movie player reads them by content, whatever their names say.
//
// A recipe is text, one statement a line ('#' starts a comment line):
//   size W H                 the picture, 1 to 2048 pixels each way (default 64 48)
//   rate FPS                 frames a second, 1 to 120 (default 15)
//   frames N                 1 to 100000 (default 5)
//   background I             the index every frame starts from (default 0)
//   colour I R G B           palette entry I (the others are the grey ramp I, I, I)
//   rect I X Y W H           a shape of index I that stays where it is
//   square I X Y W H DX DY   a shape that moves DX, DY pixels a frame
//   tone HZ RATE CHANNELS    a sine tone of 16 bits for the whole movie (default none)
//   still FILE CODE X Y DX DY PERIOD
//                            still CODE of a still-picture recipe (still_writer.h; FILE beside
//                            the movie recipe) drawn at X, Y and swaying to X + DX, Y + DY and
//                            back every PERIOD frames (0: it stands); its palette becomes the
//                            movie's, entries given after it by colour excepted
// Shapes are drawn in the order given, cut to the picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/still_writer.h"

struct MovieShape {
  uint8_t index = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  // A still picture (its index in the recipe's stills) that sways by dx, dy over period frames;
  // -1 for a shape of one index.
  int32_t still = -1;
  int32_t period = 0;
};

using MoviePalette = std::array<uint32_t, 256>;  // 0x00RRGGBB

struct MovieRecipe {
  int32_t width = 64;
  int32_t height = 48;
  int32_t rate = 15;
  int32_t frames = 5;
  uint8_t background = 0;
  MoviePalette palette = GreyRamp();
  std::vector<MovieShape> shapes;
  std::vector<StillPicture> stills;
  uint32_t toneHz = 0;  // 0: no sound
  uint32_t toneRate = 22050;
  uint32_t toneChannels = 1;

  static MoviePalette GreyRamp();
};

// One picture of a movie: width x height palette indices and the palette they show through.
struct MovieFrame {
  std::vector<uint8_t> pixels;
  MoviePalette palette{};
};

// Frame `index` as the recipe draws it.
MovieFrame RenderMovieFrame(const MovieRecipe& recipe, int32_t index);
// The recipe's sound, interleaved 16-bit samples, frames / rate seconds long; empty without one.
std::vector<int16_t> MovieToneSamples(const MovieRecipe& recipe);

// The movie file of the frames (each width x height) and the sound (interleaved 16-bit samples,
// none for a silent movie). The picture is stored as palette indices, or with videoBits 16 as
// 5-6-5 colours of the frames' palettes. False with the reason.
bool WriteMovie(int32_t width, int32_t height, int32_t rate, const std::vector<MovieFrame>& frames,
                const std::vector<int16_t>& samples, uint32_t sampleRate, uint32_t channels,
                std::vector<uint8_t>* out, std::string* why, int32_t videoBits = 8);
bool BuildMovie(const MovieRecipe& recipe, std::vector<uint8_t>* out, std::string* why);
bool ReadMovieRecipe(const std::string& path, MovieRecipe* recipe, std::string* why);

// movie OUT RECIPE [--pict]: the movie file (named as the game names movies, e.g. "INTRO.SMK"),
// or with --pict a 'PICT' resource of picture type 6 holding it.
int RunMovieCommand(const std::vector<std::string>& args, std::string* message);
