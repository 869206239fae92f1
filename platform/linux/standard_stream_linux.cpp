#include <memory>

#include "platform/standard_stream.h"

namespace lumbra::platform {

// A Linux terminal decodes the UTF-8 bytes itself.
bool standardStreamIsConsole(StandardStream) { return false; }

std::unique_ptr<std::streambuf> consoleStreamBuffer(StandardStream) { return nullptr; }

}  // namespace lumbra::platform
