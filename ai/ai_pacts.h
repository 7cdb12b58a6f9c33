// Computer players' pacts: breaking those with seats they dislike and offering new ones. Until
// the pacts are built nothing is broken or offered.
#pragma once

// 1 when p broke a pact.
int BreakAIPacts(int p);
// 1 when p made a pact.
int ProposeAIPacts(int p);
