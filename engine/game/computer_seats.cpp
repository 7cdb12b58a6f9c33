#include "engine/game/computer_seats.h"

int PlayedByComputer(int) { return 0; }

int IsLocalHuman(int) { return 0; }

int AutoSelectRace(int) { return -1; }

int AutoSelectHomeTerritory(int, int, int) { return -1; }

int AutoLandSeat(int, int*) { return -1; }
