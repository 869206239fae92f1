// Generated inputs that stress the match rule, and real files of the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace lumbra::test {

// No 2-byte sequence occurs twice, so search mode finds no match at all. At most 65280 bytes.
Bytes distinctPairs(size_t size);

struct SampleKind {
    friend void PrintTo(const SampleKind& kind, std::ostream* os) { *os << kind.name; }
    std::string name;
    std::function<Bytes(size_t size, uint32_t seed)> make;
};

// Random bytes; runs of every length, some beyond the longest match; short periods with
// mutations; word-based text; a 2- and a 4-letter alphabet (many equally long candidates);
// blocks repeated 1534 to 1537 bytes later; runs of one byte between a few others; and a mix
// of all of these.
const std::vector<SampleKind>& sampleKinds();

}  // namespace lumbra::test
