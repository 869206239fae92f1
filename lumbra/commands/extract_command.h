// `lumbra extract FILE [-o DIR] [-f] [ENTRY...]`: the decoded entries as files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lumbra/files/stop_request.h"
#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

struct ExtractRequest {
    std::string archivePath;
    std::string outputDirectory = ".";  // created when missing
    std::vector<std::string> entryNames;  // "name.ext" as shown by `list`; empty: every entry
    bool overwrite = false;
    std::string pluginDirectory;
    unsigned threads = 0;  // decoding at once; 0: one per core
    bool sync = true;      // false: the files are not made durable before they get their names
    StopRequest stopSignal = systemStopSignal;
};

// Writes each chosen entry whose data is sound as DIR/name.ext, with the stored last-write
// time. A file appears only once it is complete; an existing one is replaced only with
// `overwrite`. Names that could leave DIR, duplicates and damaged or undecodable entries are
// refused with a message on err and the rest go on. kExitFaults when the archive or an entry
// is at fault, kExitError for a usage or file error (also an existing file not replaced).
// The files wait for their names in a staging folder inside DIR (see StagingFolder). A stop
// signal ends it at the next entry: the files named so far stay, the others are removed, a
// line on err says how far it got, and the result is stoppedBySignal.
ExitCode runExtractCommand(const ExtractRequest& request, std::ostream& out, std::ostream& err);

}  // namespace lumbra::cli
