// `lumbra test FILE...`: every check of the reader, plus decoding every entry.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

// For each archive prints "FILE: OK (N entries)" or each fault and "FILE: N faults" on out.
// The plug-ins of pluginDirectory decode; an entry of a type that none of them decodes is a
// fault. kExitSound only when every archive is sound; kExitError when one cannot be read.
// threads decode at once (0: one per core); what is printed does not depend on it.
ExitCode runTestCommand(const std::vector<std::string>& paths, const std::string& pluginDirectory,
                        std::ostream& out, std::ostream& err, unsigned threads = 0);

}  // namespace lumbra::cli
