// Talking-head films: a 200 × 200 head speaking a subtitle line at 15 frames a second, with a
// voice from a wave file or silent.
//
// A film reads its script (.SCT), loads every frame picture and the voice in Prepare, and then
// plays: a silent film is paced by a 66 ms multimedia timer, a voiced one by the wave-out
// device, which plays the voice as one block per frame so that frame k follows the end of block
// k - 1. Those callbacks run on other threads and only count (ticks, finished blocks) and post a
// message; every picture is drawn, and every header freed, on the main thread by
// ServiceHeadFilm, which the message pump and the main window's tick call. So a screen sees a
// film end (IsPlaying false) after a pump pass.
//
// At most one film exists at a time: Init on a second one answers -1 until the first is deleted.
//
// Script layout (text): line 1 the voice file, or "S" for a silent film; line 2 the race letter;
// line 3 the subtitle; line 4 the image folder; then white-space separated tokens: the frame
// count (1 to 10,000), "BEGIN", per frame its index (0 to count - 1, any order, a repeated index
// replaces the earlier frame), its type (first letter E empty, T transition, K key), three
// tokens that are skipped and, for T and K frames, the image id (its first 9 characters,
// letters and digits); then "END". Indices the script leaves out are empty frames. Lines are
// read up to 255 bytes and end at LF; the CR and LF characters at a line's end are dropped, and
// a last line without either keeps all its characters.
//
// Results: 0 done; -1 the player is in use, the film is not ready or already running, or the
// timer or sound device failed; -2 a file cannot be opened; -3 a file is malformed; -4 out of
// memory.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/messages.h"
#include "platform/mmio.h"
#include "platform/sound.h"
#include "platform/wave_out.h"

struct Offport;
class HeadCache;
class HeadOffportCache;

enum _FRAMETYPE : int32_t {
  EMPTY_FRAME = 0,
  TRANSITION_FRAME = 1,  // drawn as a key frame; the name only tells the two apart
  KEY_FRAME = 2,
};

// Frames a second, and the period of one frame in milliseconds (66; a voiced film's blocks
// alternate 66 and 67 ms, starting with 66 at frame 0).
constexpr double FILM_FPS = 15.0;
constexpr uint32_t kFilmFramePeriodMs = 66;
// Script limits.
constexpr int32_t kFilmMaxFrames = 10000;
constexpr size_t kFilmMaxIdLength = 9;

// Nonzero while a film object holds the player (from Init to its destructor).
extern int32_t bHeadInUse;

// One frame of a film: its type, image id and picture. The picture belongs to the film's port
// cache, not to the frame.
class HeadFrame {
 public:
  HeadFrame() = default;
  HeadFrame(const HeadFrame&) = delete;
  HeadFrame& operator=(const HeadFrame&) = delete;

  _FRAMETYPE GetType() const { return ftType; }
  const char* GetID() const { return szID; }
  void SetType(_FRAMETYPE type) { ftType = type; }
  // Keeps the first 9 characters.
  void SetID(const char* id);
  Offport* GetPort() const { return pOurPort; }

  // Fetches the picture from `cache` unless the frame is empty or has it already: 0, or -1
  // when the cache has no picture for the id.
  int LoadBitmapA(HeadCache* cache);
  // Copies the whole picture to (x, y) in `dest`, cut to the draw clip; an empty frame, or one
  // without a picture, draws nothing. The frame's palette is shared with `dest`. Onto an 8-bit
  // port each pixel becomes the nearest entry of `dest`'s palette (its inverse colour map).
  void Draw(Offport* dest, int x, int y);

 private:
  _FRAMETYPE ftType = EMPTY_FRAME;
  char szID[kFilmMaxIdLength + 1] = {};
  Offport* pOurPort = nullptr;
};

class HeadFilm {
 public:
  HeadFilm();
  ~HeadFilm();
  HeadFilm(const HeadFilm&) = delete;
  HeadFilm& operator=(const HeadFilm&) = delete;

