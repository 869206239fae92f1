// What the Quenza algorithms report: why they stopped, and the length they reached.
#pragma once

#include <cstdint>

namespace lumbra::quenza {

enum class Outcome {
    done,
    noRoom,     // the destination is too small for the output
    cancelled,  // the progress callback asked to stop
    badData,    // the encoded data is not well formed or does not give the expected length
};

struct Result {
    Outcome outcome;
    // Encoders: bytes written. Decoded-length walk: the count reached, also when it fails.
    uint32_t length;

    bool ok() const { return outcome == Outcome::done; }
};

}  // namespace lumbra::quenza
