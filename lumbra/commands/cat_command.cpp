#include "lumbra/commands/cat_command.h"

#include <optional>

#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoder.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/plugins/plugin_session.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;

// The entries in the order named; nullopt after a message for each name that picks none.
std::optional<std::vector<const ArchiveEntry*>> lookUp(const CatRequest& request,
                                                       const OpenedArchive& archive,
                                                       std::ostream& err) {
    std::vector<const ArchiveEntry*> chosen;
    bool allFound = true;
    for (const auto& name : request.entryNames) {
        const std::vector<uint32_t> named = entriesNamed(name, archive.index.entries);
        if (named.empty()) {
            err << "lumbra: " << archive.name << ": no entry is named " << name << '\n';
            allFound = false;
            continue;
        }
        chosen.push_back(&archive.index.entries[named.front()]);
    }
    if (!allFound) return std::nullopt;
    return chosen;
}

// The entry's decoded bytes, or the reason there are none.
DecodedEntry decoded(OpenedArchive& archive, const ArchiveEntry& entry) {
    if (!entry.dataSound) return {{}, "its data is damaged"};
    return decodeEntry(entry, archive::readStoredBytes(archive.source, entry));
}

}  // namespace

ExitCode runCatCommand(const CatRequest& request, std::ostream& out, std::ostream& err) {
    const PluginSession plugins(request.pluginDirectory);
    requireLoadedPlugins(plugins);
    auto archive = openArchive(request.archivePath, err);
    if (!archive) return kExitError;
    if (!archive->index.tableFound) {
        printFaults(err, *archive);
        return kExitFaults;
    }
    const auto chosen = lookUp(request, *archive, err);
    if (!chosen) return kExitFaults;

    ExitCode result = kExitSound;
    try {
        for (const ArchiveEntry* entry : *chosen) {
            const DecodedEntry contents = decoded(*archive, *entry);
            if (!contents.ok()) {
                err << "lumbra: " << request.archivePath << ": " << archive::entryNumber(entry->index)
                    << " \"" << displayName(*entry) << "\": not written: " << contents.fault << '\n';
                result = worse(result, kExitFaults);
                continue;
            }
            out.write(reinterpret_cast<const char*>(contents.bytes.data()),
                      static_cast<std::streamsize>(contents.bytes.size()));
            if (!out.flush()) {
                err << "lumbra: writing to standard output failed\n";
                return kExitError;
            }
        }
    } catch (const archive::ReadError& error) {
        err << "lumbra: " << request.archivePath << ": " << error.what() << '\n';
        return kExitError;
    }
    return result;
}

}  // namespace lumbra::cli
