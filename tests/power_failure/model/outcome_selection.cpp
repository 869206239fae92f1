/*
 * Chooses combinations of outcomes and passes each to a callback. The combinations are counted
 * first, only as far as the limit; if they fit, all are stepped through, otherwise the two
 * extremes, their neighbours and random draws are taken in that order. The vectors behind the
 * spans change or go away afterwards, so visit must copy what it wants to keep.
 */
#include "tests/power_failure/model/outcome_selection.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace lumbra::power_failure {
namespace {

// The number of combinations, or limit + 1 once it is past limit.
uint64_t combinations(std::span<const uint32_t> counts, uint64_t limit) {
    uint64_t product = 1;
    for (const uint32_t count : counts) {
        // Tests by division before multiplying. With limit 10, counts 3 and 4 give 3 > 11 / 4 = 2
        // and so 11, while 3 and 3 pass and give 9. A count must not be 0.
        if (product > (limit + 1) / count) return limit + 1;
        product *= count;
    }
    return product;
}

void everyCombination(std::span<const uint32_t> counts,
                      const std::function<void(std::span<const uint32_t>)>& visit) {
    std::vector<uint32_t> outcomes(counts.size(), 0);
    for (;;) {
        visit(outcomes);
        // Counts like an odometer with the first digit fastest: counts 2 and 3 give 00, 10, 01,
        // 11, 02, 12. A carry past the last digit ends it; without units there is one empty
        // combination.
        size_t digit = 0;
        while (digit < counts.size() && ++outcomes[digit] == counts[digit]) outcomes[digit++] = 0;
        if (digit == counts.size()) return;
    }
}

}  // namespace

Selection selectOutcomes(std::span<const uint32_t> counts, uint64_t limit, uint64_t seed,
                         const std::function<void(std::span<const uint32_t>)>& visit) {
    const uint64_t all = combinations(counts, limit);
    if (all <= limit) {
        everyCombination(counts, visit);
        return {all, true};
    }
    std::mt19937_64 random(seed);
    const size_t units = counts.size();
    std::vector<uint32_t> none(units, 0);
    std::vector<uint32_t> latest(units);
    std::ranges::transform(counts, latest.begin(), [](uint32_t count) { return count - 1; });

    Selection selection{0, false};
    const auto take = [&](std::span<const uint32_t> outcomes) {
        visit(outcomes);
        ++selection.states;
    };
    take(none);
    take(latest);
    // Half of what is left for the states one unit away from either end.
    std::vector<size_t> order(units);
    std::iota(order.begin(), order.end(), size_t{0});
    if (2 * units > (limit - 2) / 2) std::ranges::shuffle(order, random);
    // Each unit costs two states: limit 100 allows 24 units, 48 states, and leaves 50 for the
    // random draws.
    const size_t near = std::min<uint64_t>(units, (limit - 2) / 4);
    for (size_t i = 0; i < near; ++i) {
        std::vector<uint32_t> alone = none;
        alone[order[i]] = latest[order[i]];
        take(alone);
        std::vector<uint32_t> allBut = latest;
        allBut[order[i]] = 0;
        take(allBut);
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<uint32_t> outcomes(units);
    while (selection.states < limit) {
        // Drawn anew for each state, so the sample spreads from almost nothing on disk to almost
        // everything.
        const double reached = chance(random);
        for (size_t i = 0; i < units; ++i) {
            // A unit that reached the disk gets one of outcomes 1 to count - 1, so each count must
            // be at least 2.
            outcomes[i] = chance(random) < reached
                              ? static_cast<uint32_t>(1 + random() % (counts[i] - 1))
                              : 0;
        }
        take(outcomes);
    }
    return selection;
}

}  // namespace lumbra::power_failure
