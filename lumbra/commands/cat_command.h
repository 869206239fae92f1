// `lumbra cat ARCHIVE ENTRY...`: the decoded bytes of entries on standard output.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

struct CatRequest {
    std::string archivePath;
    std::vector<std::string> entryNames;  // "name.ext", matched as extract matches them
    std::string pluginDirectory;
};

// Writes the decoded bytes of each named entry to out, in the order named (an entry named twice
// is written twice). A name picks the first entry, in table order, that extract would write
// under it. Every name is looked up before anything is written: when one matches no entry,
// nothing is written and the result is kExitFaults. An entry whose data is damaged or does not
// decode is left out whole, with a message on err, and the result is kExitFaults; the others are
// still written. kExitError when the archive cannot be read or out takes no more bytes.
ExitCode runCatCommand(const CatRequest& request, std::ostream& out, std::ostream& err);

}  // namespace lumbra::cli
