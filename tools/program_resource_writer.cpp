/*
 * Compiles line-based text descriptions of strings, accelerator tables, dialogs and generated
 * pictures into one binary resource file. RunProgramCommand has CompileProgramSource turn each
 * source into entries and passes the joined list to BuildProgramResourceFile, which sorts it, lays
 * out directory and data, and parses the result back before it goes to disk. Within a source,
 * CompileProgramText works as a small state machine: tables and dialogs stay open until END, while
 * the other statements finish on their own line. A shared Parser carries the file name and line
 * number, so the first syntax error ends the work with its position.
 */
#include "tools/program_resource_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/program_resources.h"
#include "tools/asset_command.h"
#include "tools/little_endian_writer.h"

namespace {

// A small deterministic hash for the recipes' grain: the same bytes on every host.
uint32_t Mix(uint32_t x, uint32_t y, uint32_t salt) {
  // Unsigned arithmetic wraps by definition, which keeps the result identical everywhere. The
  // shifts fold high bits into the low ones, which matter most because callers reduce the hash
  // with %. Changing a constant changes every paper tile.
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Palette indices of the display's static colours that the recipes draw with.
constexpr uint8_t kSilver = 7;     // 192, 192, 192
// These indices have to agree with ProgramBitmapColors: 246 there takes kStatic[10], 0xFFFBF0,
// which is 255, 251, 240.
constexpr uint8_t kCream = 246;    // 255, 251, 240
constexpr uint8_t kLightGray = 247;  // 160, 160, 164
constexpr uint8_t kGray = 248;     // 128, 128, 128
constexpr uint8_t kNavy = 4;       // 0, 0, 128
constexpr uint8_t kBlue = 252;     // 0, 0, 255
constexpr uint8_t kTeal = 6;       // 0, 128, 128
constexpr uint8_t kWhite = 255;
constexpr uint8_t kBlack = 0;

// Paper: cream with fibres running mostly across, a few darker flecks and white specks. The
// grain wraps at the edges, so the tile repeats without seams.
std::vector<uint8_t> Paper(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), kCream);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // n runs from 0 to 999: below 60 gives white (6 %), 60 to 74 silver (1.5 %), and the rest
      // keeps the cream fill. Fibres and flecks are drawn later and cover this layer.
      const uint32_t n = Mix(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1) % 1000;
      uint8_t& p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      if (n < 60) p = kWhite;
      else if (n < 75) p = kSilver;
    }
  }
  // Fibres: short strokes of silver, a few of light grey, wrapped around the tile.
  for (uint32_t f = 0; f < static_cast<uint32_t>(w * h / 160); ++f) {
    // A 32 by 32 tile gets 1024 / 160 = 6 fibres; one under 160 pixels gets none. Each property
    // hashes with its own salt, so position, length, slope and colour vary independently.
    const int x0 = static_cast<int>(Mix(f, 0, 2) % static_cast<uint32_t>(w));
    const int y0 = static_cast<int>(Mix(f, 1, 3) % static_cast<uint32_t>(h));
    const int len = 3 + static_cast<int>(Mix(f, 2, 4) % 7);
    const int slope = static_cast<int>(Mix(f, 3, 5) % 5) - 2;  // -2..2 rows over the stroke
    const uint8_t colour = Mix(f, 4, 6) % 6 == 0 ? kLightGray : kSilver;
    for (int i = 0; i < len; ++i) {
      const int x = (x0 + i) % w;
      // The remainder of a negative number is negative in C++, so h is added before the second %.
      // With y0 = 0, slope = -2, len = 5 and i = 3 the offset is -6 / 5 = -1, which lands on row h
      // - 1.
      const int y = ((y0 + slope * i / len) % h + h) % h;
      px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = colour;
    }
  }
  // The + 1 gives even the smallest tile one dark fleck; 32 by 32 gets two.
  for (uint32_t f = 0; f < static_cast<uint32_t>(w * h / 1024) + 1; ++f) {
    const int x = static_cast<int>(Mix(f, 5, 7) % static_cast<uint32_t>(w));
    const int y = static_cast<int>(Mix(f, 6, 8) % static_cast<uint32_t>(h));
    px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = kGray;
  }
  return px;
}

// The grey of button faces: silver and white alternating as a fine checkerboard.
std::vector<uint8_t> Gray(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          (x + y) % 2 == 0 ? kSilver : kWhite;
  return px;
}

