// SDL2, loaded when its display or its sound device first opens rather than when the program
// starts: a program that shows nothing on screen (the tests, the tools, the headless games) never
// maps it and the forty-odd libraries it loads in turn (X11, Wayland, the sound servers). Every
// SDL function the backend and the sound device call is reached through one table.
#pragma once

#include <SDL.h>

#include <string>

namespace plat {

// Every function of the table.
#define KESTRANE_SDL2_FUNCTIONS(X) \
  X(SDL_GetError)                  \
  X(SDL_Init)                      \
  X(SDL_InitSubSystem)             \
  X(SDL_QuitSubSystem)             \
  X(SDL_SetHint)                   \
  X(SDL_GetDesktopDisplayMode)     \
  X(SDL_CreateWindow)              \
  X(SDL_DestroyWindow)             \
  X(SDL_GetWindowFlags)            \
  X(SDL_CreateRenderer)            \
  X(SDL_DestroyRenderer)           \
  X(SDL_RenderSetLogicalSize)      \
  X(SDL_RenderSetIntegerScale)     \
  X(SDL_RenderGetViewport)         \
  X(SDL_RenderGetScale)            \
  X(SDL_SetRenderDrawColor)        \
  X(SDL_RenderClear)               \
  X(SDL_RenderCopy)                \
  X(SDL_RenderPresent)             \
  X(SDL_CreateTexture)             \
  X(SDL_DestroyTexture)            \
  X(SDL_LockTexture)               \
  X(SDL_UnlockTexture)             \
  X(SDL_RegisterEvents)            \
  X(SDL_PollEvent)                 \
  X(SDL_PushEvent)                 \
  X(SDL_WaitEventTimeout)          \
  X(SDL_StartTextInput)            \
  X(SDL_StopTextInput)             \
  X(SDL_ShowCursor)                \
  X(SDL_WarpMouseInWindow)         \
  X(SDL_ShowMessageBox)            \
  X(SDL_OpenAudioDevice)           \
  X(SDL_PauseAudioDevice)          \
  X(SDL_CloseAudioDevice)

// The functions, each of SDL's own type and name: sdl2->SDL_Init(...).
struct Sdl2Functions {
#define KESTRANE_SDL2_MEMBER(name) decltype(&::name) name = nullptr;
  KESTRANE_SDL2_FUNCTIONS(KESTRANE_SDL2_MEMBER)
#undef KESTRANE_SDL2_MEMBER
};

// SDL2's file name (one for every release of SDL2).
inline constexpr char kSdl2LibraryName[] = "libSDL2-2.0.so.0";

// Loads the named library and fills every function of *table; false with the reason in *why when
// it cannot be loaded or lacks a function (the table is then empty).
bool LoadSdl2Functions(const char* name, Sdl2Functions* table, std::string* why);

// The table of kSdl2LibraryName, loaded on the first call; null when SDL2 cannot be loaded, with
// the reason in *why when given. The answer is kept for the rest of the process.
const Sdl2Functions* Sdl2Library(std::string* why = nullptr);

}  // namespace plat
