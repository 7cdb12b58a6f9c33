// Steering the machine-local generator for tests of computer-player decisions, which compare a
// chance in percent with LocalRand() % 100 or test single bits of a draw.
#pragma once
#include <functional>
#include <vector>

// Seeds the local generator with the first seed for which fits, making the draws it wants to
// look at, answers true; the generator then starts again from that seed.
void SeedWhere(const std::function<bool()>& fits);

// Seeds the local generator so that its next draws, taken % 100, are exactly values (-1: any).
void NextDraws(const std::vector<int>& values);

// The chance in percent behind a single-draw decision: the lowest draw that decide refuses
// (0 for a chance of 0 or below, 100 for a certain one).
int ChanceOf(const std::function<int()>& decide);