// The program's emblem: a blue planet with a teal ring on black, outlined in navy.
std::vector<uint8_t> Emblem(int size) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size), kBlack);
  // Half of size - 1 puts the centre between pixels for even sizes: 32 gives c = 15.5 and r = 9.6,
  // so the picture stays symmetric.
  const double c = (size - 1) / 2.0;
  const double r = size * 0.30;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - c, dy = y - c;
      const double d = std::sqrt(dx * dx + dy * dy);
      uint8_t& p = px[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
      // The ring: an ellipse tilted flat across the planet.
      const double ring = std::abs(std::sqrt(dx * dx / 4.0 + dy * dy * 2.25) - r * 0.75);
      // The highlight is tested first, so the upper left is white right up to the rim; elsewhere
      // the outermost pixel of the disc is navy and the inside blue.
      if (d <= r) p = dx + dy < -r * 0.6 ? kWhite : (d > r - 1.0 ? kNavy : kBlue);
      // The ring reaches 1.5 r sideways and 0.5 r up and down. Inside the disc only its lower half
      // is drawn, so it seems to pass behind the planet above and in front below. It has to follow
      // the planet's colouring to cover it.
      if (ring < 0.6 && (d > r || dy > 0)) p = kTeal;
    }
  }
  return px;
}

// Carries the position that error messages need. The error string belongs to the caller and must
// outlive the parser; line is advanced by CompileProgramText before each line is split, so the
// first line is 1.
struct Parser {
  std::string name;
  size_t line = 0;
  std::string* error;
  // Returns false in every case, so that a caller can report and leave with one return statement.
  bool Fail(const std::string& why) {
    *error = name + ":" + std::to_string(line) + ": " + why;
    return false;
  }
};

// Splits a line into words; a quoted word keeps its blanks and escapes. Quoted words are
// marked so that "A" and A can be told apart (a class name, a text).
struct Word {
  std::string text;
  bool quoted = false;
};

// Unquoted words are never empty, while "" yields a quoted word with empty text; callers rely on
// this when they look at the first character. A quote opens a text only at the start of a word, so
// ab"c is one plain word. On failure words holds what was read so far.
bool SplitWords(std::string_view line, std::vector<Word>* words, Parser& p) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Word w;
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Besides \n and \t, a backslash stands for the character after it, which is how a quote
        // or a backslash gets into a text. So \0 gives the digit 0, not a zero byte.
        if (c == '\\' && i < line.size()) {
          const char e = line[i++];
          w.text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
        } else {
          w.text.push_back(c);
        }
      }
      if (!closed) return p.Fail("a text without its closing quote");
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w.text.push_back(line[i++]);
    }
    words->push_back(std::move(w));
  }
  return true;
}

// Takes the whole of s as a decimal or 0x number with an optional minus, within lo and hi
// inclusive. v may be overwritten even when the range test fails, so use it only after true.
bool Number(const std::string& s, int64_t lo, int64_t hi, int64_t* v) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  int base = 10;
  bool negative = false;
  if (b != e && *b == '-') {
    negative = true;
    ++b;
  }
  // At least one digit must follow the prefix: a bare 0x stays in base 10, stops at the x and is
  // refused.
  if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
    base = 16;
    b += 2;
  }
  uint64_t u = 0;
  const auto [end, ec] = std::from_chars(b, e, u, base);
  // The magnitude limit of 2^40 keeps the conversion and negation within int64_t, while leaving
  // room for every 32-bit style value.
  if (ec != std::errc() || end != e || b == e || u > (1ull << 40)) return false;
  *v = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
  return *v >= lo && *v <= hi;
}

struct NamedValue {
  const char* name;
  uint32_t value;
};

