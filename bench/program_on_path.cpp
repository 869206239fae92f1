/*
 * Walks the colon-separated directories of PATH in order, or /usr/bin and /bin when it is unset,
 * and returns the first existing candidate.
 */
#include "bench/program_on_path.h"

#include <algorithm>
#include <cstdlib>

namespace lumbra::bench {

std::filesystem::path onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= directories.size();) {
        // The last directory has no colon after it, so npos becomes the length and the next start
        // ends the loop.
        const size_t end = std::min(directories.find(':', start), directories.size());
        const std::filesystem::path candidate =
            std::filesystem::path(directories.substr(start, end - start)) / program;
        if (std::filesystem::exists(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace lumbra::bench
