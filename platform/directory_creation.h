// Making the folder a program writes into.
#pragma once

#include <string_view>
#include <system_error>

namespace lumbra::platform {

// Makes the folder at path together with every missing folder above it. No error when it is a
// folder already; otherwise the system's reason why it is not one afterwards.
std::error_code createDirectories(std::u16string_view path);

}  // namespace lumbra::platform
