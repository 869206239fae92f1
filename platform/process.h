// The running program: its own path and its arguments as UTF-16 text.
#pragma once

#include <string>
#include <vector>

namespace lumbra::platform {

// The full path of the running program's file; empty when the system does not tell.
std::u16string programPath();

// The arguments after the program's own name, in the order given.
std::vector<std::u16string> programArguments(int argc, char** argv);

}  // namespace lumbra::platform