// Names are matched exactly, including case, and without regard to the control class they are used
// on. A style missing here can still be given as a number.
constexpr NamedValue kStyles[] = {
    {"WS_POPUP", plat::WS_POPUP},         {"WS_CHILD", plat::WS_CHILD},
    {"WS_VISIBLE", plat::WS_VISIBLE},     {"WS_DISABLED", plat::WS_DISABLED},
    {"WS_CAPTION", plat::WS_CAPTION},     {"WS_BORDER", plat::WS_BORDER},
    {"WS_SYSMENU", plat::WS_SYSMENU},     {"WS_GROUP", plat::WS_GROUP},
    {"WS_TABSTOP", plat::WS_TABSTOP},     {"WS_VSCROLL", plat::WS_VSCROLL},
    {"DS_MODALFRAME", plat::DS_MODALFRAME}, {"DS_CENTER", plat::DS_CENTER},
    {"BS_PUSHBUTTON", plat::BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", plat::BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", plat::BS_CHECKBOX},   {"BS_AUTOCHECKBOX", plat::BS_AUTOCHECKBOX},
    {"BS_RADIOBUTTON", plat::BS_RADIOBUTTON}, {"BS_AUTORADIOBUTTON", plat::BS_AUTORADIOBUTTON},
    {"BS_GROUPBOX", plat::BS_GROUPBOX},   {"BS_OWNERDRAW", plat::BS_OWNERDRAW},
    {"ES_LEFT", plat::ES_LEFT},           {"ES_UPPERCASE", plat::ES_UPPERCASE},
    {"ES_AUTOHSCROLL", plat::ES_AUTOHSCROLL}, {"ES_NUMBER", plat::ES_NUMBER},
    {"SS_LEFT", plat::SS_LEFT},           {"SS_CENTER", plat::SS_CENTER},
    {"SS_RIGHT", plat::SS_RIGHT},         {"SS_OWNERDRAW", plat::SS_OWNERDRAW},
    {"LBS_NOTIFY", plat::LBS_NOTIFY},     {"LBS_OWNERDRAWFIXED", plat::LBS_OWNERDRAWFIXED},
    {"LBS_HASSTRINGS", plat::LBS_HASSTRINGS}, {"LBS_NOINTEGRALHEIGHT", plat::LBS_NOINTEGRALHEIGHT},
};

// "A|B|0x10"; HIDDEN (controls only) clears the visible style the compiler adds.
bool Styles(const std::string& s, uint32_t* style, bool* hidden, Parser& p) {
  // Values are added to what the caller already put in style; nothing is cleared. For
  // "WS_BORDER|0x10" the parts end at 9 and 14, the size. An empty part, as in "A||B" or after a
  // last bar, is neither number nor name and fails.
  size_t at = 0;
  while (at <= s.size()) {
    const size_t bar = std::min(s.find('|', at), s.size());
    const std::string part = s.substr(at, bar - at);
    at = bar + 1;
    int64_t v = 0;
    // A null hidden means the word is not available, so HIDDEN then falls through to the name
    // lookup and is refused.
    if (part == "HIDDEN" && hidden) {
      *hidden = true;
    } else if (Number(part, 0, 0xFFFFFFFFll, &v)) {
      *style |= static_cast<uint32_t>(v);
    } else {
      const NamedValue* found = nullptr;
      for (const NamedValue& n : kStyles)
        if (part == n.name) found = &n;
      // The pointer is tested rather than the value, so a style whose value is zero still counts
      // as known.
      if (!found) return p.Fail("unknown style " + part);
      *style |= found->value;
    }
    if (bar == s.size()) break;
  }
  return true;
}

// Key names for AcceleratorKey, case-sensitive. Letters, digits and F1 to F24 are worked out there
// and need no entry.
constexpr NamedValue kKeys[] = {
    {"Left", plat::VK_LEFT},       {"Right", plat::VK_RIGHT},   {"Up", plat::VK_UP},
    {"Down", plat::VK_DOWN},       {"Insert", plat::VK_INSERT}, {"Delete", plat::VK_DELETE},
    {"Home", plat::VK_HOME},       {"End", plat::VK_END},       {"PageUp", plat::VK_PRIOR},
    {"PageDown", plat::VK_NEXT},   {"Space", plat::VK_SPACE},   {"Tab", plat::VK_TAB},
    {"Enter", plat::VK_RETURN},    {"Escape", plat::VK_ESCAPE}, {"Back", plat::VK_BACK},
    {"Add", plat::VK_ADD},         {"Subtract", plat::VK_SUBTRACT},
    {"Multiply", plat::VK_MULTIPLY}, {"Divide", plat::VK_DIVIDE},
};

