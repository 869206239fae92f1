/*
 * Checks the file's identity against the stamp kept at opening, reads it again, then checks the
 * index it got, handing back either the archive or a failure that names its path.
 */
#include "tool/window/opened_source.h"

namespace brimforge {

namespace archive = lumbra::archive;
using lumbra::edit::EditFailure;
using lumbra::edit::EditFailureKind;

std::variant<ReopenedSource, EditFailure> ReopenSource(const ArchiveContents& opened,
                                                       lumbra::edit::ArchiveReading reading) {
    const EditFailure changed{EditFailureKind::sourceChanged, std::nullopt, opened.path};
    const EditFailure unreadable{EditFailureKind::sourceUnreadable, std::nullopt, opened.path};
    if (lumbra::edit::identityOf(opened.path) != opened.stamp) return changed;
    try {
        auto reopened = lumbra::edit::readArchiveFile(opened.path, reading);
        if (!reopened) return unreadable;
        const archive::ArchiveIndex& index = reopened->index;
        // The file can still change between the identity check and the read, so the index is
        // tested too: 5 entries listed but 4 read back counts as changed.
        const bool readable = index.sound() || index.soundButForItsHeaderBytes();
        if (!readable || index.entries.size() != opened.entries.size()) return changed;
        return std::move(*reopened);
    } catch (const archive::ReadError&) {
        // A read that throws ends like one that returns nothing, so callers handle a single
        // unreadable result.
        return unreadable;
    }
}

}  // namespace brimforge
