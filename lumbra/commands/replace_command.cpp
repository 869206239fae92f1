#include "lumbra/commands/edit_commands.h"
#include "lumbra/entries/entry_decoding.h"
#include "lumbra/unpack/encode_level.h"
#include "platform/readable_file.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// The level that encodes the entry's contents into its stored bytes, as unpack finds it for
// the list it writes; nullopt when none does (or no plug-in decodes the type).
std::optional<int32_t> levelOfStoredBytes(ArchiveEdit& edit, const archive::ArchiveEntry& entry) {
    if (!decodableByPlugins(entry)) return std::nullopt;
    const archive::ByteBuffer stored = archive::readStoredBytes(edit.archive().source, entry);
    const DecodedEntry decoded = decodeEntry(entry, stored);
    if (!decoded.ok()) return std::nullopt;
    return reproducingLevel(entry.encodeType, levelsOf(edit.encodePairs(), entry.encodeType),
                            decoded.bytes, stored);
}

void replaceEntry(ArchiveEdit& edit, const std::string& entryName, const std::string& file,
                  EncodingChoice choice) {
    const auto index = edit.entryNamed(entryName);
    const std::u16string path = platform::utf8ToUtf16(file);
    if (!platform::ReadableFile::open(path)) edit.refuse(file + ": cannot be read as a file");
    if (!index || edit.refused()) return;

    const archive::ArchiveEntry& entry = edit.archive().index.entries[*index];
    const int32_t type = choice.type.value_or(entry.encodeType);
    std::optional<int32_t> level = choice.level;
    if (!level && !choice.type) level = levelOfStoredBytes(edit, entry);
    // Data of another encoder, or a type chosen anew: the type's strongest level.
    if (!level) level = edit.highestLevel(type, entryName);
    if (!level || !edit.encodes(type, *level, entryName)) return;
    edit.plan().entries[*index].origin = edit::FileEntry{path, type, *level, false};
}

}  // namespace

ExitCode runReplaceCommand(const EditRequest& request, const std::string& entryName,
                           const std::string& file, EncodingChoice choice, std::ostream& out,
                           std::ostream& err) {
    return runArchiveEdit(
        request, [&](ArchiveEdit& edit) { replaceEntry(edit, entryName, file, choice); }, out, err);
}

}  // namespace lumbra::cli
