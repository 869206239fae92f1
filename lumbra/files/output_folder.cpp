/*
 * Makes the output folder by handing its UTF-8 name, turned into UTF-16, to the platform layer,
 * and reports a failure on err with the name escaped.
 */
#include "lumbra/files/output_folder.h"

#include "common/terminal_text.h"
#include "platform/directory_creation.h"
#include "platform/utf16.h"

namespace lumbra::cli {

bool prepareOutputFolder(const std::string& folder, std::ostream& err) {
    const std::error_code error = platform::createDirectories(platform::utf8ToUtf16(folder));
    if (!error) return true;
    err << "lumbra: cannot use " << terminalText(folder) << " as the output folder: " << error.message() << '\n';
    return false;
}

}  // namespace lumbra::cli
