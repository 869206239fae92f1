// Where the commands look for codec plug-ins unless told.
#pragma once

#include <string>

namespace lumbra::cli {

// The program's own plug-in folder (UTF-8): LumbraManagerPlugin/ beside the program, else the
// installed one; never the current folder. Throws std::runtime_error when the system does not
// tell where the program lies.
std::string defaultPluginDirectory();

}  // namespace lumbra::cli
