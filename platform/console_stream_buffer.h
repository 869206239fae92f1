// The stream buffer behind std::cout and std::cerr when they are a console that takes
// characters rather than bytes: the programs write UTF-8 as everywhere else, and the console is
// handed whole code points as UTF-16.
#pragma once

#include <array>
#include <functional>
#include <streambuf>
#include <string_view>

#include "platform/utf8_stream_decoder.h"

namespace lumbra::platform {

class ConsoleStreamBuffer : public std::streambuf {
public:
    // writeCharacters receives whole code points only; it returns false when the console
    // refused them, which the stream then reports as a failed write.
    using CharacterWriter = std::function<bool(std::u16string_view)>;

    explicit ConsoleStreamBuffer(CharacterWriter writeCharacters);
    // Writes what is buffered; an unfinished code point at the very end becomes U+FFFD.
    ~ConsoleStreamBuffer() override;

    ConsoleStreamBuffer(const ConsoleStreamBuffer&) = delete;
    ConsoleStreamBuffer& operator=(const ConsoleStreamBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool writeBuffered();

    CharacterWriter writeCharacters_;
    Utf8StreamDecoder decoder_;
    std::array<char, 4096> buffer_{};
};

}  // namespace lumbra::platform
