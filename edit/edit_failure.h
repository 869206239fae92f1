// Why an edit could not be written, as a value: the caller words it for its own users (a line
// on a terminal, a message box in a window).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumbra::edit {

enum class EditFailureKind {
    sourceChanged,       // the source archive is not what was opened (its bytes, length or time)
    sourceUnreadable,    // the source archive could not be read
    sourceDamaged,       // an entry to copy has no sound data (or is not in the source)
    fileUnreadable,      // a file could not be opened or read whole
    fileTooLarge,        // a file of 4 GiB or more, more than an entry's size can say
    fileTimeUnknown,     // a file's last-write time could not be taken
    unsupportedEncoding, // no plug-in encodes the entry's type and level
    maximumLengthFailed, // the plug-ins would not say how large the encoded data can be
    encodeFailed,
    decodedLengthFailed, // pre-encoded data whose decoded length the plug-ins cannot find
    outOfMemory,
    archiveTooLarge,     // more entries than the format counts, or a data area past 4 GiB
    packerFailed,        // the manager's packer refused to be created or to take an entry
    writeFailed,         // the archive could not be written (nothing replaced the target)
    stopped,             // the caller asked it to stop before the archive was saved
};

struct EditFailure {
    EditFailureKind kind;
    // the position in the plan it concerns, if any; for `stopped`, the entries ready before it
    std::optional<uint32_t> entry;
    std::u16string path;            // the file it concerns: an entry's file, the source or the target
};

// A short English description of the kind, for programs that have no words of their own.
const char* describe(EditFailureKind kind);

}  // namespace lumbra::edit
