// Start-up state of the lists that records link to.
#pragma once

// Empties the computer players' job lists and clears every production-queue and research-queue
// reference, so that the first game's reset finds nothing to free.
void InitDynamicData();
