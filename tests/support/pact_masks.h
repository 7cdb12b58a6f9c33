// Pact masks between two seats, set and read directly for tests of the computer players'
// diplomacy (the pact rules' own effects are not wanted when a test only sets the scene).
#pragma once

// Seats p and q hold mask toward each other, really and publicly.
void SetMasks(int p, int q, int mask);
// p's real and public masks toward q.
int Real(int p, int q);
int Public(int p, int q);
