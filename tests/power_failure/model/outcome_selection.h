// Which crash states of a crash point are checked: all of them while they are few, else a
// seeded sample that always holds the states nearest the run itself.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lumbra::power_failure {

struct Selection {
    uint64_t states = 0;
    bool exhaustive = false;
};

// Calls visit once for each combination of outcomes chosen (outcomes[i] < counts[i]). When
// the combinations number at most limit, every one; otherwise limit of them: nothing reached
// the disk, everything did, each unit alone, everything but each unit (as many of those as
// fit, chosen at random where not all do), and random combinations for the rest, each drawn
// with its own chance that a unit reached the disk. The same seed picks the same states.
Selection selectOutcomes(std::span<const uint32_t> counts, uint64_t limit, uint64_t seed,
                         const std::function<void(std::span<const uint32_t>)>& visit);

}  // namespace lumbra::power_failure
