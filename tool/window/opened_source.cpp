#include "tool/window/opened_source.h"

#include "edit/held_archive.h"

namespace brimforge {

namespace archive = lumbra::archive;
using lumbra::edit::EditFailure;
using lumbra::edit::EditFailureKind;

namespace {

std::optional<ReopenedSource> read(std::u16string_view path, ReopenedBytes bytes) {
    if (bytes == ReopenedBytes::held) {
        auto held = lumbra::edit::readHeldArchive(path);
        if (!held) return std::nullopt;
        return ReopenedSource{std::move(held->source), std::move(held->index)};
    }
    auto source = archive::FileSource::open(path);
    if (!source) return std::nullopt;
    archive::ArchiveIndex index = archive::readArchive(*source);
    return ReopenedSource{std::move(*source), std::move(index)};
}

}  // namespace

std::variant<ReopenedSource, EditFailure> ReopenSource(const ArchiveContents& opened, ReopenedBytes bytes) {
    const EditFailure changed{EditFailureKind::sourceChanged, std::nullopt, opened.path};
    const EditFailure unreadable{EditFailureKind::sourceUnreadable, std::nullopt, opened.path};
    if (lumbra::edit::identityOf(opened.path) != opened.stamp) return changed;
    try {
        auto reopened = read(opened.path, bytes);
        if (!reopened) return unreadable;
        const archive::ArchiveIndex& index = reopened->index;
        const bool readable = index.sound() || index.soundButForItsHeaderBytes();
        if (!readable || index.entries.size() != opened.entries.size()) return changed;
        return std::move(*reopened);
    } catch (const archive::ReadError&) {
        return unreadable;
    }
}

}  // namespace brimforge
