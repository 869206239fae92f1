/*
 * Reads the opened archive again and hands it out only when the file's identity still equals the
 * stamp kept with the list and the new index is readable with the same number of entries.
 */
#include "tool/window/opened_source.h"

namespace brimforge {

namespace archive = lumbra::archive;
using lumbra::edit::EditFailure;
using lumbra::edit::EditFailureKind;

std::variant<ReopenedSource, EditFailure> ReopenSource(const ArchiveContents& opened) {
    const EditFailure changed{EditFailureKind::sourceChanged, std::nullopt, opened.path};
    if (lumbra::edit::identityOf(opened.path) != opened.stamp) return changed;
    auto source = archive::FileSource::open(opened.path);
    if (!source) return EditFailure{EditFailureKind::sourceUnreadable, std::nullopt, opened.path};
    try {
        archive::ArchiveIndex index = archive::readArchive(*source);
        const bool readable = index.sound() || index.soundButForItsHeaderBytes();
        if (!readable || index.entries.size() != opened.entries.size()) return changed;
        // The index leaves together with its source, so the caller owns both.
        return ReopenedSource{std::move(*source), std::move(index)};
    } catch (const archive::ReadError&) {
        return EditFailure{EditFailureKind::sourceUnreadable, std::nullopt, opened.path};
    }
}

}  // namespace brimforge
