// The movie player behind the movie driver: FFmpeg's demuxers and decoders under the few calls
// the driver makes (open, decode the current frame into a buffer, hand out the changed
// rectangles, step, wait, close, and the sound device).
//
// FFmpeg's libraries are loaded when the first movie opens (av_libraries.h); where they cannot be
// loaded, no movie opens, as if the file were missing.
//
// A movie is read through the library's own sources: a file name, an open file handle, or a
// descriptor of a name, a handle or a block of memory, never past the descriptor's size. Only
// the containers and codecs that movies come in are accepted (Smacker, and the AVI stand-ins the
// asset tool writes); the player goes by content, not by name. Each frame is decoded on the main
// thread into a picture of the player's own (palette indices, or 0x00RRGGBB for movies not in
// palette form, which the 3-3-2 palette below shows on 8-bit buffers) and then written into the
// caller's buffer in the buffer's format, cut to the buffer.
//
// Sound is converted to 22050 Hz 16-bit stereo and written, by the main thread whenever the
// player is asked about time or decodes, into a looping buffer of the sound driver; the mixer
// only reads it.
#pragma once

#include <cstdint>

#include "gamelib/core/buffered_reader.h"
#include "platform/sound.h"

struct SmackPlayer;

struct Smack {
  uint32_t Width;
  uint32_t Height;
  uint32_t Frames;
  uint32_t FrameNum;  // the frame the next SmackDoFrame decodes
  // The rectangle SmackToBufferRect handed out last, in buffer coordinates.
  int32_t LastRectx;
  int32_t LastRecty;
  int32_t LastRectw;
  int32_t LastRecth;
  // The palette of the frame decoded last ({red, green, blue} each); NewPalette is set by
  // SmackDoFrame when it differs from the one before (and for the first frame).
  uint8_t Palette[768];
  uint32_t NewPalette;
  SmackPlayer* player;
};

// SmackOpen flags.
enum : uint32_t {
  SMACK_FILEHANDLE = 0x1000,  // the source is an open file handle
  SMACK_TRACKS = 0xFE000,     // every sound track
};

// Buffer formats of SmackToBuffer.
enum : uint32_t {
  SMACK_BUFFER_INDICES = 0,
  SMACK_BUFFER_555 = 0x80000000u,
  SMACK_BUFFER_565 = 0xC0000000u,
  SMACK_BUFFER_TRUE24 = 0x20000000u,  // blue, green, red bytes
  SMACK_BUFFER_TRUE32 = 0x10000000u,  // 0x00RRGGBB words
};

// Movies are refused beyond this size either way (the game shows 640 by 480).
constexpr uint32_t kSmackMaxSide = 2048;

// The sound device movies play through; null: silent movies. Kept only while it is the sound
// driver's device.
void SmackSoundUseDirectSound(plat::IDirectSound* ds);

// source: a descriptor of type 1 (name), 2 (handle, read from its position at the call) or 3
// (memory; its size must be given). Sound is played when flags ask for a track and a device
// was handed over. Null when the source holds no playable movie.
Smack* SmackOpen(const BReadStreamDesc* source, uint32_t flags, int32_t extraBuf);
// Closes the movie and its sound; a handle handed in stays open.
void SmackClose(Smack* smk);

// Where SmackDoFrame writes: pixel (0, 0) of the movie at (left, top) of a buffer of destWidth
// by destHeight pixels, pitch bytes a row, in the given format. Nothing outside the buffer is
// written.
void SmackToBuffer(Smack* smk, int32_t left, int32_t top, int32_t pitch, int32_t destWidth, int32_t destHeight,
                   void* buf, uint32_t format);
// Decodes frame FrameNum (again, if it is the one decoded last), writes it into the buffer and
// works out the changed rectangles: per band of 16 movie rows, the bounds of the pixels that
// differ from the frame written before; the whole movie for the first frame, after a palette
// change and when the buffer or the place changed. 0 when done, 1 when the frame cannot be
// decoded (nothing written).
uint32_t SmackDoFrame(Smack* smk);
// The next changed rectangle of the last SmackDoFrame, cut to the buffer, into LastRect*: 1, or
// 0 when none is left.
uint32_t SmackToBufferRect(Smack* smk, uint32_t format);
// FrameNum moves on, from the last frame back to the first.
void SmackNextFrame(Smack* smk);
// 1 while frame FrameNum is not yet due: frame k after starting is due k frame durations after
// the start, on the library clock. Refills the sound.
uint32_t SmackWait(Smack* smk);
// Starts (1) or stops (0) the movie's clock and its sound; starting plays the sound from the
// current frame's time.
void SmackSoundOnOff(Smack* smk, uint32_t on);