// Strips modifiers in whatever order they come, then reads the key that is left. Ctrl+Shift+F5
// sets both flags, leaves F5 and gives VK_F1 + 4 with FVIRTKEY.
bool AcceleratorKey(const std::string& keyName, plat::ACCEL* a, Parser& p) {
  std::string rest = keyName;
  a->fVirt = 0;
  for (;;) {
    if (rest.rfind("Ctrl+", 0) == 0) {
      a->fVirt |= plat::FCONTROL;
      rest.erase(0, 5);
    } else if (rest.rfind("Shift+", 0) == 0) {
      a->fVirt |= plat::FSHIFT;
      rest.erase(0, 6);
    } else if (rest.rfind("Alt+", 0) == 0) {
      a->fVirt |= plat::FALT;
      rest.erase(0, 4);
    } else {
      break;
    }
  }
  if (rest.size() == 3 && rest[0] == '\'' && rest[2] == '\'') {
    if (a->fVirt != 0) return p.Fail("a character key takes no Ctrl, Shift or Alt: " + keyName);
    // FVIRTKEY stays unset, which marks the key as a character. The cast through uint8_t keeps
    // bytes above 127 from being sign-extended.
    a->key = static_cast<uint8_t>(rest[1]);
    return true;
  }
  a->fVirt |= plat::FVIRTKEY;
  // Virtual key codes of A to Z and 0 to 9 equal their ASCII codes. Lower-case letters have other
  // codes, so they are accepted only as character keys in single quotes.
  if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
    a->key = static_cast<uint16_t>(rest[0]);
    return true;
  }
  int64_t f = 0;
  if (rest.size() >= 2 && rest[0] == 'F' && Number(rest.substr(1), 1, 24, &f)) {
    a->key = static_cast<uint16_t>(plat::VK_F1 + f - 1);
    return true;
  }
  for (const NamedValue& k : kKeys) {
    if (rest == k.name) {
      a->key = static_cast<uint16_t>(k.value);
      return true;
    }
  }
  return p.Fail("unknown key " + keyName);
}

// A drawing function returns w * h palette indices, top row first, in the colours of
// ProgramBitmapColors.
struct Recipe {
  const char* name;
  std::vector<uint8_t> (*draw)(int w, int h);
};
// Icons are square, so the height is ignored; the ICON statement passes its one size for both
// sides.
std::vector<uint8_t> EmblemRecipe(int w, int) { return Emblem(w); }
constexpr Recipe kBitmapRecipes[] = {{"paper", Paper}, {"gray", Gray}};
constexpr Recipe kIconRecipes[] = {{"emblem", EmblemRecipe}};

bool Id(const Word& w, uint32_t* id, Parser& p) {
  int64_t v = 0;
  // Quoted numbers are refused, so an id cannot be mistaken for a text left in the wrong place.
  if (w.quoted || !Number(w.text, 0, 0xFFFF, &v)) return p.Fail("an id is a number from 0 to 65535: " + w.text);
  *id = static_cast<uint32_t>(v);
  return true;
}

bool Coordinates(const std::vector<Word>& words, size_t first, int16_t* out, Parser& p) {
  for (size_t i = 0; i < 4; ++i) {
    int64_t v = 0;
    // Only x and y may be negative. The limits also make the narrowing to int16_t below lossless.
    const int64_t lo = i < 2 ? -4096 : 0;
    if (first + i >= words.size() || words[first + i].quoted || !Number(words[first + i].text, lo, 4096, &v)) {
      return p.Fail("expected x, y, width and height (pixels, sizes not negative)");
    }
    out[i] = static_cast<int16_t>(v);
  }
  return true;
}

}  // namespace

// Colours are 0xRRGGBB. A grey ramp fills the table first, then the static colours replace its
// first ten and last ten entries, leaving 10 to 245 as greys.
std::vector<uint32_t> ProgramBitmapColors() {
  static constexpr uint32_t kStatic[20] = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
      0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  std::vector<uint32_t> colors(256);
  for (int i = 0; i < 256; ++i) {
    const uint32_t g = static_cast<uint32_t>(i);
    colors[static_cast<size_t>(i)] = g << 16 | g << 8 | g;
  }
  for (int i = 0; i < 10; ++i) colors[static_cast<size_t>(i)] = kStatic[i];
  for (int i = 0; i < 10; ++i) colors[static_cast<size_t>(246 + i)] = kStatic[10 + i];
  return colors;
}

