// A small step sequencer for the game's music: each piece is a recipe of a tempo, a scale and a
// few voices playing patterns, rendered as one seamless loop (a note or an echo running past the
// end sounds on from the start).
//
// A piece is text ('#' starts a comment line):
//   tempo BPM                beats a minute (40..240)
//   bars N                   the loop's length in bars of four beats (1..64)
//   steps N                  pattern steps a beat (1..8, default 4)
//   scale ROOT S1 S2 ...     the root as a note number (60 is middle C) and the scale's steps in
//                            semitones above it (0 first; up to 12 of them)
//   chords D1 D2 ...         a scale-degree shift per bar, repeating (default 0)
//   echo MS FEEDBACK         a repeating echo MS later at FEEDBACK (0..0.9) of the loudness
//   voice WAVE AMP OCTAVE [attack=MS] [decay=MS] [sustain=S] [release=MS] [lp=HZ] [vib=HZ/DEPTH]
//                            [fixed]
//                            a voice: WAVE sine, tri, square, saw, pulse or organ; OCTAVE moves
//                            it by octaves; sustain the level (0..1) it decays to; fixed: it
//                            ignores the chords
//   drum KIND AMP            a drum voice: kick, snare, hat or tom
//   notes TOKEN...           the pattern of the latest voice or drum, repeating over the loop;
//                            several lines join. A voice's tokens: a scale degree (may be negative
//                            or past the scale: other octaves), "." a rest, "-" holds the note
//                            before; a drum's: "x" a hit, "o" a soft one, "." none.
// The same piece gives the same samples on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MusicVoice {
  bool drum = false;
  std::string wave;  // a voice's wave or a drum's kind
  double amp = 0.3;
  int octave = 0;
  double attack = 5;
  double decay = 200;
  double sustain = 0.5;
  double release = 80;
  double lowPass = 0;
  double vibHz = 0;
  double vibDepth = 0;
  bool fixed = false;
  std::vector<std::string> notes;
};

struct MusicPiece {
  double tempo = 100;
  int bars = 4;
  int steps = 4;
  int root = 57;
  std::vector<int> scale{0, 2, 3, 5, 7, 8, 10};
  std::vector<int> chords{0};
  double echoMs = 0;
  double echoFeedback = 0;
  std::vector<MusicVoice> voices;
};

bool ParseMusicPiece(const std::string& text, MusicPiece* piece, std::string* why);
bool ReadMusicPiece(const std::string& path, MusicPiece* piece, std::string* why);
// The loop's length in samples at `rate`.
size_t MusicLoopSamples(const MusicPiece& piece, uint32_t rate);
// One pass of the loop, 16-bit mono at `rate`, its peak at nine tenths of full scale; its last
// sample runs on into its first.
std::vector<int16_t> RenderMusicPiece(const MusicPiece& piece, uint32_t rate);
