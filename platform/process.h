// The running program: its own path and its arguments as UTF-16 or UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace lumbra::platform {

// The full path of the running program's file; empty when the system does not tell.
std::u16string programPath();

// The arguments after the program's own name, in the order given.
std::vector<std::u16string> programArguments(int argc, char** argv);

// The same as UTF-8, for a program that keeps its arguments as 8-bit text. On Linux they are
// the bytes given, UTF-8 or not: converted for a file call they become what programArguments
// gives, but a message can still show a name that is no UTF-8 byte for byte.
std::vector<std::string> programArgumentsUtf8(int argc, char** argv);

// How many processors the running program may use: those its affinity allows, which a
// container or a launcher may have narrowed to fewer than the machine has. At least 1.
unsigned usableProcessors();

}  // namespace lumbra::platform
