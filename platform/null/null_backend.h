// The null backend: no window system. Time runs on the virtual clock; tests inject keys, text
// and mouse input, read the framebuffer, and dump it to PNG. It holds the keyboard focus from
// the start, so the program counts as active.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/input.h"

namespace plat {
extern const Backend kNullBackend;
}

namespace plat::null {

// Key presses. The default text of a key is what a US keyboard types with the current Shift
// state (letters, digits, space and punctuation); Ctrl or Alt held types nothing.
void KeyDown(uint32_t vk);
void KeyUp(uint32_t vk);
void KeyPress(uint32_t vk);  // down and up
void KeyDownWithText(uint32_t vk, std::string_view windows1252);
void TypeText(std::string_view windows1252);  // InputText
void MouseMove(int x, int y);
void Button(MouseButton button, bool down, int x, int y);
void Click(MouseButton button, int x, int y);  // down and up at one place
void Close();
void Focus(bool active);

// What the program showed.
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  uint32_t type = 0;
};
int MessageBoxCount();
MessageBoxRecord LastMessageBox();
void SetMessageBoxAnswer(int answer);  // default IDOK
int PresentCount();
bool CursorVisible();

// Makes surface locks fail (a lost display), for the paths that must survive it.
void FailSurfaceLocks(bool fail);

// The framebuffer written as an RGB PNG; false when it cannot be written.
bool WritePng(const std::string& path);
// FNV-1a over the framebuffer's pixel bytes (row by row, without padding) and, at 8 bits,
// the 256 palette entries.
uint64_t FramebufferHash();

}  // namespace plat::null
