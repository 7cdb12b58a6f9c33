// What a load or a state resend does to the pools: the records in use come back packed at the
// front in another order, the free ones after them, and every reference is rewritten to match.
#pragma once

// Moves the used unit and building records to the front of their pools in the reverse of their
// present order, rewrites every reference to them (territory lists and settlement tiles, cargo,
// unit and building links, home buildings, task-force members, the moving unit), rebuilds both
// free lists and re-sorts the identifier orders.
void CompactPools();
