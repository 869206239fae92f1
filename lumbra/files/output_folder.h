// The folder that extract and unpack write into.
#pragma once

#include <ostream>
#include <string>

namespace lumbra::cli {

// Makes the folder (UTF-8, as the user gave it) with its parents; false after a message on err
// when it cannot be made or is no folder.
bool prepareOutputFolder(const std::string& folder, std::ostream& err);

}  // namespace lumbra::cli
