// The lumbra program: picks the command named by the first argument and runs it.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

// arguments: everything after the program's name. Results go to out, problems and progress
// to err.
ExitCode runProgram(std::span<const std::string> arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace lumbra::cli
