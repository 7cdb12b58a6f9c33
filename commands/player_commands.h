// The commands between seats and machines: surrender, chat, negotiation, pacts, the black market,
// the choice of race and home, names and the master hand-over messages.
#pragma once
#include <cstdint>

struct _capsule;

// Surrenders seat who on every machine.
void SendSurrender(int who);

// The Net function of a code this file handles; null for any other code.
using PlayerNetHandler = int (*)(_capsule* cap);
PlayerNetHandler PlayerCommandHandler(int code);
