/*
 * Reads and writes the packed alliance and pubAlliance entries; SetMasks fills both directions of
 * both, overwriting whatever mask stood there.
 */
#include "support/pact_masks.h"

#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"

void SetMasks(int p, int q, int mask) {
  PACKED_SET(player[p].alliance, q, mask);
  PACKED_SET(player[q].alliance, p, mask);
  PACKED_SET(player[p].pubAlliance, q, mask);
  PACKED_SET(player[q].pubAlliance, p, mask);
}

int Real(int p, int q) { return PACKED_GET(player[p].alliance, q); }

int Public(int p, int q) { return PACKED_GET(player[p].pubAlliance, q); }
