// Treats the input as the bytes of a 'PICT' resource (a picture type word, then the picture file):
// loads it through the translator from a library file, once as a plain load and once for
// streaming, then works the picture as the game does: a FLIC's frames decoded forwards and
// back, a movie picture played, polled and drawn on a clock that moves only when told. Whatever
// the input, nothing is read outside it or written outside the picture's port, and unloading the
// library gives back every port, movie and file handle the loads made.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/picture_files/picture_files.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/resource_library.h"
#include "platform/clock.h"
#include "fuzz_common.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartNullSound();
  SetOffscreenAllocation(8);
  InitGLPict(0);
  InitGLMovie();
  SMK_InitGLMovie();
  URSetMax(0, 0, 64, 48);
}

int OpenDescriptors() {
  std::error_code ignored;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ignored); it != std::filesystem::directory_iterator();
       it.increment(ignored))
    ++n;
  return n;
}

// What the game does with a picture it loaded.
void Work(Offport* port) {
  Check(port->width > 0 && port->height > 0);
  Check((port->info & OFFPORT_INFO_RESOURCE) != 0);
  // Still pictures are plain ports; FLICs and movies are picture records.
  if ((port->info & OFFPORT_INFO_PICTURE) == 0) return;
  auto* pict = reinterpret_cast<KVPict*>(port);
  if (pict->type == PICT_FLIC) {
    int32_t frames = 0;
    GetKVPictFrame(port, &frames);
    GetKVPictRate(port);
    for (int32_t i = 0; i < frames && i < 16; ++i) DrawKVPictFrame(port, i);
    DrawKVPictFrame(port, frames / 2);
    DrawKVPictFrame(port, 0);
  } else if (pict->type == PICT_MOVIE) {
    auto* movie = static_cast<GLMovie*>(pict->fileData);
    Check(movie != nullptr && movie->pOffport == port);
    Check(movie->width == port->width && movie->height == port->height);
    Check(movie->Play(movie, 1) == 1);
    URClear(0);
    for (int i = 0; i < 8 && movie->state == PLAYING; ++i) {
      movie->Poll(movie);
      plat::AdvanceVirtualClock(70);
      if (i == 4) movie->DrawFrame(movie);
    }
    movie->Pause(movie);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 262144) return 0;
  StartOnce();
  // Movie pictures take the game's depth.
  glUsePixDepth = size > 0 && (data[size - 1] & 1) != 0 ? 16 : 8;
  // The input twice, as 'PICT' ids 1 and 2.
  static const std::string path = RunFilePath("fuzz_pict", ".cam");
  WriteFileBytes(path, OneTypeLibrary(PICT_TYPE_CODE, data, size, 2));
  const int descriptors = OpenDescriptors();
  MPHandle h = AddKvLibDesciptor(path.c_str());
  Check(h != nullptr);
  auto* plain = static_cast<Offport*>(GetKvLibDataHandleEx(h, PICT_TYPE_CODE, 1, KVLIB_ID_VALUE, 0));
  auto* streamed = static_cast<Offport*>(GetKvLibDataHandleEx(h, PICT_TYPE_CODE, 2, KVLIB_ID_VALUE, KVLIB_STREAM));
  Check((plain == nullptr) == (streamed == nullptr));
  for (Offport* port : {plain, streamed})
    if (port != nullptr) Work(port);
  RemoveKvLibDesciptor(h);
  Check(OpenDescriptors() == descriptors);
  return 0;
}
