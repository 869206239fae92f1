// Small helpers shared by the Quenza suites: byte views, hex literals and one-call wrappers
// around the codec library.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "plugins/common/codec.h"
#include "plugins/quenza/match.h"
#include "plugins/quenza/quenza_result.h"
#include "tests/support/files.h"

namespace lumbra::test {

inline std::span<const std::byte> view(const Bytes& bytes) {
    return std::as_bytes(std::span(bytes));
}
inline std::span<std::byte> view(Bytes& bytes) { return std::as_writable_bytes(std::span(bytes)); }

// "00 0a FF" -> {0x00, 0x0A, 0xFF}; spaces are ignored.
Bytes hex(std::string_view text);

inline const plugin::Progress kNoProgress{nullptr, 0};

// Level 5 output through the given finder, into a destination of the plug-in's bound.
template <class MatchFinder>
Bytes searchEncoded(const Bytes& source);

// Stored-group output.
Bytes storedEncoded(const Bytes& source);

// The decoded bytes when data decodes to exactly expectedLength bytes; nullopt otherwise.
std::optional<Bytes> decoded(const Bytes& data, size_t expectedLength);

// A finder's answer as the encoder uses it: anything shorter than 2 bytes is a literal.
quenza::Match asWritten(quenza::Match match);

// The capacity the plug-in asks for: 36 bytes for every 32 source bytes started.
size_t encodeBound(size_t sourceLength);

}  // namespace lumbra::test
