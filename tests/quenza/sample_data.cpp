#include "tests/quenza/sample_data.h"

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>

namespace lumbra::test {
namespace {

using Random = std::mt19937;

// The distribution includes both ends, hence bound - 1: a bound of 24 gives 0 to 23. The bound
// must be at least 1, as 0 - 1 wraps to the largest uint32_t.
uint32_t below(Random& random, uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
}

uint8_t anyByte(Random& random) { return static_cast<uint8_t>(random()); }

Bytes runs(size_t size, uint32_t seed) {
    Random random(seed);
    Bytes out;
    while (out.size() < size) {
        const uint32_t kind = below(random, 100);
        // About two runs in a hundred get 65530 to 135529 bytes, the others 1 to 300.
        const size_t length = kind < 2 ? 65530 + below(random, 70000) : 1 + below(random, 300);
        out.insert(out.end(), std::min(length, size - out.size()), anyByte(random));
    }
    return out;
}

Bytes periodic(size_t size, uint32_t seed) {
    Random random(seed);
    Bytes out;
    while (out.size() < size) {
        Bytes pattern(1 + below(random, 40));
        for (auto& b : pattern) b = anyByte(random);
        const size_t length = 1 + below(random, 5000);
        for (size_t i = 0; i < length && out.size() < size; ++i) {
            // A mutation changes the output but not the pattern, so the old period resumes with
            // the next byte.
            out.push_back(below(random, 200) == 0 ? anyByte(random) : pattern[i % pattern.size()]);
        }
    }
    return out;
}

// The smaller of two draws makes low indexes common: the first word has a chance of 47 in 576, the
// last only 1 in 576.
Bytes words(size_t size, uint32_t seed) {
    static const std::array<const char*, 24> kWords = {
        "the ", "of ", "and ", "a ", "to ", "in ", "is ", "that ", "for ", "it ", "as ", "with ",
        "match ", "offset ", "length ", "window ", "group ", "flag ", "literal ", "byte ",
        "encoder ", "decoder ", ".\n", ", "};
    Random random(seed);
    Bytes out;
    while (out.size() < size) {
        // Skewed towards the first words, as in natural text.
        const uint32_t index = std::min(below(random, 24), below(random, 24));
        const std::string_view word = kWords[index];
        out.insert(out.end(), word.begin(), word.end());
    }
    // The last word may overshoot the size, so this only ever cuts.
    out.resize(size);
    return out;
}

Bytes smallAlphabet(size_t size, uint32_t seed, uint32_t letters) {
    Random random(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<uint8_t>('a' + below(random, letters));
    return out;
}

// Blocks that come back exactly at the window's edge and just beyond it.
Bytes windowEdges(size_t size, uint32_t seed) {
    Random random(seed);
    Bytes out = randomBytes(size, seed);
    // The bound covers the farthest write: 1537 + 301 bytes from at end at most at size. Steps of
    // at least 2000 start each source behind the previous copy, so no block is copied twice.
    for (size_t at = 0; at + 1537 + 300 < size; at += 2000 + below(random, 2000)) {
        const size_t length = 2 + below(random, 300);
        const size_t distance = 1534 + below(random, 4);
        std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(at), length,
                    out.begin() + static_cast<std::ptrdiff_t>(at + distance));
    }
    return out;
}

// Runs of one byte (spaces, or zeros) of every length up to a few dozen, each followed by
// one of a few bytes, as indentation in sources and padding in programs are: many earlier runs
// of the same byte, shorter, as long and longer than the one at hand, with the same byte or
// another one after them.
Bytes sameByteRuns(size_t size, uint32_t seed) {
    Random random(seed);
    const uint8_t filler = below(random, 2) == 0 ? ' ' : 0;
    Bytes out;
    while (out.size() < size) {
        const uint32_t length = below(random, 8) == 0 ? below(random, 200) : below(random, 24);
        out.insert(out.end(), std::min<size_t>(length, size - out.size()), filler);
        if (out.size() < size) out.push_back(static_cast<uint8_t>('a' + below(random, 4)));
    }
    return out;
}

// Declared early because the table names mixed while its body reads the table.
Bytes mixed(size_t size, uint32_t seed);

const std::vector<SampleKind> kKinds = {
    {"Random", [](size_t size, uint32_t seed) { return randomBytes(size, seed); }},
    {"Runs", runs},
    {"Periodic", periodic},
    {"Words", words},
    {"TwoLetters", [](size_t size, uint32_t seed) { return smallAlphabet(size, seed, 2); }},
    {"FourLetters", [](size_t size, uint32_t seed) { return smallAlphabet(size, seed, 4); }},
    {"WindowEdges", windowEdges},
    {"SameByteRuns", sameByteRuns},
    {"Mixed", mixed},
};

// Pieces of every other kind, one after the other, so that matches cross their borders.
Bytes mixed(size_t size, uint32_t seed) {
    Random random(seed);
    Bytes out;
    while (out.size() < size) {
        const SampleKind& kind = kKinds[below(random, static_cast<uint32_t>(kKinds.size() - 1))];
        // A piece has 1 to 6000 bytes, capped at what is left, so the loop always advances and
        // ends exactly on size.
        const Bytes piece = kind.make(std::min<size_t>(1 + below(random, 6000), size - out.size()),
                                      static_cast<uint32_t>(random()));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

}  // namespace

Bytes distinctPairs(size_t size) {
    // a, a+1, a, a+2, ..., a, 255 for each a: every pair (a, b) and (b, a) with a < b once.
    Bytes out;
    // Within a row each b is followed by a again; only 255 is followed by the next row's a, which
    // supplies the pair (255, a + 1).
    for (uint32_t a = 0; a < 256 && out.size() < size; ++a) {
        for (uint32_t b = a + 1; b < 256 && out.size() < size; ++b) {
            out.push_back(static_cast<uint8_t>(a));
            if (out.size() < size) out.push_back(static_cast<uint8_t>(b));
        }
    }
    // The rows hold 2 x (255 + 254 + ... + 1) = 65280 bytes, so 65281 is the first size that
    // throws.
    if (out.size() < size) throw std::invalid_argument("no such sequence that long");
    return out;
}

const std::vector<SampleKind>& sampleKinds() { return kKinds; }

}  // namespace lumbra::test
