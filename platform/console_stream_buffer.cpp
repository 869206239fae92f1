/*
 * Collects UTF-8 bytes and passes them to the writer as UTF-16, with the decoder carrying an
 * unfinished code point from one flush to the next.
 */
#include "platform/console_stream_buffer.h"

#include <string>
#include <utility>

namespace lumbra::platform {

ConsoleStreamBuffer::ConsoleStreamBuffer(CharacterWriter writeCharacters)
    : writeCharacters_(std::move(writeCharacters)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

ConsoleStreamBuffer::~ConsoleStreamBuffer() {
    writeBuffered();
    const std::u16string rest = decoder_.finish();
    if (!rest.empty()) writeCharacters_(rest);
}

ConsoleStreamBuffer::int_type ConsoleStreamBuffer::overflow(int_type c) {
    if (!writeBuffered()) return traits_type::eof();
    // An eof argument asks only for a flush, and returning eof would report failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int ConsoleStreamBuffer::sync() { return writeBuffered() ? 0 : -1; }

bool ConsoleStreamBuffer::writeBuffered() {
    const std::u16string text =
        decoder_.decode(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())));
    // The buffer is emptied even when the writer then refuses the text, so nothing is sent twice.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return text.empty() || writeCharacters_(text);
}

}  // namespace lumbra::platform
