// SDL2's audio device pulls the mix from its own thread.

#include <cstdio>
#include <string>

#include "platform/sdl2/sdl2_library.h"
#include "platform/sound_output.h"

namespace plat {
namespace {

// SDL's functions, from the first Open on.
const Sdl2Functions* sdlApi = nullptr;
SDL_AudioDeviceID device = 0;

void Callback(void*, Uint8* stream, int len) {
  detail::PullSoundMix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len / 4));
}

bool Open(uint32_t rate) {
  std::string why;
  sdlApi = Sdl2Library(&why);
  if (sdlApi == nullptr) {
    std::fprintf(stderr, "SDL2 cannot be loaded: %s\n", why.c_str());
    return false;
  }
  if (sdlApi->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "SDL could not start its audio: %s\n", sdlApi->SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = Callback;
  // No changes allowed: SDL converts to whatever the hardware takes.
  device = sdlApi->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    std::fprintf(stderr, "SDL could not open an audio device: %s\n", sdlApi->SDL_GetError());
    sdlApi->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sdlApi->SDL_PauseAudioDevice(device, 0);
  return true;
}

void Close() {
  if (sdlApi == nullptr) return;
  if (device != 0) sdlApi->SDL_CloseAudioDevice(device);
  device = 0;
  sdlApi->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

namespace detail {
const SoundDevice kSdl2SoundDevice = {"sdl2", Open, Close, nullptr};
}

}  // namespace plat
