#include "edit/edit_failure.h"

namespace lumbra::edit {

const char* describe(EditFailureKind kind) {
    switch (kind) {
        case EditFailureKind::sourceChanged:
            return "the archive changed since it was read";
        case EditFailureKind::sourceUnreadable:
            return "the archive could not be read";
        case EditFailureKind::sourceDamaged:
            return "the entry to copy is damaged";
        case EditFailureKind::fileUnreadable:
            return "the file could not be read";
        case EditFailureKind::fileTooLarge:
            return "the file holds 4 GiB or more, more than an entry can";
        case EditFailureKind::fileTimeUnknown:
            return "the file's last-write time could not be taken";
        case EditFailureKind::unsupportedEncoding:
            return "no plug-in encodes that type and level";
        case EditFailureKind::maximumLengthFailed:
            return "the plug-ins did not give the encoded size";
        case EditFailureKind::encodeFailed:
            return "encoding failed";
        case EditFailureKind::decodedLengthFailed:
            return "the plug-ins did not give the decoded size of the pre-encoded data";
        case EditFailureKind::outOfMemory:
            return "out of memory";
        case EditFailureKind::archiveTooLarge:
            return "the archive would hold more than its format can count";
        case EditFailureKind::packerFailed:
            return "the manager's packer refused the entries";
        case EditFailureKind::writeFailed:
            return "the archive could not be written";
        case EditFailureKind::stopped:
            return "stopped before the archive was written";
    }
    return "unknown failure";
}

}  // namespace lumbra::edit
