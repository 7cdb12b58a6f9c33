// Program resources: the strings, accelerator tables, bitmaps, icons and dialog templates the
// program carries beside its code. They live in one file, "kestrane.res" in the program's folder,
// which `kasset program` compiles from assets/program/. The file is read whole on first use and
// checked from end to end (every count, offset and size, and each resource's own layout): a file
// that fails any check is refused as a whole and the program runs without resources.
//
// File layout (little-endian):
//   0  char[4] "KRES"     4  u16 version (1)     6  u16 0     8  u32 count
//   12 count directory entries of 16 bytes: u16 type, u16 0, u32 id, u32 offset, u32 size,
//      in ascending (type, id) order without repeats; each resource's bytes lie after the
//      directory and inside the file.
// Resource layouts by type:
//   RT_STRING       the text's bytes (Windows-1252, no terminator), at most kMaxStringBytes.
//   RT_ACCELERATOR  entries of 6 bytes: u8 fVirt, u8 0, u16 key, u16 command; at least one.
//   RT_BITMAP and RT_ICON  a packed 8-bit DIB: the 40-byte BITMAPINFOHEADER, biClrUsed colours
//                   (256 when 0) and the rows, bottom-up for a positive height.
//   RT_DIALOG       see EncodeDialogTemplate / DecodeDialogTemplate below: sizes in pixels.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/accelerators.h"
#include "platform/gdi.h"
#include "platform/windows.h"

namespace plat {

constexpr uint16_t RT_BITMAP = 2;
constexpr uint16_t RT_ICON = 3;
constexpr uint16_t RT_DIALOG = 5;
constexpr uint16_t RT_STRING = 6;
constexpr uint16_t RT_ACCELERATOR = 9;

constexpr char kProgramResourceFileName[] = "kestrane.res";
constexpr uint16_t kProgramResourceVersion = 1;
constexpr size_t kProgramResourceHeaderBytes = 12;
constexpr size_t kProgramResourceEntryBytes = 16;
constexpr uint32_t kMaxProgramResources = 65536;
constexpr size_t kMaxProgramResourceFileBytes = 16u << 20;
constexpr size_t kMaxStringBytes = 4095;
constexpr int kMaxResourceBitmapSide = 1024;
constexpr size_t kMaxDialogControls = 255;
constexpr size_t kMaxDialogTextBytes = 1024;
constexpr size_t kMaxDialogClassBytes = 32;

// Resources are named by number: MAKEINTRESOURCEA(id) carries it in a name pointer's low bits.
inline const char* MAKEINTRESOURCEA(int id) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint16_t>(id)));
}
inline bool IS_INTRESOURCE(const char* name) {
  return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

struct ProgramResource {
  uint16_t type = 0;
  uint32_t id = 0;
  std::span<const uint8_t> bytes;
};

// One control of a dialog template: its window class ("STATIC", "EDIT", "BUTTON", "LISTBOX",
// or any registered class), styles, rectangle in the dialog's client pixels, id and text.
struct DialogItemTemplate {
  std::string className;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  int32_t id = 0;
  std::string text;
};

// A dialog: styles, its rectangle in pixels (x and y relative to the owner's client area, or the
// screen without an owner), caption and controls in tab order.
struct DialogTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::vector<DialogItemTemplate> items;
};

// RT_DIALOG bytes: u32 style, u32 exStyle, i16 x, y, cx, cy, u16 item count, text caption; then
// per item: text class, u32 style, u32 exStyle, i16 x, y, cx, cy, i32 id, text; a text is a u16
// length and that many bytes. Decoding refuses short or trailing bytes, more than
// kMaxDialogControls items, texts over kMaxDialogTextBytes, class names that are empty or over
// kMaxDialogClassBytes, and negative sizes.
std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& dialog);
bool DecodeDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate* out, std::string* why);

// True for a packed 8-bit DIB that the bytes hold exactly (no more, no less), at most
// kMaxResourceBitmapSide on either side.
bool CheckPackedDib(std::span<const uint8_t> bytes, std::string* why);

// Checks a whole resource file and lists its resources (views into `image`); false with the
// reason for the first fault found.
bool ParseProgramResources(std::span<const uint8_t> image, std::vector<ProgramResource>* out,
                           std::string* why);

// Where the resources come from. Until one of these succeeds, the first lookup reads
// kProgramResourceFileName from the program's folder; only when there is none there and the
// executable itself lies inside the build tree (the tests, tools and benchmarks) does it read
// the file the build wrote into its game folder. Each replaces what was loaded before, and a
// refused file leaves the program without resources (lookups then fail; nothing falls back).
bool LoadProgramResourceFile(const std::string& path, std::string* why = nullptr);
bool UseProgramResourceImage(std::vector<uint8_t> image, std::string* why = nullptr);
// Forgets what was loaded; the next lookup loads the default file again.
void ResetProgramResources();
// The resource, or an empty view when there is none.
std::span<const uint8_t> FindProgramResource(uint16_t type, uint32_t id);
// The path the resources were last loaded from (empty for an image or none).
std::string ProgramResourcePath();

// Copies string `id` into buffer (at most size - 1 bytes and a terminator); returns the bytes
// copied, 0 when there is no such string or no room.
int LoadStringA(HINSTANCE instance, uint32_t id, char* buffer, int size);
// The accelerator table; the program shares one table per id, which DestroyAcceleratorTable
// leaves alone. Null for a missing table.
HACCEL LoadAcceleratorsA(HINSTANCE instance, const char* name);
// A new 8-bit DIB section with the resource's pixels and colours; the caller deletes it.
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);
// A handle for the icon resource (shared, never freed), 0 for a missing one.
HICON LoadIconA(HINSTANCE instance, const char* name);
// The pixels of a loaded icon as a packed DIB, empty for an unknown handle.
std::span<const uint8_t> IconImage(HICON icon);
// The dialog template of that name; false when missing.
bool FindDialogTemplate(const char* name, DialogTemplate* out);

}  // namespace plat
