// The folder an archive is unpacked into.
#pragma once

#include <ostream>
#include <string>

namespace lumbra::cli {

struct UnpackRequest;

// The folder the request names, else the archive's name without its extension, here. Throws
// std::runtime_error when the archive's name gives no folder name.
std::string outputFolderOf(const UnpackRequest& request);

// A folder that holds something takes the files only when -f (force) allows it; false after a
// message on err otherwise.
bool folderMayTakeFiles(const std::string& folder, bool force, std::ostream& err);

}  // namespace lumbra::cli
