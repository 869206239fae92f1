/*
 * Streams the decoded bytes of named entries to an output, with one decoded entry in memory at a
 * time. The run loads the plug-ins, opens the archive and sets up its decoders, then copies out
 * the entry table so that every name is settled before the first byte is written. After that a bad
 * entry costs only itself and worsens the exit code, while a failing output ends the run.
 */
#include "lumbra/commands/cat_command.h"

#include <memory>
#include <new>
#include <optional>

#include "common/terminal_text.h"
#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/plugins/plugin_decoders.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/terminal/encode_type_name.h"
#include "platform/utf16.h"
#include "reader/archive_reader.h"
#include "reader/open_archive.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;
using archive::ReaderStatus;

// Opening reads the table alone, so that the entries named cost what they hold, whatever the
// size of the archive. An archive the reader refuses is checked whole to say what is wrong.
std::unique_ptr<archive::OpenArchive> open(const std::string& path, ExitCode& failure,
                                           std::ostream& err) {
    // failure is written only on the way to a null result; a successful open leaves it as the
    // caller set it.
    std::unique_ptr<archive::OpenArchive> opened;
    const ReaderStatus status = archive::OpenArchive::openFile(platform::utf8ToUtf16(path), opened);
    if (status == ReaderStatus::ok) return opened;
    failure = kExitError;
    if (status == ReaderStatus::cannotOpen || status == ReaderStatus::readFailed) {
        err << "lumbra: " << terminalText(path) << ": " << archive::statusText(static_cast<int>(status)) << '\n';
    } else if (const auto checked = openArchive(path, err)) {
        // The full check could read the file, so this counts as faults. When it cannot,
        // openArchive has already said why and failure stays kExitError.
        printFaults(err, *checked);
        failure = kExitFaults;
    }
    return nullptr;
}

// The entries in the order named; nullopt after a message for each name that picks none.
std::optional<std::vector<const ArchiveEntry*>> lookUp(const CatRequest& request,
                                                       const std::vector<ArchiveEntry>& entries,
                                                       std::ostream& err) {
    const auto picked = entriesOfEachName(request.entryNames, entries, request.archivePath, err);
    if (!picked) return std::nullopt;
    std::vector<const ArchiveEntry*> chosen;
    // The pointers lead into the caller's entries, which must not grow or go away while they are
    // in use. A name that matches several entries yields just the first.
    for (const std::vector<uint32_t>& named : *picked) chosen.push_back(&entries[named.front()]);
    return chosen;
}

// Why the entry's bytes cannot be had, in the words of the other commands where they say it.
std::string faultText(ReaderStatus status, const ArchiveEntry& entry) {
    switch (status) {
        case ReaderStatus::crcMismatch:
            return "its data is damaged";
        case ReaderStatus::noDecoder:
            return "no loaded plug-in decodes encode type " + encodeTypeName(entry.encodeType);
        default:
            return archive::statusText(static_cast<int>(status));
    }
}

}  // namespace

ExitCode runCatCommand(const CatRequest& request, std::ostream& out, std::ostream& err) {
    // Declared before the archive and so destroyed after it: the archive, which is given plug-in
    // decoders below, is gone before the session ends.
    const PluginSession plugins(request.pluginDirectory);
    requireLoadedPlugins(plugins);
    ExitCode failure = kExitError;
    const auto archive = open(request.archivePath, failure, err);
    if (!archive) return failure;
    usePluginDecoders(archive->decoders());

    std::vector<ArchiveEntry> entries;
    for (uint32_t index = 0; index < archive->entryCount(); ++index) {
        entries.push_back(*archive->entry(index));
    }
    const auto chosen = lookUp(request, entries, err);
    if (!chosen) return kExitFaults;

    ExitCode result = kExitSound;
    archive::ByteBuffer contents;
    for (const ArchiveEntry* entry : *chosen) {
        // Starting from outOfMemory lets the empty catch work: a failed allocation leaves this
        // status in place, is reported below like any other fault, and the next entry still gets
        // its turn.
        ReaderStatus status = ReaderStatus::outOfMemory;
        try {
            archive::resizeForDecoding(contents, entry->decodedSize);
            status = archive->read(entry->index, contents);
        } catch (const std::bad_alloc&) {
        }
        if (status != ReaderStatus::ok) {
            err << "lumbra: " << terminalText(request.archivePath) << ": "
                << archive::entryNumber(entry->index) << " \"" << terminalName(*entry)
                << "\": not written: " << faultText(status, *entry)
                << '\n';
            result = worse(result, kExitFaults);
            continue;
        }
        out.write(reinterpret_cast<const char*>(contents.data()),
                  static_cast<std::streamsize>(contents.size()));
        // Flushing after each entry shows a failed output before the next one is decoded.
        // kExitError is returned even if earlier entries had only faults.
        if (!out.flush()) {
            err << "lumbra: writing to standard output failed\n";
            return kExitError;
        }
    }
    return result;
}

}  // namespace lumbra::cli
