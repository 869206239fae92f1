#include "platform/utf8_stream_decoder.h"

#include <cstdint>

#include "platform/utf16.h"

namespace lumbra::platform {
namespace {

// How many bytes the sequence that this lead byte opens has; 0 for a byte that opens none.
size_t sequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Where the unfinished sequence at the end of text begins: text.size() when the text ends on a
// whole code point, or on a malformed byte that more bytes cannot mend.
size_t unfinishedTail(std::string_view text) {
    const size_t lookBack = text.size() < 3 ? text.size() : 3;
    for (size_t back = 1; back <= lookBack; ++back) {
        const auto byte = static_cast<uint8_t>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;
        return sequenceLength(byte) > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

std::u16string Utf8StreamDecoder::decode(std::string_view piece) {
    pending_.append(piece);
    const size_t complete = unfinishedTail(pending_);
    std::u16string text = utf8ToUtf16(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
    return text;
}

std::u16string Utf8StreamDecoder::finish() {
    std::u16string text = utf8ToUtf16(pending_);
    pending_.clear();
    return text;
}

}  // namespace lumbra::platform
