/*
 * Runs a program to its end, or to its timeout, and returns its output, exit code, peak memory and
 * running time. The child inherits two temporary files as output and error and the NUL device as
 * input, so it can neither block on a full pipe nor wait for typing. The files are read back only
 * after the child has ended. Failure to set up the handles or start the process gives nullopt,
 * while a timeout still gives a result with whatever was captured. Every handle is owned by an
 * object, so each return path closes it.
 */
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cwchar>
#include <memory>
#include <utility>

#include "platform/child_process.h"
#include "platform/utf16.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// A handle closed on destruction.
class OwnedHandle {
public:
    OwnedHandle() = default;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, other calls as null; storing both as
    // null leaves one value to test.
    explicit OwnedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

SECURITY_ATTRIBUTES inheritable() {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    // Without this the child could not use the handle, even though CreateProcessW is told to pass
    // handles on.
    attributes.bInheritHandle = TRUE;
    return attributes;
}

// A temporary file that holds one captured stream; the system deletes it when it is closed.
// A file rather than a pipe: the child can write any amount without the caller reading
// alongside.
class CaptureFile {
public:
    CaptureFile() : handle_(create()) {}
    HANDLE handle() const { return handle_.get(); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    std::string contents() const {
        std::string text;
        char chunk[4096];
        // The child's inherited handle shares this file position, which therefore stands where the
        // child stopped writing.
        SetFilePointer(handle_.get(), 0, nullptr, FILE_BEGIN);
        DWORD got = 0;
        while (ReadFile(handle_.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
            text.append(chunk, got);
        }
        return text;
    }

private:
    static HANDLE create() {
        std::wstring folder(MAX_PATH + 1, L'\0');
        // The returned length excludes the terminating zero, and 0 on failure leaves the folder
        // empty for the check below.
        folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
        std::wstring name(MAX_PATH + 1, L'\0');
        if (folder.empty() || GetTempFileNameW(folder.c_str(), L"lbc", 0, name.data()) == 0) {
            return nullptr;
        }
        SECURITY_ATTRIBUTES attributes = inheritable();
        // GetTempFileNameW has already created the file to reserve its name, so it is opened with
        // CREATE_ALWAYS; CREATE_NEW would fail.
        return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
    }

    OwnedHandle handle_;
};

// The way CommandLineToArgvW and the C runtime split a command line back into arguments:
// quotes around every argument, backslashes doubled only where a quote follows them.
void appendQuoted(std::wstring& commandLine, std::wstring_view argument) {
    if (!commandLine.empty()) commandLine += L' ';
    // Quoting even an empty argument keeps it as "" instead of letting it vanish and shift the
    // ones after it.
    commandLine += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote, so one
        // backslash and a quote become three backslashes and a quote. Before any other character
        // they stay as they are.
        commandLine.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(2 * backslashes, L'\\');
    commandLine += L'"';
}

std::wstring wide(std::string_view utf8) { return windows::wideFromUtf16(utf8ToUtf16(utf8)); }

// The caller's environment with the request's variables set on top, as the block that
// CreateProcessW takes: "name=value" strings, each ended by a zero, and one more zero.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::wstring block;
    const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> current(
        GetEnvironmentStringsW(), &FreeEnvironmentStringsW);
    for (const wchar_t* entry = current.get(); entry != nullptr && *entry != L'\0';
         entry += wcslen(entry) + 1) {
        const std::wstring_view variable(entry);
        bool replaced = false;
        for (const auto& [name, value] : overrides) {
            // The "=" is part of the comparison, so that overriding PATH does not also drop
            // PATHEXT. Case is ignored, as in Windows variable names, so PATH does replace Path.
            const std::wstring prefix = wide(name) + L'=';
            replaced = replaced || (variable.size() >= prefix.size() &&
                                    CompareStringOrdinal(variable.data(), static_cast<int>(prefix.size()),
                                                         prefix.data(), static_cast<int>(prefix.size()),
                                                         TRUE) == CSTR_EQUAL);
        }
        // A variable whose override is empty is dropped here as well, and the loop below then adds
        // nothing in its place.
        if (!replaced) (block += variable) += L'\0';
    }
    for (const auto& [name, value] : overrides) {
        // An empty value removes the variable, as it does on Windows everywhere else.
        if (!value.empty()) (block += wide(name + "=" + value)) += L'\0';
    }
    block += L'\0';
    return block;
}

}  // namespace

std::optional<ChildProcessResult> runChildProcess(const ChildProcessRequest& request) {
    CaptureFile output;
    CaptureFile error;
    SECURITY_ATTRIBUTES attributes = inheritable();
    const OwnedHandle nullInput(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            &attributes, OPEN_EXISTING, 0, nullptr));
    if (!output || !error || !nullInput) return std::nullopt;

    // No application name: the system then finds "program" as "program.exe", as a shell would.
    std::wstring commandLine;
    appendQuoted(commandLine, request.program.native());
    for (const auto& argument : request.arguments) appendQuoted(commandLine, wide(argument));
    std::wstring environment = environmentBlock(request.environment);
    const std::wstring directory = request.workingDirectory.native();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullInput.get();
    startup.hStdOutput = output.handle();
    startup.hStdError = error.handle();
    PROCESS_INFORMATION started{};
    const auto start = std::chrono::steady_clock::now();
    // The command line is passed as a writable buffer because CreateProcessW may modify it. Handle
    // inheritance must be on for the three standard handles to reach the child, and the Unicode
    // flag tells the system that the environment block is UTF-16.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                        directory.empty() ? nullptr : directory.c_str(), &startup, &started)) {
        return std::nullopt;
    }
    const OwnedHandle process(started.hProcess);
    const OwnedHandle thread(started.hThread);

    ChildProcessResult result;
    // Zero or a negative number of seconds means waiting without a limit.
    const DWORD limit = request.timeoutSeconds > 0 ? static_cast<DWORD>(request.timeoutSeconds) * 1000 : INFINITE;
    if (WaitForSingleObject(process.get(), limit) == WAIT_TIMEOUT) {
        result.timedOut = true;
        TerminateProcess(process.get(), 1);
        // TerminateProcess only starts the ending; this wait makes sure the process is gone before
        // its files and memory figures are read.
        WaitForSingleObject(process.get(), INFINITE);
    }
    const auto end = std::chrono::steady_clock::now();

    DWORD exitCode = 0;
    // After a timeout the code would be the 1 passed to TerminateProcess, not the program's own,
    // so the result keeps its default.
    if (!result.timedOut && GetExitCodeProcess(process.get(), &exitCode)) {
        result.exitCode = static_cast<int>(exitCode);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    // This works after the exit because the process object lasts as long as its handle is open. It
    // counts this process alone, not any that it started.
    if (GetProcessMemoryInfo(process.get(), &memory, sizeof memory)) {
        result.peakMemoryBytes = memory.PeakWorkingSetSize;
    }
    result.standardOutput = output.contents();
    result.standardError = error.contents();
    result.seconds = std::chrono::duration<double>(end - start).count();
    return result;
}

}  // namespace lumbra::platform
