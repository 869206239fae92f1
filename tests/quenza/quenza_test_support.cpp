/*
 * Runs the encoders and the decoder on whole buffers and returns plain byte vectors that tests can
 * compare. Both encoding wrappers allocate the bound, encode without progress and cut the buffer
 * to the produced length, throwing if the encoder fails.
 */
#include "tests/quenza/quenza_test_support.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <utility>

#include "plugins/quenza/decoder.h"
#include "plugins/quenza/quenza_format.h"
#include "plugins/quenza/search_encoder.h"
#include "plugins/quenza/stored_encoder.h"

namespace lumbra::test {
namespace {

Bytes trimmed(Bytes buffer, const quenza::Result& result) {
    if (!result.ok()) throw std::runtime_error("encoding failed although the bound was given");
    buffer.resize(result.length);
    return buffer;
}

}  // namespace

// Digits are paired across spaces, so "0 0" is one zero byte.
Bytes hex(std::string_view text) {
    Bytes out;
    std::string digits;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        digits += c;
        if (digits.size() == 2) {
            out.push_back(static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    if (!digits.empty()) throw std::invalid_argument("odd number of hex digits");
    return out;
}

// Lengths 0 and 1 both become {0, 0}, so finders that differ only in an unusable answer compare
// equal.
quenza::Match asWritten(quenza::Match match) {
    return match.length < quenza::kMinMatchLength ? quenza::Match{0, 0} : match;
}

// 36 is a 4-byte flag word plus 32 literals. 33 bytes give 64 / 32 * 36 = 72, and 0 gives 0.
size_t encodeBound(size_t sourceLength) { return (sourceLength + 31) / 32 * 36; }

template <class MatchFinder>
Bytes searchEncoded(const Bytes& source) {
    Bytes buffer(encodeBound(source.size()));
    const auto result = quenza::encodeSearch<MatchFinder>(view(source), view(buffer), kNoProgress);
    return trimmed(std::move(buffer), result);
}

// The template's body is visible only here, so each finder that tests use needs a line.
template Bytes searchEncoded<quenza::ExhaustiveMatchFinder>(const Bytes&);
template Bytes searchEncoded<quenza::ChainMatchFinder>(const Bytes&);

Bytes storedEncoded(const Bytes& source) {
    Bytes buffer(encodeBound(source.size()));
    const auto result = quenza::encodeStored(view(source), view(buffer), kNoProgress);
    return trimmed(std::move(buffer), result);
}

std::optional<Bytes> decoded(const Bytes& data, size_t expectedLength) {
    Bytes out(expectedLength);
    if (quenza::decode(view(data), view(out), kNoProgress) != quenza::Outcome::done) {
        return std::nullopt;
    }
    return out;
}

}  // namespace lumbra::test
