// The lumbra program: picks the command named by the first argument and runs it.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

// Whether the command that arguments name writes bytes, not text, to standard output, which
// must then not translate line ends. arguments: everything after the program's name.
bool writesBinaryOutput(std::span<const std::string> arguments);

// arguments: everything after the program's name. Results go to out, problems and progress
// to err.
ExitCode runProgram(std::span<const std::string> arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace lumbra::cli
