// Cancelling a planet build. World generation and the relief builder run long loops while the
// build-world screen is up; each loop asks here whether the player has cancelled and stops at
// once when so.
#pragma once

// Pumps one window message and polls the build-world screen; its cancel item sets gameOver.
// 1 when gameOver is set, else 0.
int EarlyExit();
