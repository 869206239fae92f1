/*
 * Returns the program's plug-in folder as UTF-8, or throws with a message that points the user to
 * --plugins when no folder can be determined.
 */
#include "lumbra/plugins/plugin_directory.h"

#include <stdexcept>

#include "common/plugin_folder.h"
#include "platform/utf16.h"

namespace lumbra::cli {

std::string defaultPluginDirectory() {
    const auto directory = programPluginDirectory();
    if (!directory) {
        throw std::runtime_error(
            "cannot tell where the program lies to find its plug-ins; name them with --plugins");
    }
    return platform::utf16ToUtf8(*directory);
}

}  // namespace lumbra::cli
