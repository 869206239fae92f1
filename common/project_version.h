// The version of the toolchain's programs, as the build names it (the project's version).
#pragma once

#include <string_view>

namespace lumbra {

// "1.0.0": what `--version` prints after the program's name.
std::string_view projectVersion();

}  // namespace lumbra
