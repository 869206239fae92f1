/*
 * Checks archives by opening each one and decoding its entries through the loaded plug-ins.
 * Decoding faults are added to the same index that holds the reader's faults, so one look at the
 * index decides the verdict. The plug-ins are loaded once, before the first archive, and the exit
 * code is the worst result of all archives.
 */
#include "lumbra/commands/test_command.h"

#include "common/terminal_text.h"
#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoding.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/terminal/counted_noun.h"

namespace lumbra::cli {
namespace {

ExitCode testArchive(const std::string& path, std::ostream& out, std::ostream& err,
                     unsigned threads) {
    auto archive = openArchive(path, err);
    if (!archive) return kExitError;
    // Stored bytes are read during decoding, so a read error can still come after a successful
    // open. It ends this archive with kExitError, and faults gathered up to then are not printed.
    try {
        // Scoped to the try block, so the bar is gone before the result is printed.
        ProgressBar progress(err, ProgressBar::wanted(archive->source.size()));
        decodeEntries(
            *archive, [](const archive::ArchiveEntry&) { return true; },
            [&](const archive::ArchiveEntry& entry, DecodedEntry& decoded) {
                // Must happen before index.sound() is asked below, or an entry that fails to
                // decode would count as sound.
                if (!decoded.ok()) addEntryFault(*archive, entry, decoded.fault);
            },
            progress, {.threads = threads});
    } catch (const archive::ReadError& error) {
        err << "lumbra: " << terminalText(path) << ": " << error.what() << '\n';
        return kExitError;
    }
    const auto& index = archive->index;
    if (index.sound()) {
        out << terminalText(path) << ": OK (" << countedNoun(index.entries.size(), "entry", "entries") << ")\n";
        return kExitSound;
    }
    printFaults(out, *archive);
    out << terminalText(path) << ": " << countedNoun(index.faults.total(), "fault", "faults") << '\n';
    return kExitFaults;
}

}  // namespace

ExitCode runTestCommand(const std::vector<std::string>& paths, const std::string& pluginDirectory,
                        std::ostream& out, std::ostream& err, unsigned threads) {
    const PluginSession plugins(pluginDirectory);
    requireLoadedPlugins(plugins);
    ExitCode result = kExitSound;
    // A failing archive does not stop the loop; the ones after it are tested too.
    for (const auto& path : paths) result = worse(result, testArchive(path, out, err, threads));
    return result;
}

}  // namespace lumbra::cli
