// The sprite types each view needs: a global set loaded once at start-up, and a phase set that
// the world map (control phase), the settlement view and the battle replay load when they open.
// Loading itself is the sprite loader's (presentation/sprite_loader.h).
#pragma once
#include <cstdint>

struct WARRIOR;

inline constexpr int kNumGlobalSprites = 22;
inline constexpr int kNumDefSetSprites = 14;
inline constexpr int kNumDefCombatSprites = 6;

// Work lists of the phase loaders, cleared at the start of each phase: loadWho[t] is 1 when type
// t is wanted, spritesToLoad the wanted types in increasing order.
extern int32_t loadWho[434];
extern int32_t spritesToLoad[434];
// The global types; the first entry is replaced by 4 before loading.
extern int32_t globalSprites[kNumGlobalSprites];
extern const int32_t defSetSprites[kNumDefSetSprites];
extern const int32_t defCombatSprites[kNumDefCombatSprites];
// The two terrain rows of each world colour 0..6.
extern const int32_t terrainSprites[7][2];

// (PreloadSprites, InitPhase and LoadSettlementSprites are declared in
// presentation/presentation_services.h.)
// Phase 1: every seat's town and army pictures.
void LoadControlSprites();
// Phase 3: what the active battle shows; nothing without one.
void LoadCombatSprites();
// The number of types the last phase collected into spritesToLoad.
int PhaseSpriteCount();
// The sprite row a unit of a battle shows: its type's combat row, per race for the races' units
// (-1 for a seat without a race), the sea's AAV row at sea, a missile's row by the side it came
// from (unknownMissileNote goes to the debug log for a side it cannot have), and the juggernaut's
// and berserker's own rows over all of them; -1 for a type without a combat row.
int WarriorCritterRow(const WARRIOR* w, bool atSea, const char* unknownMissileNote);
