// Computer players' answers to chat and their reactions to game events, and the brags they
// send. Until they are built the personas stay silent.
#pragma once

// Answer of computer seat ai to a canned chat line from seat from.
void DefaultChatHandlers(int ai, int from, int category, int index);
// Answer to a typed chat text: none.
void DefaultCustomHandlers(int ai, int from, char* text);
// Reaction of seat me to a logged game event.
void AIEventHandler(int me, int event, int a, int b, int c, int d, int culprit, int other);
// With the given chance in a hundred, p tells a human seat it has spied on one of its buildings.
void CheckBrags(int p, int chance);
