// Runs the lumbra program's logic in this process, capturing what it prints.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "lumbra/program/program.h"

namespace lumbra::test {

struct LumbraOutcome {
    cli::ExitCode code;
    std::string out;
    std::string err;
};

inline LumbraOutcome runLumbra(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const cli::ExitCode code = cli::runProgram(arguments, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace lumbra::test