// Packs a header, 256 colours and the pixels into one block. px must hold width * height indices,
// top row first. The pixels start at byte 40 + 256 * 4 = 1064, and colours that rgb does not
// supply become black.
std::vector<uint8_t> PackedDib8(int width, int height, const std::vector<uint8_t>& px,
                                const std::vector<uint32_t>& rgb) {
  std::vector<uint8_t> out;
  const int row = plat::DibRowBytes(width, 8);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(width));
  PutU32(out, static_cast<uint32_t>(height));
  PutU16(out, 1);
  PutU16(out, 8);
  PutU32(out, plat::BI_RGB);
  PutU32(out, static_cast<uint32_t>(row * height));
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, 0);  // every one of the 256 colours follows
  PutU32(out, 0);
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t c = i < rgb.size() ? rgb[i] : 0;
    // Colour table entries are stored blue, green, red, zero, the reverse of how 0xRRGGBB reads.
    PutU8(out, c & 0xFF);
    PutU8(out, (c >> 8) & 0xFF);
    PutU8(out, (c >> 16) & 0xFF);
    PutU8(out, 0);
  }
  // A positive height in the header means bottom-up rows, so the last row goes out first. Columns
  // from width up to row are zero padding.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < row; ++x) {
      out.push_back(x < width ? px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] : 0);
    }
  }
  return out;
}

bool BuildProgramResourceFile(std::vector<ProgramResourceEntry> entries, std::vector<uint8_t>* out,
                              std::string* why) {
  // Sorting puts equal type and id pairs side by side, so comparing neighbours finds every
  // duplicate. It also makes the file independent of the order in which the resources were given.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.type < b.type || (a.type == b.type && a.id < b.id);
  });
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].type == entries[i - 1].type && entries[i].id == entries[i - 1].id) {
      *why = "resource " + std::to_string(entries[i].type) + "/" + std::to_string(entries[i].id) + " given twice";
      return false;
    }
  }
  out->clear();
  PutU8(*out, 'K');
  PutU8(*out, 'R');
  PutU8(*out, 'E');
  PutU8(*out, 'S');
  PutU16(*out, plat::kProgramResourceVersion);
  PutU16(*out, 0);
  PutU32(*out, static_cast<uint32_t>(entries.size()));
  // Offsets count from the start of the file, and the first data follows the directory directly.
  // With entries of 5 and 7 bytes the second starts 5 bytes after the first, as nothing is padded.
  // The data loop must keep the same order as this one.
  size_t offset = plat::kProgramResourceHeaderBytes + entries.size() * plat::kProgramResourceEntryBytes;
  for (const ProgramResourceEntry& e : entries) {
    PutU16(*out, e.type);
    PutU16(*out, 0);
    PutU32(*out, e.id);
    PutU32(*out, static_cast<uint32_t>(offset));
    PutU32(*out, static_cast<uint32_t>(e.bytes.size()));
    offset += e.bytes.size();
  }
  for (const ProgramResourceEntry& e : entries) out->insert(out->end(), e.bytes.begin(), e.bytes.end());
  // What the program would refuse is not written.
  std::vector<plat::ProgramResource> parsed;
  // out is already filled when this check fails, so a caller may use it only after true.
  return plat::ParseProgramResources(*out, &parsed, why);
}

