// Taking in received commands: the one entry the window ticks need, kept apart from the rest of
// the command layer so that the presentation code can drain commands without depending on the
// engine's rules.
#pragma once

// While set, RetrieveNetCapsule takes nothing (a wait takes capsules itself, one per round).
extern int dontRetrieveCapsules;

// Takes one waiting capsule and dispatches it; 1 when one was handled, 0 when none was waiting
// or while dontRetrieveCapsules is set.
int RetrieveNetCapsule();
