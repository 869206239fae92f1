/*
 * Compresses in one forward pass: each answer of the finder sends either one byte or a match to
 * GroupWriter and moves the position past it, so find() is not asked about positions inside a
 * match. finish() comes last because it writes the flag word of a group still open.
 */
#include "plugins/quenza/search_encoder.h"

#include <algorithm>

#include "plugins/quenza/group_writer.h"
#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {

template <class MatchFinder>
Result encodeSearch(std::span<const std::byte> source, std::span<std::byte> destination,
                    const plugin::Progress& progress) {
    if (destination.size() < kFlagWordSize + 1) return {Outcome::noRoom, 0};
    const auto sourceLength = static_cast<uint32_t>(source.size());
    GroupWriter writer(destination);
    // The result can be ignored: the size test left room for the flag word and this byte.
    writer.putLiteral(source[0]);
    MatchFinder finder(source);
    uint64_t nextReport = progress.enabled() ? 0 : UINT64_MAX;
    uint32_t position = 1;
    while (position < sourceLength) {
        if (position >= nextReport) {
            if (!progress.report(position, sourceLength)) return {Outcome::cancelled, 0};
            nextReport = uint64_t{position} + kProgressInterval;
        }
        // Caps a long run at what two length bytes hold: 70000 equal bytes become a literal, a
        // match of 65535 and one of 4464.
        const uint32_t limit = std::min(sourceLength - position, kMaxLength);
        const Match match = finder.find(position, limit);
        if (match.length < kMinMatchLength) {
            if (!writer.putLiteral(source[position])) return {Outcome::noRoom, 0};
            ++position;
        } else {
            if (!writer.putMatch(match.length, match.offset)) return {Outcome::noRoom, 0};
            position += match.length;
        }
    }
    return {Outcome::done, writer.finish()};
}

// The template's body is visible only here, so another finder needs its own instantiation.
template Result encodeSearch<ExhaustiveMatchFinder>(std::span<const std::byte>,
                                                    std::span<std::byte>,
                                                    const plugin::Progress&);
template Result encodeSearch<ChainMatchFinder>(std::span<const std::byte>, std::span<std::byte>,
                                               const plugin::Progress&);

}  // namespace lumbra::quenza
