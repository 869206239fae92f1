/*
 * Puts a console buffer into std::cout and std::cerr where one exists, and restores the original
 * buffers on destruction.
 */
#include "platform/standard_stream.h"

#include <iostream>

namespace lumbra::platform {

ConsoleRouting::ConsoleRouting()
    : output_(consoleStreamBuffer(StandardStream::output)),
      error_(consoleStreamBuffer(StandardStream::error)) {
    if (output_) originalOutput_ = std::cout.rdbuf(output_.get());
    if (error_) originalError_ = std::cerr.rdbuf(error_.get());
}

ConsoleRouting::~ConsoleRouting() {
    if (output_) {
        // Flushed before the swap, while the text still has its console buffer to leave through.
        std::cout.flush();
        std::cout.rdbuf(originalOutput_);
    }
    if (error_) {
        std::cerr.flush();
        std::cerr.rdbuf(originalError_);
    }
}

}  // namespace lumbra::platform
