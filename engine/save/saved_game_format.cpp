// The head of the saved game: header, general block, planet record, seats with the local
// human's research queue, abilities, technologies, computer-player jobs and the event log.
#include "engine/save/saved_game_format.h"

#include "engine/save/record_codec.h"

// --- identification texts ------------------------------------------------------------------

#define KEST_ID_HEAD "Kestrane 2  Saved Game File  Halvoren  Format Family 2.\nPre-release version "

const char KESTRANE_ID[88] = KEST_ID_HEAD "XXXXXXXXXXX";
const char KESTRANE_ID_S[88] = KEST_ID_HEAD "S (7/21/97)";
const char KESTRANE_ID_T[88] = KEST_ID_HEAD "T (7/31/97)";
const char KESTRANE_ID_U[88] = KEST_ID_HEAD "U (8/04/97)";
const char KESTRANE_ID_V[88] = KEST_ID_HEAD "V (9/05/97)";

static_assert(sizeof(KEST_ID_HEAD "XXXXXXXXXXX") == 88, "identification texts are 87 characters");

#undef KEST_ID_HEAD

KEST_VERSIONS dvKestraneFileVersion = dvCurrentVersion;
int32_t iFileVersionNumber = SAVE_FILE_VERSION;

int32_t turnSeed = 0;
int32_t sendTo = 0;
