// Walking a list of sprite frames for callers that see the frame record only as a name.
#include "presentation/dialog_drawing.h"
#include "presentation/presentation_services.h"

int GetObjcelFrame(const objcel* cels, int index, int* w, int* h, int32_t* offset) {
  if (cels == nullptr || index < 0) return 0;
  for (int i = 0; i < index; ++i) {
    if (cels[i].w == 0) return 0;
  }
  const objcel& c = cels[index];
  if (c.w == 0) return 0;
  if (w != nullptr) *w = c.w;
  if (h != nullptr) *h = c.h;
  if (offset != nullptr) *offset = c.offset;
  return 1;
}
