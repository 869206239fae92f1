// Search mode: greedy back-reference compression. At each position the encoder takes the
// match that the finder reports (the longest within the window, the nearest of equally long
// ones) when it is at least kMinMatchLength long, and a literal otherwise. The first byte is
// always a literal. The output is fixed to the byte by that rule, whichever finder is used.
#pragma once

#include <cstddef>
#include <span>

#include "plugins/common/codec.h"
#include "plugins/quenza/chain_match_finder.h"
#include "plugins/quenza/exhaustive_match_finder.h"
#include "plugins/quenza/quenza_result.h"

namespace lumbra::quenza {

// source must hold at least 1 byte. Fails with noRoom when destination has fewer than 5 bytes
// (nothing written) or at the first item that does not fit (the destination then holds part
// of the output). Reports progress at the start of an item whenever the position has reached
// the next report point: first at position 1, then one interval after the last report. The
// final report (source length) is the caller's.
template <class MatchFinder>
Result encodeSearch(std::span<const std::byte> source, std::span<std::byte> destination,
                    const plugin::Progress& progress);

extern template Result encodeSearch<ExhaustiveMatchFinder>(std::span<const std::byte>,
                                                           std::span<std::byte>,
                                                           const plugin::Progress&);
extern template Result encodeSearch<ChainMatchFinder>(std::span<const std::byte>,
                                                      std::span<std::byte>,
                                                      const plugin::Progress&);

}  // namespace lumbra::quenza
