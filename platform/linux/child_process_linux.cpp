/*
 * Starts a program with fork and execve, waits for it and reports its exit, output, time and
 * memory. Both output streams go to temporary files instead of pipes, so the child never blocks on
 * a full pipe and the parent can read everything after the wait.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/child_process.h"

extern char** environ;

namespace lumbra::platform {
namespace {

// A temporary file that holds one captured stream; removed on destruction.
class CaptureFile {
public:
    CaptureFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumbra-capture-XXXXXX").string();
        // mkstemp replaces the X characters in place, so it needs the string's writable buffer.
        descriptor_ = ::mkstemp(pattern.data());
        // With its name gone, the file lives only through open descriptors and the system frees it
        // when the last one closes, even after a crash.
        if (descriptor_ >= 0) ::unlink(pattern.c_str());
    }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;
    ~CaptureFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    int descriptor() const { return descriptor_; }

    // The child's descriptor is a duplicate that shares this one's file offset, which its writes
    // leave at the end; reading must therefore start with a seek to 0.
    std::string contents() const {
        std::string text;
        char chunk[4096];
        ::lseek(descriptor_, 0, SEEK_SET);
        ssize_t got = 0;
        while ((got = ::read(descriptor_, chunk, sizeof chunk)) > 0) {
            text.append(chunk, static_cast<size_t>(got));
        }
        return text;
    }

private:
    int descriptor_ = -1;
};

std::vector<std::string> environmentWith(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        bool replaced = false;
        for (const auto& [name, value] : overrides) {
            // The '=' must follow the name directly: an override of PATH drops "PATH=/bin" but
            // keeps "PATHEXT=x".
            replaced = replaced || (variable.size() > name.size() &&
                                    variable.substr(0, name.size()) == name &&
                                    variable[name.size()] == '=');
        }
        if (!replaced) variables.emplace_back(variable);
    }
    for (const auto& [name, value] : overrides) variables.push_back(name + "=" + value);
    return variables;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// until execve. The closing null marks the end of the list, as execve requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::optional<ChildProcessResult> runChildProcess(const ChildProcessRequest& request) {
    CaptureFile output;
    CaptureFile error;
    if (output.descriptor() < 0 || error.descriptor() < 0) return std::nullopt;

    // Everything the child needs is prepared before fork: after it only async-signal-safe
    // calls are made.
    std::vector<std::string> argumentStrings{request.program.string()};
    argumentStrings.insert(argumentStrings.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv = pointersTo(argumentStrings);
    std::vector<std::string> environmentStrings = environmentWith(request.environment);
    std::vector<char*> envp = pointersTo(environmentStrings);
    const std::string directory = request.workingDirectory.string();
    const std::string program = request.program.string();
    // Close-on-exec applies to this descriptor only; the copy that dup2 puts on standard input
    // stays open in the program.
    const int nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nullInput < 0) return std::nullopt;

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(nullInput);
        return std::nullopt;
    }
    // The child leaves through _exit, since exit would flush its copy of the parent's stdio
    // buffers and run the parent's exit handlers.
    if (child == 0) {
        if ((!directory.empty() && ::chdir(directory.c_str()) != 0) ||
            ::dup2(nullInput, STDIN_FILENO) < 0 || ::dup2(output.descriptor(), STDOUT_FILENO) < 0 ||
            ::dup2(error.descriptor(), STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        // The alarm outlives execve and ends the program when its time is up.
        if (request.timeoutSeconds > 0) ::alarm(static_cast<unsigned>(request.timeoutSeconds));
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(nullInput);

    int status = 0;
    struct rusage usage {};
    pid_t waited = 0;
    // A signal caught by the caller can interrupt the wait, which is then repeated so that the
    // child is still reaped. wait4 also fills in the resource usage of this one child.
    do {
        waited = ::wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    const auto end = std::chrono::steady_clock::now();
    if (waited != child) return std::nullopt;

    ChildProcessResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // An unhandled SIGALRM ends the program, so that signal counts as the time limit only when a
    // limit was set.
    result.timedOut = request.timeoutSeconds > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    result.standardOutput = output.contents();
    result.standardError = error.contents();
    result.seconds = std::chrono::duration<double>(end - start).count();
    // A reported 2048 becomes 2,097,152 bytes.
    result.peakMemoryBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // KiB on Linux
    return result;
}

}  // namespace lumbra::platform
