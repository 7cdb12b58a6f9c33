// Hand-made picture files for the reader tests: TGA, PCX, IFF and FLIC images built byte by
// byte, so that each test states exactly the case it exercises.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}
inline void Be16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void Be32(Bytes& b, uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}
inline void Text(Bytes& b, const char* s) {
  while (*s) b.push_back(static_cast<uint8_t>(*s++));
}

// TGA: the 18-byte header, no image ID, an optional colour map of 24-bit entries, then `data`.
inline Bytes Tga(int type, int w, int h, int depth, int desc, const Bytes& data, int cmapEntries = 0) {
  Bytes b = {0, static_cast<uint8_t>(cmapEntries ? 1 : 0), static_cast<uint8_t>(type)};
  Le16(b, 0);
  Le16(b, static_cast<uint32_t>(cmapEntries));
  b.push_back(cmapEntries ? 24 : 0);
  Le16(b, 0);
  Le16(b, 0);
  Le16(b, static_cast<uint32_t>(w));
  Le16(b, static_cast<uint32_t>(h));
  b.push_back(static_cast<uint8_t>(depth));
  b.push_back(static_cast<uint8_t>(desc));
  for (int i = 0; i < cmapEntries; ++i) b.insert(b.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i)});
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// PCX: the 128-byte header, each scan-line byte coded as a run of one, then the optional tail.
inline Bytes Pcx(int version, int bits, int planes, int w, int h, int bytesPerLine, const Bytes& lines,
                 const Bytes& ega = {}, const Bytes& tail = {}) {
  Bytes b(128, 0);
  b[0] = 10;
  b[1] = static_cast<uint8_t>(version);
  b[2] = 1;
  b[3] = static_cast<uint8_t>(bits);
  b[8] = static_cast<uint8_t>(w - 1);
  b[9] = static_cast<uint8_t>((w - 1) >> 8);
  b[10] = static_cast<uint8_t>(h - 1);
  b[11] = static_cast<uint8_t>((h - 1) >> 8);
  for (size_t i = 0; i < ega.size() && i < 48; ++i) b[16 + i] = ega[i];
  b[65] = static_cast<uint8_t>(planes);
  b[66] = static_cast<uint8_t>(bytesPerLine);
  b[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  for (uint8_t v : lines) b.insert(b.end(), {0xC1, v});
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// IFF: FORM of `form` with a BMHD, an optional CMAP and a BODY.
inline Bytes Iff(const char* form, int w, int h, int planes, int masking, int compression, const Bytes& body,
                 const Bytes& cmap = {}) {
  Bytes chunks;
  Text(chunks, form);
  Text(chunks, "BMHD");
  Be32(chunks, 20);
  Be16(chunks, static_cast<uint32_t>(w));
  Be16(chunks, static_cast<uint32_t>(h));
  Be32(chunks, 0);
  chunks.insert(chunks.end(), {static_cast<uint8_t>(planes), static_cast<uint8_t>(masking), static_cast<uint8_t>(compression), 0});
  Be16(chunks, 0);
  chunks.insert(chunks.end(), {10, 11});
  Be16(chunks, static_cast<uint32_t>(w));
  Be16(chunks, static_cast<uint32_t>(h));
  if (!cmap.empty()) {
    Text(chunks, "CMAP");
    Be32(chunks, static_cast<uint32_t>(cmap.size()));
    chunks.insert(chunks.end(), cmap.begin(), cmap.end());
    if (cmap.size() & 1) chunks.push_back(0);
  }
  Text(chunks, "BODY");
  Be32(chunks, static_cast<uint32_t>(body.size()));
  chunks.insert(chunks.end(), body.begin(), body.end());
  if (body.size() & 1) chunks.push_back(0);
  Bytes b;
  Text(b, "FORM");
  Be32(b, static_cast<uint32_t>(chunks.size()));
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

// FLIC: frames of sub chunks; each sub chunk is {type, data}.
struct FlicSub {
  uint16_t type;
  Bytes data;
};
inline Bytes Flic(int w, int h, const std::vector<std::vector<FlicSub>>& frames, uint32_t delay = 70) {
  Bytes b(128, 0);
  b[4] = 0x12;
  b[5] = 0xAF;
  b[6] = static_cast<uint8_t>(frames.size());
  b[7] = static_cast<uint8_t>(frames.size() >> 8);
  b[8] = static_cast<uint8_t>(w);
  b[9] = static_cast<uint8_t>(w >> 8);
  b[10] = static_cast<uint8_t>(h);
  b[11] = static_cast<uint8_t>(h >> 8);
  b[12] = 8;
  for (int i = 0; i < 4; ++i) b[16 + i] = static_cast<uint8_t>(delay >> (8 * i));
  b[80] = 128;
  for (const auto& frame : frames) {
    Bytes chunk;
    for (const FlicSub& s : frame) {
      Bytes sub;
      const size_t size = 6 + s.data.size() + (s.data.size() & 1);
      Le32(sub, static_cast<uint32_t>(size));
      Le16(sub, s.type);
      sub.insert(sub.end(), s.data.begin(), s.data.end());
      if (s.data.size() & 1) sub.push_back(0);
      chunk.insert(chunk.end(), sub.begin(), sub.end());
    }
    Le32(b, static_cast<uint32_t>(16 + chunk.size()));
    Le16(b, 0xF1FA);
    Le16(b, static_cast<uint32_t>(frame.size()));
    b.insert(b.end(), 8, 0);
    b.insert(b.end(), chunk.begin(), chunk.end());
  }
  const uint32_t size = static_cast<uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(size >> (8 * i));
  return b;
}

// The size of the seven-chunk FLIC: 64 pixels wide, so that a decoder whose rows are padded to
// a multiple of 64 bytes puts the last pixel of a row where the format says.
constexpr int kFlicW = 64, kFlicH = 6;

// A FLIC of kFlicW x kFlicH whose seven frames use, in order, 256-level colours, 64-level colours, a
// word delta (with a line skip and a last-pixel opcode), a byte delta, black, a byte run and a
// copy; the frames differ from each other.
inline Bytes SevenChunkFlic() {
  constexpr int W = kFlicW, H = kFlicH;
  std::vector<std::vector<FlicSub>> frames;
  Bytes colours256;
  Le16(colours256, 1);
  colours256.insert(colours256.end(), {0, 0});  // skip 0, count 256
  for (int i = 0; i < 256; ++i) colours256.insert(colours256.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  Bytes copy;
  for (int i = 0; i < W * H; ++i) copy.push_back(static_cast<uint8_t>(i * 5 + 1));
  frames.push_back({{4, colours256}, {16, copy}});
  Bytes colours64;
  Le16(colours64, 2);
  colours64.insert(colours64.end(), {3, 2, 10, 20, 30, 40, 50, 60, 5, 1, 63, 0, 33});
  frames.push_back({{11, colours64}});
  Bytes delta;
  Le16(delta, 2);                // two counted lines
  Le16(delta, 0xFFFF);           // skip one line
  Le16(delta, 1);                // one packet
  delta.insert(delta.end(), {2, 2, 9, 8, 7, 6});  // skip 2, copy two pairs
  Le16(delta, 0x8000 | 77);      // last pixel 77
  Le16(delta, 1);
  delta.insert(delta.end(), {0, 0xFE, 4, 5});     // a pair repeated twice
  frames.push_back({{7, delta}});
  Bytes lc;
  Le16(lc, 3);
  Le16(lc, 2);
  lc.insert(lc.end(), {2, 1, 2, 11, 12, 1, 0xFD, 99});  // line 3: two packets
  lc.insert(lc.end(), {1, 0, 0xF8, 42});                // line 4: eight 42s
  frames.push_back({{12, lc}});
  frames.push_back({{13, {}}});
  Bytes brun;
  for (int y = 0; y < H; ++y) brun.insert(brun.end(), {2, W - 3, static_cast<uint8_t>(y + 1), 0xFD, 7, 8, static_cast<uint8_t>(y)});
  frames.push_back({{15, brun}});
  Bytes copy2;
  for (int i = 0; i < W * H; ++i) copy2.push_back(static_cast<uint8_t>(200 - i));
  frames.push_back({{16, copy2}});
  return Flic(W, H, frames);
}
