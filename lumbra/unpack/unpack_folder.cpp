/*
 * Settles which folder an archive goes into and whether that folder may take files. The name comes
 * from the request alone, without a look at the disk; the check then reads the disk but creates
 * nothing.
 */
#include "lumbra/unpack/unpack_folder.h"

#include <algorithm>
#include <stdexcept>

#include "common/path_parts.h"
#include "common/terminal_text.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/unpack/unpack_command.h"
#include "platform/directory_listing.h"
#include "platform/file_status.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

bool isEmptyFolder(const std::string& folder) {
    const auto entries =
        platform::listDirectory(platform::utf8ToUtf16(asDirectoryPrefix(folder)), u"*");
    // A listing with no entries at all also counts as empty, since all_of holds for an empty
    // range.
    return std::ranges::all_of(entries, [](const platform::DirectoryEntry& entry) {
        return entry.name == u"." || entry.name == u"..";
    });
}

}  // namespace

std::string outputFolderOf(const UnpackRequest& request) {
    if (!request.outputDirectory.empty()) return request.outputDirectory;
    const std::string stem =
        platform::utf16ToUtf8(stemOf(platform::utf8ToUtf16(request.archivePath)));
    // "." and ".." would unpack into the current or parent folder, so they are refused like an
    // empty stem.
    if (stem.empty() || stem == "." || stem == "..") {
        throw std::runtime_error("no folder name comes from " + request.archivePath + "; -o names one");
    }
    return stem;
}

bool folderMayTakeFiles(const std::string& folder, bool force, std::ostream& err) {
    // With force the path is not looked at, so true does not mean that it is a folder.
    if (force) return true;
    switch (platform::pathKind(platform::utf8ToUtf16(folder))) {
        case platform::PathKind::missing:
            return true;
        case platform::PathKind::directory:
            if (isEmptyFolder(folder)) return true;
            break;
        case platform::PathKind::file:
            break;
    }
    err << "lumbra: " << terminalText(folder) << " exists and is not an empty folder (-f unpacks into it)\n";
    return false;
}

}  // namespace lumbra::cli
