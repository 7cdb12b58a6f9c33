// Program resources and dialog templates from hostile bytes. The first byte chooses what the
// rest is: even, a whole resource file; odd, one dialog template. A file the reader accepts
// answers every call within its bytes; a template it accepts encodes back to the same bytes and
// makes a dialog (on the null display) that paints, takes keys and goes away.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_common.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/program_resources.h"

namespace {

plat::INT_PTR Quiet(plat::HWND, uint32_t message, plat::WPARAM, plat::LPARAM) {
  return message == plat::WM_INITDIALOG;
}

void ExerciseFile(const std::vector<uint8_t>& image) {
  std::vector<plat::ProgramResource> list;
  const bool parsed = plat::ParseProgramResources(image, &list, nullptr);
  Check(plat::UseProgramResourceImage(image) == parsed);
  if (!parsed) {
    char s[8] = "x";
    Check(plat::LoadStringA(0, 1, s, sizeof s) == 0 && s[0] == 0);
    return;
  }
  for (const plat::ProgramResource& r : list) {
    Check(r.bytes.empty() || (r.bytes.data() >= image.data() &&
                              r.bytes.data() + r.bytes.size() <= image.data() + image.size()));
    const char* name = plat::MAKEINTRESOURCEA(static_cast<int>(r.id));
    // Only ids 1 to 65535 can be named by number (0 makes no name at all).
    const bool named = r.id >= 1 && r.id <= 0xFFFF;
    switch (r.type) {
      case plat::RT_STRING: {
        for (int size : {1, 2, 17, 5000}) {
          std::vector<char> buffer(static_cast<size_t>(size), '?');
          const int n = plat::LoadStringA(0, r.id, buffer.data(), size);
          Check(n >= 0 && n < size && buffer[static_cast<size_t>(n)] == 0);
          Check(static_cast<size_t>(n) == std::min(r.bytes.size(), static_cast<size_t>(size - 1)));
        }
        break;
      }
      case plat::RT_ACCELERATOR:
        if (named) Check(plat::LoadAcceleratorsA(0, name) != nullptr);
        break;
      case plat::RT_BITMAP:
        if (named) {
          plat::HBITMAP b = plat::LoadBitmapA(0, name);
          Check(b != nullptr);
          plat::DeleteObject(b);
        }
        break;
      case plat::RT_ICON:
        if (named) Check(plat::IconImage(plat::LoadIconA(0, name)).size() == r.bytes.size());
        break;
      case plat::RT_DIALOG: {
        plat::DialogTemplate d;
        if (named) Check(plat::FindDialogTemplate(name, &d));
        break;
      }
      default: Check(false);
    }
  }
}

void ExerciseTemplate(const uint8_t* data, size_t size) {
  plat::DialogTemplate d;
  if (!plat::DecodeDialogTemplate({data, size}, &d, nullptr)) return;
  const std::vector<uint8_t> again = plat::EncodeDialogTemplate(d);
  Check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  static const bool open = [] {
    plat::DisplayConfig config;
    config.depth = 8;
    config.virtualClock = true;
    return plat::OpenBackend("null", config);
  }();
  if (!open) return;
  const plat::HWND dlg = plat::CreateDialogIndirectParamA(0, d, 0, Quiet, 0);
  if (!dlg) return;
  static constexpr uint32_t kKeys[] = {plat::VK_TAB, plat::VK_SPACE, plat::VK_DOWN, 'A', plat::VK_BACK, plat::VK_RETURN};
  for (uint32_t vk : kKeys) {
    plat::MSG key{plat::GetFocus() ? plat::GetFocus() : dlg, plat::WM_KEYDOWN, vk, 0, 0, {0, 0}};
    plat::IsDialogMessageA(dlg, &key);
  }
  plat::MSG msg;
  for (int i = 0; i < 200 && plat::PeekMessage(&msg, plat::PM_REMOVE); ++i) {
    if (!plat::IsDialogMessageA(dlg, &msg)) plat::DispatchMessage(&msg);
  }
  plat::DestroyWindow(dlg);
  Check(!plat::IsDialogWindow(dlg));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  if (data[0] % 2 == 0) {
    ExerciseFile(std::vector<uint8_t>(data + 1, data + size));
    plat::ResetProgramResources();
  } else {
    ExerciseTemplate(data + 1, size - 1);
  }
  return 0;
}
