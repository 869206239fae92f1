// Opening an archive for a command, and telling people what is wrong with it.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "edit/held_archive.h"
#include "lumbra/terminal/progress_bar.h"
#include "reader/archive_reader.h"

namespace lumbra::cli {

struct OpenedArchive {
    std::string name;  // as the user gave it, for messages
    archive::FileSource source;
    archive::ArchiveIndex index;
};

// Opens and reads the archive at path (UTF-8), showing progress on a large one: through the
// file, or held, read whole on every core for an edit (see edit::readArchiveFile). nullopt,
// after a message on err, when the file cannot be opened or read.
std::optional<OpenedArchive> openArchive(const std::string& path, std::ostream& err,
                                        edit::ArchiveReading reading = edit::ArchiveReading::throughTheFile);

// One line per kept fault, "a.pak: entry 2 "b.txt", byte 1234: message", and a line for
// faults beyond those kept.
void printFaults(std::ostream& out, const OpenedArchive& archive);

// How a fault found by a command (not by the reader) is added: at the entry's data.
void addEntryFault(OpenedArchive& archive, const archive::ArchiveEntry& entry,
                   std::string message);

}  // namespace lumbra::cli
