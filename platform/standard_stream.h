// Where the programs' standard output and error go, and how text reaches them. A Windows
// console takes characters: UTF-8 bytes written to it come out in the console's code page,
// garbled, so text goes there as UTF-16 through the console itself. A pipe, a file or a Linux
// terminal takes the UTF-8 bytes as they are. Names and paths arrive here escaped
// (common/terminal_text.h), so the controls that reach a console are the programs' own: line
// ends and the progress line's own redrawing.
#pragma once

#include <memory>
#include <streambuf>

namespace lumbra::platform {

enum class StandardStream { output, error };

// True when the stream is a console that takes characters (only ever on Windows).
bool standardStreamIsConsole(StandardStream stream);

// A stream buffer that writes UTF-8 text to the stream's console as characters; nullptr when
// the stream is no such console and takes the bytes unchanged.
std::unique_ptr<std::streambuf> consoleStreamBuffer(StandardStream stream);

// For as long as it lives, std::cout and std::cerr write through the console where they are
// one; main makes one before any output, so that everything the program prints is readable.
class ConsoleRouting {
public:
    ConsoleRouting();
    // Flushes what is still buffered and gives the streams their own buffers back.
    ~ConsoleRouting();

    ConsoleRouting(const ConsoleRouting&) = delete;
    ConsoleRouting& operator=(const ConsoleRouting&) = delete;

private:
    std::unique_ptr<std::streambuf> output_;
    std::unique_ptr<std::streambuf> error_;
    std::streambuf* originalOutput_ = nullptr;
    std::streambuf* originalError_ = nullptr;
};

}  // namespace lumbra::platform
