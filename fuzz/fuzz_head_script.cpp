// Treats the input as a head film's script. Whatever it holds, the reader answers 0, -3 or -4;
// a script it takes has 1 to 10,000 frames, each one there, of a known type, and every picture
// id one that may become a file name. Preparing it then reads nothing outside the film.
#include <cstdint>
#include <cstring>

#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_film.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  HeadFilm film;
  const int result = film.LoadScriptText(reinterpret_cast<const char*>(data), size);
  Check(result == 0 || result == -3 || result == -4);
  if (result != 0) {
    Check(film.GetNumFrames() == 0);
    return 0;
  }
  const int n = film.GetNumFrames();
  Check(n >= 1 && n <= kFilmMaxFrames);
  Check(film.GetText() != nullptr);
  Check(film.IsSilent() == (film.GetWaveFilename() == nullptr));
  bool anyPicture = false;
  for (int i = 0; i < n; ++i) {
    const HeadFrame* f = film.GetFrame(i);
    Check(f != nullptr);
    Check(std::strlen(f->GetID()) <= kFilmMaxIdLength);
    if (f->GetType() == EMPTY_FRAME) {
      Check(f->GetID()[0] == '\0');
    } else {
      Check(f->GetType() == TRANSITION_FRAME || f->GetType() == KEY_FRAME);
      Check(IsHeadPathId(f->GetID(), static_cast<int>(kFilmMaxIdLength)));
      anyPicture = true;
    }
  }
  // Without a picture cache a frame with a picture cannot be prepared; a film of empty frames
  // needs no picture, only its voice.
  const int prepared = film.Prepare();
  if (anyPicture) Check(prepared == -1);
  Check(film.GetFrame(n) == nullptr && film.GetFrame(-1) == nullptr);
  return 0;
}
