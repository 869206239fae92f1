/*
 * Picks the default plug-in folder by looking beside the running program first and falling back to
 * a relative path, which is returned without checking that it exists.
 */
#include "lumbra/plugin_directory.h"

#include "platform/file_status.h"
#include "platform/process.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

constexpr char16_t kFolderName[] = u"LumbraManagerPlugin/";

}  // namespace

std::string defaultPluginDirectory() {
    const std::u16string program = platform::programPath();
    const size_t separator = program.find_last_of(u"/\\");
    if (separator != std::u16string::npos) {
        // The separator is kept, so /opt/bin/lumbra gives /opt/bin/LumbraManagerPlugin/. A program
        // path without a separator skips this and takes the fallback.
        const std::u16string beside = program.substr(0, separator + 1) + kFolderName;
        if (platform::pathKind(beside) == platform::PathKind::directory) {
            return platform::utf16ToUtf8(beside);
        }
    }
    return platform::utf16ToUtf8(kFolderName);
}

}  // namespace lumbra::cli
