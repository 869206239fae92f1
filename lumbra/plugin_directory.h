// Where the commands look for codec plug-ins unless told.
#pragma once

#include <string>

namespace lumbra::cli {

// "LumbraManagerPlugin/" beside the program when that folder exists, else
// "LumbraManagerPlugin/" in the current folder (UTF-8).
std::string defaultPluginDirectory();

}  // namespace lumbra::cli
