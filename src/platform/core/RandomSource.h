#pragma once

#include "platform/core/Seam.h"

namespace mv::core {

// Every random number of the program comes from the current source, so tests can fix it.
class RandomSource : public Seam<RandomSource> {
public:
    virtual ~RandomSource();
    // A whole number from 0 to max inclusive.
    virtual int Bounded(int max) = 0;

    static RandomSource& production();
};

// The system's generator; safe from any thread.
class SystemRandom final : public RandomSource {
public:
    int Bounded(int max) override;
};

}  // namespace mv::core

// A whole number from low to high, both included, from the current random source.
// Bounds given the wrong way round are taken the right way round.
int RandomInRange(int low, int high);
