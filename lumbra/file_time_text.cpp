/*
 * Formats a Windows file time as local time in the form YYYY-MM-DDTHH:MM:SS, or "-" when it cannot
 * be converted or formatted.
 */
#include "lumbra/file_time_text.h"

#include <ctime>

#include "common/file_time.h"

namespace lumbra::cli {

std::string formatLocalTime(uint64_t windowsFileTime) {
    const auto time = static_cast<std::time_t>(unixSecondsOfFileTime(windowsFileTime));
    const std::tm* local = std::localtime(&time);
    char text[64];
    if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", local) == 0) {
        return "-";
    }
    return text;
}

}  // namespace lumbra::cli
