// Raw input from a backend, turned into window messages: key state, system keys, the focus
// window, mouse hit-testing, capture and double clicks all happen here, so the real and the null
// backends behave alike. Main thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/messages.h"

namespace plat {

enum class MouseButton { Left, Right, Middle };

// A key went down or up. `text` holds the Windows-1252 characters the key typed (from the
// backend's text input), which TranslateMessage posts as WM_CHAR; may be empty.
void InputKey(uint32_t vk, bool down, std::string_view text = {});
// Characters typed without a key of their own (an input method): posted as WM_CHAR to the focus
// window directly.
void InputText(std::string_view text);
// The pointer moved to (x, y) in screen pixels.
void InputMouseMove(int x, int y);
void InputMouseButton(MouseButton button, bool down, int x, int y);
// The user asked to close the program (WM_CLOSE to the main window).
void InputClose();
// The program gained or lost the keyboard focus (WM_ACTIVATEAPP to every top-level window).
void InputFocus(bool active);
bool AppHasFocus();

// Characters that UTF-8 text stands for in Windows-1252; those it lacks are dropped.
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace plat
