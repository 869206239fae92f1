/*
 * Runs the unpack command from request to exit code. The plug-ins are loaded and the archive is
 * opened and checked in full before the output folder is touched, so a damaged archive leaves it
 * as it was. Then the folder is cleared of old staging, tested and prepared, and Unpacking does
 * the work through a new staging folder. Results go to out, problems to err.
 */
#include "lumbra/unpack/unpack_command.h"

#include "common/terminal_text.h"
#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoding.h"
#include "lumbra/files/output_folder.h"
#include "lumbra/files/staging_folder.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/terminal/counted_noun.h"
#include "lumbra/unpack/unpack_folder.h"
#include "lumbra/unpack/unpacking.h"
#include "platform/file_status.h"
#include "platform/utf16.h"

namespace lumbra::cli {
ExitCode runUnpackCommand(const UnpackRequest& request, std::ostream& out, std::ostream& err) {
    const std::string folder = outputFolderOf(request);
    const PluginSession plugins(request.pluginDirectory);
    requireLoadedPlugins(plugins);
    auto archive = openArchive(request.archivePath, err);
    if (!archive) return kExitError;
    try {
        // The decoding pass runs only on an index without other faults; the same test after it
        // catches what decoding found.
        if (archive->index.soundButForItsHeaderBytes()) findDecodingFaults(*archive, err, request.threads);
        if (!archive->index.soundButForItsHeaderBytes()) {
            printFaults(err, *archive);
            err << "lumbra: " << terminalText(request.archivePath) << " is damaged; nothing was unpacked\n";
            return kExitFaults;
        }
        // What an interrupted unpack left goes first, so that it does not count as something
        // the folder holds.
        if (platform::pathKind(platform::utf8ToUtf16(folder)) == platform::PathKind::directory) {
            removeAbandonedStaging(platform::utf8ToUtf16(folder), err);
        }
        // The order matters: the folder is prepared only once it is known that it may take files.
        if (!folderMayTakeFiles(folder, request.force, err) || !prepareOutputFolder(folder, err)) {
            return kExitError;
        }
        // Declared ahead of staging and unpacking, so it is destroyed after both and the watch
        // lasts through their cleanup.
        const platform::StopSignalWatch stopSignals;
        // Before the unpacking, so that it outlives every temporary file the unpacking holds.
        const auto staging = StagingFolder::create(platform::utf8ToUtf16(folder), err);
        if (!staging) return kExitError;
        Unpacking unpacking(request, *archive, plugins,
                            platform::utf8ToUtf16(asDirectoryPrefix(folder)), staging->path(), err);
        unpacking.run();
        const size_t count = archive->index.entries.size();
        // A stop is handled before the success line, which would otherwise claim every entry.
        if (const int signal = unpacking.stoppedBy(); signal != 0) {
            err << "lumbra: stopped by " << platform::stopSignalName(signal) << " after unpacking "
                << unpacking.unpacked() << " of " << countedNoun(count, "entry", "entries")
                << " to " << terminalText(folder) << "; " << platform::utf16ToUtf8(kRebuildListName)
                << " and " << platform::utf16ToUtf8(kRebuildSettingsName) << " were not written\n";
            // Faults met before the stop still count: the worse of the two codes is returned.
            return worse(unpacking.result(), stoppedBySignal(signal));
        }
        out << "unpacked " << countedNoun(count, "entry", "entries") << " to "
            << terminalText(folder) << '\n';
        return unpacking.result();
    } catch (const archive::ReadError& error) {
        // By now unpacking, staging and the signal watch, where they existed, have been destroyed
        // in that order, so the message follows their cleanup.
        err << "lumbra: " << terminalText(request.archivePath) << ": " << error.what() << '\n';
        return kExitError;
    }
}

}  // namespace lumbra::cli
