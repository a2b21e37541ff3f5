#include "platform/core/RandomSource.h"

#include <QRandomGenerator>
#include <climits>
#include <utility>

namespace mv::core {

RandomSource::~RandomSource() = default;

RandomSource& RandomSource::production() {
    static SystemRandom random;
    return random;
}

int SystemRandom::Bounded(int max) {
    return int(QRandomGenerator::global()->bounded(quint32(max) + 1));
}

}  // namespace mv::core

int RandomInRange(int low, int high) {
    if (high < low) std::swap(low, high);
    mv::core::RandomSource& random = mv::core::RandomSource::current();
    // Unsigned, so that a span over the whole int range neither overflows nor divides by 0.
    const unsigned span = unsigned(high) - unsigned(low) + 1u;
    if (span != 0 && span - 1u <= unsigned(INT_MAX))
        return int(unsigned(low) + unsigned(random.Bounded(int(span - 1u))));
    // Wider than a source draw: 32 bits from two halves.
    const unsigned r = (unsigned(random.Bounded(0xFFFF)) << 16) | unsigned(random.Bounded(0xFFFF));
    return int(unsigned(low) + (span == 0 ? r : r % span));
}
