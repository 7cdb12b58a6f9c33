// The colour tables behind the blit effects: RGB-HSV conversion, the two 16-bit colour-space
// tables, the darkness and lightness value tables and the transparency percentage tables. All are
// built once by the blitter's set-up and then only read.
#pragma once

#include <cstdint>

// Inputs 0 to 1; outputs 0 to 255, truncated toward zero. The hue is not wrapped into 0..1
// first, so reds leaning to magenta give a negative hue (down to -42).
void RGBToHSV(double r, double g, double b, int32_t* ih, int32_t* is, int32_t* iv);
// Inputs 0 to 1; a hue sector outside 0..5 leaves the outputs untouched.
void HSVToRGB(double h, double s, double v, int32_t* ir, int32_t* ig, int32_t* ib);

// 16-bit pixel <-> packed HSV word (hue bits 11-15, saturation 6-10, value 0-5), for the display's
// 16-bit format. Filled only when the default port depth is 16.
extern uint16_t gRGB_HSVTable16[65536];
extern uint16_t gHSV_RGBTable16[65536];
// Fills both tables for pixFormat 2 (5-5-5) or any other value (5-6-5).
void Build16BitColorSpaceTables(int32_t pixFormat);

// Value tables: 64 entries each, mapping a 6-bit HSV value to a new one.
constexpr int32_t kValueTableEntries = 64;
extern uint16_t* g816LargeDarknessPercentTables[8];
extern uint16_t* g816LargeLightnessPercentTables[8];
// Four small darkness tables, then four small lightness tables.
extern uint16_t* g816SmallEffectPercentTables[8];

// Percentage tables: nine of 512 entries (10 % to 90 %), indexed by a channel difference taken
// modulo 512.
constexpr int32_t kPercentTableEntries = 512;
constexpr int32_t kPercentTableCount = 9;
extern uint8_t* pt8PercentTableBase;
extern uint16_t* pt16PercentTableBase;
// The current table of each kind. The 16-bit one points at the 50 % table once the tables are
// built, until a rectangle blend selects another.
extern uint8_t* pt8PercentTable;
extern uint16_t* pt16PercentTable;
constexpr int32_t kDefault16PercentTable = 4;  // 50 %

// Each returns 1, or 0 when its block cannot be allocated. A block is allocated once.
int32_t InitTransparencyPercentages();
int32_t Init16BitLargeDarknessTable(int32_t start, int32_t step);
int32_t Init16BitSmallDarknessTable(int32_t start, int32_t step);
int32_t Init16BitLargeLightnessTable(int32_t start, int32_t step);
int32_t Init16BitSmallLightnessTable(int32_t start, int32_t step);
// Frees the percentage, darkness and lightness blocks and clears their pointers; the colour-space
// arrays stay.
void FreeColorEffectTables();
