// The medium of each unit class agrees with how the unit table moves every type of that class.
#include <gtest/gtest.h>

#include "engine/military/unit_medium.h"
#include "engine/military/unit_tables.h"

namespace {

bool StyleFitsMedium(int style, UnitMedium medium) {
  switch (style) {
    case GROUND: return medium == UnitMedium::kLand || medium == UnitMedium::kFixed;
    case FLOATS: return medium == UnitMedium::kSea;
    case FLYS: return medium == UnitMedium::kAir || medium == UnitMedium::kMissile;
    case AMPHIB: return medium == UnitMedium::kAmphibious;
    default: return false;
  }
}

TEST(UnitMedium, EveryUnitTypeMovesInItsClassMedium) {
  for (int type = 1; type < TOTAL_UNIT_TYPES; ++type) {
    const UNIT_STATS& s = unitStats[type];
    EXPECT_TRUE(StyleFitsMedium(s.moveStyle, MediumOfClass(s.unitClass)))
        << s.name << " (class " << int{s.unitClass} << ")";
  }
}

TEST(UnitMedium, EveryClassHasOneAndNoClassHasNone) {
  for (int c = UC_TROOPER; c < TOTAL_UNIT_CLASSES; ++c) {
    EXPECT_NE(MediumOfClass(c), UnitMedium::kNone) << c;
  }
  for (const int c : {int{UC_NOCLASS}, int{TOTAL_UNIT_CLASSES}, -1, 127}) {
    EXPECT_EQ(MediumOfClass(c), UnitMedium::kNone) << c;
  }
  // Armour is a kind of ground unit.
  for (int c = 0; c < TOTAL_UNIT_CLASSES; ++c) {
    if (IsArmourClass(c)) {
      const UnitMedium m = MediumOfClass(c);
      EXPECT_TRUE(m == UnitMedium::kLand || m == UnitMedium::kAmphibious) << c;
    }
  }
}

}  // namespace
