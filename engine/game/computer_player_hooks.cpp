/*
 * Defines the one shared hook table; its entries start null.
 */
#include "engine/game/computer_player_hooks.h"

ComputerPlayerHooks computerPlayerHooks;
