#include "lumbra/unpack/unpack_command.h"

#include "common/terminal_text.h"
#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoding.h"
#include "lumbra/files/output_folder.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/unpack/unpack_folder.h"
#include "lumbra/unpack/unpacking.h"
#include "platform/utf16.h"

namespace lumbra::cli {
ExitCode runUnpackCommand(const UnpackRequest& request, std::ostream& out, std::ostream& err) {
    const std::string folder = outputFolderOf(request);
    const PluginSession plugins(request.pluginDirectory);
    requireLoadedPlugins(plugins);
    auto archive = openArchive(request.archivePath, err);
    if (!archive) return kExitError;
    try {
        if (archive->index.soundButForItsHeaderBytes()) findDecodingFaults(*archive, err);
        if (!archive->index.soundButForItsHeaderBytes()) {
            printFaults(err, *archive);
            err << "lumbra: " << terminalText(request.archivePath) << " is damaged; nothing was unpacked\n";
            return kExitFaults;
        }
        if (!folderMayTakeFiles(folder, request.force, err) || !prepareOutputFolder(folder, err)) {
            return kExitError;
        }
        Unpacking unpacking(request, *archive, plugins,
                            platform::utf8ToUtf16(asDirectoryPrefix(folder)), err);
        unpacking.run();
        const size_t count = archive->index.entries.size();
        out << "unpacked " << count << (count == 1 ? " entry" : " entries") << " to "
            << terminalText(folder) << '\n';
        return unpacking.result();
    } catch (const archive::ReadError& error) {
        err << "lumbra: " << terminalText(request.archivePath) << ": " << error.what() << '\n';
        return kExitError;
    }
}

}  // namespace lumbra::cli
