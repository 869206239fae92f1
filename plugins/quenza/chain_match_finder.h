// The shipped match finder: the same choice as the exhaustive scan at every position, found
// through an index of earlier positions.
//
// Every match of 3 bytes or more starts with the same 3 bytes as the position, so a hash
// chain over 3-byte prefixes, walked from the nearest entry outwards with a strict "longer
// wins" rule, finds the longest of them and the nearest among equals. A match of exactly 2
// bytes matters only when no longer one exists, and then it is the nearest occurrence of the
// 2-byte prefix, which a table over all 65536 byte pairs gives in one look-up. Offset 1 is
// tried first, as in the scan, and wins every tie.
//
// The index has a fixed size (a few hundred KiB, whatever the source length), is allocated
// once per finder and holds no position older than the window needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "plugins/quenza/match.h"

namespace lumbra::quenza {

class ChainMatchFinder {
public:
    explicit ChainMatchFinder(std::span<const std::byte> source);
    ~ChainMatchFinder();
    ChainMatchFinder(const ChainMatchFinder&) = delete;
    ChainMatchFinder& operator=(const ChainMatchFinder&) = delete;

    // As ExhaustiveMatchFinder::find, but positions must come in ascending order (each
    // position at most once): every position below the one asked for joins the index.
    Match find(uint32_t position, uint32_t limit);

private:
    struct Index;

    void indexUpTo(uint32_t position);
    uint32_t matchLength(uint32_t candidate, uint32_t position, uint32_t limit) const;

    std::span<const std::byte> source_;
    std::unique_ptr<Index> index_;
    uint32_t indexed_ = 0;  // positions below this one are in the index
};

}  // namespace lumbra::quenza
