/*
 * Gives a program its own path, its arguments and the number of processors it may run on, worked
 * out anew on each call.
 */
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "platform/process.h"
#include "platform/utf16.h"

namespace lumbra::platform {

std::u16string programPath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long target without an error, so a result that fills the buffer counts as a
    // failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
    return utf8ToUtf16(std::string_view(buffer, static_cast<size_t>(length)));
}

std::vector<std::u16string> programArguments(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8ToUtf16(argv[i]));
    return arguments;
}

std::vector<std::string> programArgumentsUtf8(int argc, char** argv) {
    // With argc 0 the range is empty; skipping a program name then would start it past its end.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

unsigned usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<unsigned>(std::max(CPU_COUNT(&allowed), 1));
    }
    // A machine with more processors than the set holds: what the system counts.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace lumbra::platform
