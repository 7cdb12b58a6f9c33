// The mouse ring: the newest 20 button events, filled by the message filter and taken by the
// polling code, and the system cursor's position and visibility.
#pragma once
#include <cstdint>

constexpr int kMouseBufferSize = 20;

struct glMouseBuffer {
  uint32_t msg;       // 513-518: left/right down, up, double click
  int32_t keyFlags;   // the message's key and button flags
  uint64_t id;        // sequence number; wide enough never to wrap in play
  int16_t x;
  int16_t y;
};

extern glMouseBuffer evMouseBuffer[kMouseBufferSize];
extern int32_t evMouseBufferIndex;  // slot of the newest entry
extern int32_t evMouseAvail;        // valid entries, newest first
extern uint64_t evMouseID;          // last sequence number handed out

void StoreMouseEvent(uint32_t message, int32_t keyFlags, int32_t x, int32_t y);
// The newest buffered event of message `button` (its number, 513-518): fills x, y and keyFlags
// (when given); with `remove` takes it and every older event. 1 when found.
int32_t GetBufferedMousePress(uint32_t button, int32_t* x, int32_t* y, int32_t* keyFlags,
                              int32_t remove);

void InitGLMouse();
void ShutdownGLMouse();
// Bit 0x1 asks for the left button, 0x2 (failing that) for the right; 1 or 2 for the one found,
// else 0 with the current position.
int32_t MSPress(int32_t button, int32_t* x, int32_t* y, int32_t* keyFlags);
int32_t MSRelease(int32_t button, int32_t* x, int32_t* y, int32_t* keyFlags);
int32_t MSDblPress(int32_t button, int32_t* x, int32_t* y, int32_t* keyFlags);
int32_t MSPeekPress(int32_t button, int32_t* x, int32_t* y, int32_t* keyFlags);
int32_t MSPeekRelease(int32_t button, int32_t* x, int32_t* y, int32_t* keyFlags);
int32_t MSPeekDblPress(int32_t button, int32_t* x, int32_t* y, int32_t* keyFlags);
void MSFlush();
// The cursor in the game's screen coordinates (less the screen port's window origin).
void MSPos(int32_t* x, int32_t* y);
void GetWinCursorPos(int32_t* x, int32_t* y);
int32_t MSDown();  // bit 0x1 left held, 0x2 right held
int32_t MSRdy();
void MSShow();
void MSHide();
void MSMove(int32_t deltax, int32_t deltay);
void MSPlace(int32_t x, int32_t y);
void MSShield(int32_t ar, int32_t ac, int32_t br, int32_t bc);
void MSUnShield();
