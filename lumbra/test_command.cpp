/*
 * Decodes every entry of each archive in turn and returns the worst outcome.
 */
#include "lumbra/test_command.h"

#include "lumbra/archive_report.h"
#include "lumbra/counted_noun.h"
#include "lumbra/entry_decoding.h"
#include "lumbra/plugin_session.h"

namespace lumbra::cli {
namespace {

ExitCode testArchive(const std::string& path, std::ostream& out, std::ostream& err) {
    auto archive = openArchive(path, err);
    if (!archive) return kExitError;
    try {
        // Lives inside the try block so that its destructor erases the bar before either the error
        // message or the result is printed.
        ProgressBar progress(err, ProgressBar::wanted(archive->source.size()));
        decodeEntries(
            *archive, [](const archive::ArchiveEntry&) { return true; },
            [&](const archive::ArchiveEntry& entry, DecodedEntry& decoded) {
                // A damaged entry is recorded and decoding goes on, so one run can report several
                // faults. The verdict below is therefore read only after decodeEntries returns.
                if (!decoded.ok()) addEntryFault(*archive, entry, decoded.fault);
            },
            progress);
    } catch (const archive::ReadError& error) {
        err << "lumbra: " << path << ": " << error.what() << '\n';
        return kExitError;
    }
    const auto& index = archive->index;
    if (index.sound()) {
        out << path << ": OK (" << countedNoun(index.entries.size(), "entry", "entries") << ")\n";
        return kExitSound;
    }
    printFaults(out, *archive);
    out << path << ": " << countedNoun(index.faults.total(), "fault", "faults") << '\n';
    return kExitFaults;
}

}  // namespace

ExitCode runTestCommand(const std::vector<std::string>& paths, const std::string& pluginDirectory,
                        std::ostream& out, std::ostream& err) {
    // Loaded once, before the first archive is opened, and kept until the last one is done.
    const PluginSession plugins(pluginDirectory);
    requireLoadedPlugins(plugins);
    ExitCode result = kExitSound;
    // An archive that cannot be read does not stop the rest: outcomes 0, 2 and 1 give 2.
    for (const auto& path : paths) result = worse(result, testArchive(path, out, err));
    return result;
}

}  // namespace lumbra::cli
