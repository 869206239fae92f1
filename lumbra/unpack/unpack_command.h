// `lumbra unpack ARCHIVE [-o DIR] [-f]`: an archive becomes a folder that the packing tool
// packs back into the same bytes.
#pragma once

#include <ostream>
#include <string>

#include "lumbra/files/stop_request.h"
#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

// The names of the two files beside the entries' files.
inline constexpr char16_t kRebuildListName[] = u"list.txt";
inline constexpr char16_t kRebuildSettingsName[] = u"brimforge.ini";
// Beside a file that holds an entry's stored bytes: its decoded contents.
inline constexpr char16_t kDecodedSuffix[] = u".decoded";

struct UnpackRequest {
    std::string archivePath;
    std::string outputDirectory;  // empty: the archive's name without extension, here
    bool force = false;           // write into a folder that is not empty, replacing files
    std::string pluginDirectory;
    bool sync = true;  // false: the files are not made durable before they get their names
    StopRequest stopSignal = systemStopSignal;
    unsigned threads = 0;  // reading, decoding and the level search at once; 0: one per core
};

// A damaged archive (layout, fill, CRCs, data that does not decode) is not unpacked: its faults
// go to err and the result is kExitFaults. Otherwise every entry becomes a file of DIR with its
// stored last-write time, and list.txt and brimforge.ini say how to pack them again. Each entry
// that cannot come back exactly is named on err with the reason, and the result is then
// kExitFaults too; kExitSound means that the folder rebuilds the archive byte for byte.
// kExitError for usage and file errors. The files wait for their names in a staging folder
// inside DIR (see StagingFolder); a stop signal ends the run at the next entry as it ends
// extract's, with stoppedBySignal.
ExitCode runUnpackCommand(const UnpackRequest& request, std::ostream& out, std::ostream& err);

}  // namespace lumbra::cli
