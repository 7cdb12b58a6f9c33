// The player profile and the option globals it holds.
#pragma once

extern char musicOn;
extern char soundOn;

int LoadProfile();
int SaveProfile();
