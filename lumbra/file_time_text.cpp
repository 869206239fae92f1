#include "lumbra/file_time_text.h"

#include <ctime>

namespace lumbra::cli {
namespace {

constexpr int64_t kEpochDifferenceSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr uint64_t kTicksPerSecond = 10'000'000;

}  // namespace

std::string formatLocalTime(uint64_t windowsFileTime) {
    const auto seconds = static_cast<int64_t>(windowsFileTime / kTicksPerSecond);
    const auto time = static_cast<std::time_t>(seconds - kEpochDifferenceSeconds);
    const std::tm* local = std::localtime(&time);
    char text[64];
    if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", local) == 0) {
        return "-";
    }
    return text;
}

}  // namespace lumbra::cli