// Replaces the contents of out with the entries of one source, in source order. Empty text
// succeeds with no entries. After an error out keeps the statements finished before it.
bool CompileProgramText(const std::string& text, const std::string& name,
                        std::vector<ProgramResourceEntry>* out, std::string* error) {
  out->clear();
  Parser p{name, 0, error};
  std::vector<Word> w;
  // The statement being built across lines: an accelerator table or a dialog.
  enum class Block { None, Accelerators, Dialog } block = Block::None;
  ProgramResourceEntry current;
  plat::DialogTemplate dialog;
  size_t at = 0;
  // The <= lets a last line without a newline be read. Text that ends in a newline gives one more,
  // empty line, which is skipped but counted.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++p.line;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!SplitWords(line, &w, p)) return false;
    // A comment is recognised only by the first word, inside blocks as well; a # further along the
    // line is an ordinary word.
    if (w.empty() || (!w[0].quoted && w[0].text[0] == '#')) {
      if (end == text.size()) break;
      continue;
    }
    // A quoted first word gives an empty head, so "END" in quotes does not close a block and
    // "STRING" in quotes starts no statement.
    const std::string& head = w[0].quoted ? std::string() : w[0].text;
    if (block == Block::Accelerators) {
      if (head == "END") {
        if (current.bytes.empty()) return p.Fail("an accelerator table needs at least one key");
        out->push_back(std::move(current));
        block = Block::None;
      } else {
        plat::ACCEL a{};
        int64_t cmd = 0;
        if (w.size() != 2) return p.Fail("expected KEY COMMAND");
        if (!AcceleratorKey(w[0].text, &a, p)) return false;
        if (!Number(w[1].text, 0, 0xFFFF, &cmd)) return p.Fail("a command is a number from 0 to 65535");
        // Each key takes six bytes: flags, a zero byte, the key and the command as 16-bit values.
        // The table stores no count of its own.
        PutU8(current.bytes, a.fVirt);
        PutU8(current.bytes, 0);
        PutU16(current.bytes, a.key);
        PutU16(current.bytes, static_cast<uint32_t>(cmd));
      }
    } else if (block == Block::Dialog) {
      if (head == "END") {
        // The encoded dialog is decoded again as a check, with only the verdict and message used.
        // A fault found here is reported at the END line, not at the control that caused it.
        current.bytes = plat::EncodeDialogTemplate(dialog);
        std::string why;
        if (!plat::DecodeDialogTemplate(current.bytes, nullptr, &why)) return p.Fail(why);
        out->push_back(std::move(current));
        block = Block::None;
      } else {
        plat::DialogItemTemplate c;
        // The size test comes first because w[6] exists only with seven words or more.
        if (w.size() < 7 || w.size() > 8 || !w[6].quoted) return p.Fail("expected CLASS ID X Y W H \"text\" [STYLES]");
        c.className = w[0].text;
        int64_t id = 0;
        if (w[1].quoted || !Number(w[1].text, -1, 0xFFFF, &id)) return p.Fail("a control id is -1 or 0 to 65535");
        c.id = static_cast<int32_t>(id);
        int16_t r[4];
        if (!Coordinates(w, 2, r, p)) return false;
        c.x = r[0];
        c.y = r[1];
        c.cx = r[2];
        c.cy = r[3];
        c.text = w[6].text;
        bool hidden = false;
        c.style = plat::WS_CHILD;
        if (w.size() == 8 && !Styles(w[7].text, &c.style, &hidden, p)) return false;
        // Visibility is added after the styles are parsed, because HIDDEN may stand anywhere in
        // the list.
        if (!hidden) c.style |= plat::WS_VISIBLE;
        if (c.className.empty() || c.className.size() > plat::kMaxDialogClassBytes) return p.Fail("bad class name");
        dialog.items.push_back(std::move(c));
        if (dialog.items.size() > plat::kMaxDialogControls) return p.Fail("too many controls");
      }
    } else if (head == "STRING") {
      current = ProgramResourceEntry{plat::RT_STRING, 0, {}};
      if (w.size() != 3 || !w[2].quoted) return p.Fail("expected STRING ID \"text\"");
      if (!Id(w[1], &current.id, p)) return false;
      // The limit applies to the text after escapes are resolved. Escapes cannot produce a zero
      // byte, so one found here was in the source file itself.
      if (w[2].text.size() > plat::kMaxStringBytes || w[2].text.find('\0') != std::string::npos) {
        return p.Fail("a string holds at most " + std::to_string(plat::kMaxStringBytes) + " bytes and no zero");
      }
      current.bytes.assign(w[2].text.begin(), w[2].text.end());
      out->push_back(std::move(current));
    } else if (head == "ACCELERATORS") {
      // The entry stays in current while later lines append keys to it, and reaches out only at
      // END.
      current = ProgramResourceEntry{plat::RT_ACCELERATOR, 0, {}};
      if (w.size() != 2) return p.Fail("expected ACCELERATORS ID");
      if (!Id(w[1], &current.id, p)) return false;
      block = Block::Accelerators;
    } else if (head == "BITMAP" || head == "ICON") {
      const bool icon = head == "ICON";
      current = ProgramResourceEntry{icon ? plat::RT_ICON : plat::RT_BITMAP, 0, {}};
      if (w.size() != (icon ? 4u : 5u)) return p.Fail(icon ? "expected ICON ID RECIPE SIZE" : "expected BITMAP ID RECIPE W H");
      if (!Id(w[1], &current.id, p)) return false;
      int64_t width = 0, height = 0;
      // An icon has one size word, so index 3 is read for both width and height.
      if (!Number(w[3].text, 1, plat::kMaxResourceBitmapSide, &width) ||
          !Number(w[icon ? 3 : 4].text, 1, plat::kMaxResourceBitmapSide, &height)) {
        return p.Fail("a size is 1 to " + std::to_string(plat::kMaxResourceBitmapSide));
      }
      const Recipe* recipe = nullptr;
      // Both arms are turned into spans because the two arrays differ in length and have no common
      // type otherwise.
      for (const Recipe& r : icon ? std::span<const Recipe>(kIconRecipes) : std::span<const Recipe>(kBitmapRecipes))
        if (w[2].text == r.name) recipe = &r;
      if (!recipe) return p.Fail("unknown recipe " + w[2].text);
      const int iw = static_cast<int>(width), ih = static_cast<int>(height);
      // The recipes return indices, so the picture has to be packed with the same colour table
      // they were drawn for.
      current.bytes = PackedDib8(iw, ih, recipe->draw(iw, ih), ProgramBitmapColors());
      out->push_back(std::move(current));
    } else if (head == "DIALOG") {
      current = ProgramResourceEntry{plat::RT_DIALOG, 0, {}};
      // Starting afresh matters, since the controls of an earlier dialog would otherwise carry
      // over into this one.
      dialog = plat::DialogTemplate{};
      if (w.size() < 7 || w.size() > 8 || !w[6].quoted) return p.Fail("expected DIALOG ID X Y W H \"caption\" [STYLES]");
      if (!Id(w[1], &current.id, p)) return false;
      int16_t r[4];
      if (!Coordinates(w, 2, r, p)) return false;
      dialog.x = r[0];
      dialog.y = r[1];
      dialog.cx = r[2];
      dialog.cy = r[3];
      dialog.caption = w[6].text;
      // These defaults are always present: a style list can only add bits, and HIDDEN is not
      // accepted for the dialog itself.
      dialog.style = plat::WS_POPUP | plat::WS_VISIBLE;
      if (w.size() == 8 && !Styles(w[7].text, &dialog.style, nullptr, p)) return false;
      block = Block::Dialog;
    } else {
      return p.Fail("unknown statement " + (w[0].quoted ? "\"" + w[0].text + "\"" : w[0].text));
    }
    if (end == text.size()) break;
  }
  // Reached with a block open only when the text ran out, so the message carries the number of the
  // last line.
  if (block != Block::None) return p.Fail("END missing at the end of the file");
  return true;
}