  // Takes the player (-1, and nothing changes, while another film holds it; a film that fails
  // here still holds it until deleted), records the target, makes the caches (a private
  // picture cache when `cache` is null) and loads the script.
  int Init(HeadCache* cache, const char* scriptName, Offport* dest, int x, int y);
  // The folder the picture cache reads from.
  void SetImagePath(const char* folder);
  // 0, or -4 when out of memory.
  int SetWaveFilename(const char* name);
  // Loads every frame picture and, unless silent, the voice, which suspends the game's sound
  // and queues the voice on a paused wave-out device.
  int Prepare();
  // Draws frame 0 and starts the timer or the device. -1 without frames or while playing.
  int Play();
  // As Play; `hwnd` is sent WM_USER when a voiced film has played out.
  int Play(plat::HWND hwnd);
  // Ends a playing film at once; nothing more is drawn. Does nothing unless playing.
  void Stop();
  // After the film has played out: releases the device and resumes the game's sound. Once.
  void Finish();
  // Draws the last frame into `port` (null: the film's target). -1 without frames or while
  // playing.
  int DrawLastFrame(Offport* port);
  int DrawLastFrame();

  const char* GetText() const { return szText; }
  char GetRace() const { return cRace; }
  int GetNumFrames() const { return nFrames; }
  bool IsPrepared() const { return bPrepared; }
  bool IsPlaying() const { return bPlaying; }
  bool IsSilent() const { return bSilent; }
  bool IsFinished() const { return bFinished; }
  const char* GetWaveFilename() const { return szWaveFileName; }
  const HeadFrame* GetFrame(int index) const;
  // The next frame the film will draw.
  int GetCurrentFrame() const { return curFrame; }
  // The voice's block headers while queued (nFrames + 1 of them, the last used only for a
  // remainder), else null; and the index of the last block queued.
  const plat::WAVEHDR* GetWaveChunks() const { return pWaveChunks; }
  int GetLastChunk() const { return iLastChunk; }

  // Reads a script from memory as LoadScript reads a file (for tests and fuzzing; Init reads
  // the file through this).
  int LoadScriptText(const char* text, size_t size);
  // Reads the voice from an open multimedia file (mmio.h), as LoadWaveFile reads the file:
  // format and sample data only, no device. 0, -3 malformed, -4 out of memory.
  int ReadWave(plat::HMMIO file);

  // Main thread: draws the newest frame that has come due (keeping the picture when all the
  // frames that came due are empty), and ends the film when it has played out.
  void Service();

  // The film that holds the player, or null.
  static HeadFilm* Current();

 private:
  int LoadScript(const char* name);
  int LoadWaveFile();
  int QueueVoice();
  void ReleaseChunks();
  void CloseDevice();
  void EndPlaying();
  static void timerProc(uint32_t timerId, uint32_t msg, uintptr_t user, uintptr_t dw1,
                        uintptr_t dw2);
  static void waveOutProc(plat::HWAVEOUT wo, uint32_t msg, uintptr_t instance, uintptr_t p1,
                          uintptr_t p2);
  // Callback side: counts and asks the main thread to look.
  void Nudge();

  char* szWaveFileName = nullptr;
  char* szText = nullptr;
  char cRace = 'G';
  int nFrames = 0;
  HeadFrame** aFrames = nullptr;
  plat::WAVEFORMATEX* pWaveHdr = nullptr;
  unsigned char* pWaveData = nullptr;
  uint32_t nWaveDataSize = 0;
  plat::HWAVEOUT hWO = nullptr;
  Offport* pDestPort = nullptr;
  int xpos = 0;
  int ypos = 0;
  int curFrame = 0;
  bool bPrepared = false;
  int iLastChunk = -1;
  plat::HWND hCallbackWnd = 0;
  plat::WAVEHDR* pWaveChunks = nullptr;
  bool bPlaying = false;
  bool bSilent = false;
  bool bFinished = false;
  bool bSoundSuspended = false;  // this film suspended the game's sound and owes the resume
  uint32_t curTimer = 0;
  HeadCache* pHeadCache = nullptr;
  HeadOffportCache* pOffportCache = nullptr;
  bool bCreatedHeadCache = false;
  bool bHoldsPlayer = false;

  // Written by the callbacks, read by the main thread.
  std::atomic<uint32_t> ticksDone{0};   // timer periods elapsed since Play
  std::atomic<int32_t> chunksDone{0};   // voice blocks finished since Play
};

// Main thread: serves the film that holds the player, if it plays (the pump and the main
// window's tick call this; so does the message the callbacks post).
void ServiceHeadFilm();
// The message the film's callbacks post to the film's own message target.
constexpr uint32_t WM_HEADFILM_NUDGE = plat::WM_APP + 0x2A0;
