#include "engine/world/bonuses.h"

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

bool IsBonusCode(int type) { return type >= 1 && type < NUM_BONUS_CODES && type != 5; }

// Walks t's settlement tiles from a drawn start, wrapping round, and gives the first tile that
// `matches` the bonus `value`; 1 when a tile was changed. The draw is made even for a refused
// call, as the callers' draw order expects.
template <typename Matches>
int SetBonusOnFirstTile(tagTer* t, int type, int8_t value, Matches matches) {
  const int start = MyRandom(SETTLEMENT_TILES);
  if (t == nullptr || !IsBonusCode(type)) return 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const int k = (start + i) % SETTLEMENT_TILES;
    S_TILE tile = t->settlement[k];
    if (!matches(tile)) continue;
    tile.bonus = value;
    t->settlement[k] = tile;
    return 1;
  }
  return 0;
}

}  // namespace

int AddBonus(tagTer* t, int type) {
  return SetBonusOnFirstTile(t, type, static_cast<int8_t>(type), [type](const S_TILE& tile) {
    return GroundKind(tile.groundType) == bonusToLand[type] && tile.bonus == 0;
  });
}

int RemoveBonus(tagTer* t, int type) {
  return SetBonusOnFirstTile(t, type, 0, [type](const S_TILE& tile) { return tile.bonus == type; });
}