bool CompileProgramSource(const std::string& path, std::vector<ProgramResourceEntry>* out,
                          std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *error = path + ": " + why;
    return false;
  }
  return CompileProgramText(std::string(bytes.begin(), bytes.end()), path, out, error);
}

// Returns 0 on success, 1 when a source, the joined file or the write fails, and 2 for bad
// arguments. args[0] is skipped, and message is set only on failure.
int RunProgramCommand(const std::vector<std::string>& args, std::string* message) {
  static const char kUsage[] = "usage: kasset program OUT --source TEXTFILE [--source TEXTFILE ...]\n";
  std::string out;
  std::vector<std::string> sources;
  for (size_t i = 1; i < args.size(); ++i) {
    // OUT may come before or after the sources, but only once. A last --source without a file
    // falls through both tests and is reported as a bad argument.
    if (args[i] == "--source" && i + 1 < args.size()) {
      sources.push_back(args[++i]);
    } else if (out.empty() && args[i].rfind("--", 0) != 0) {
      out = args[i];
    } else {
      *message = "bad argument " + args[i] + "\n" + kUsage;
      return 2;
    }
  }
  if (out.empty() || sources.empty()) {
    *message = kUsage;
    return 2;
  }
  // Every source adds its entries to one file; an id given twice is refused below.
  std::vector<ProgramResourceEntry> entries;
  std::string error;
  for (const std::string& source : sources) {
    // Each source needs its own list, because compiling clears the one it is given.
    std::vector<ProgramResourceEntry> more;
    if (!CompileProgramSource(source, &more, &error)) {
      *message = error + "\n";
      return 1;
    }
    entries.insert(entries.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  std::vector<uint8_t> image;
  if (!BuildProgramResourceFile(std::move(entries), &image, &error)) {
    // The entries of every source are checked together: name them all.
    std::string names;
    for (const std::string& source : sources) names += (names.empty() ? "" : ", ") + source;
    *message = names + ": " + error + "\n";
    return 1;
  }
  // Writing starts only once the whole image has been built and checked, so a source error leaves
  // an existing output file as it was.
  if (!WriteBytesToFile(out, image)) {
    *message = "cannot write " + out + ": a write failure\n";
    return 1;
  }
  return 0;
}
