#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <thread>

#include "platform/process.h"
#include "platform/utf16.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {

std::u16string programPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return windows::utf16FromWide({buffer.data(), length});
        if (buffer.size() >= 32768) return {};  // longer than any Windows path
        buffer.resize(buffer.size() * 2);
    }
}

// The C runtime's argv is ANSI text, which cannot hold every file name; the UTF-16 command
// line can.
std::vector<std::u16string> programArguments(int /*argc*/, char** /*argv*/) {
    std::vector<std::u16string> arguments;
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> list(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    if (!list) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(windows::utf16FromWide(list.get()[i]));
    return arguments;
}

std::vector<std::string> programArgumentsUtf8(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (const std::u16string& argument : programArguments(argc, argv)) {
        arguments.push_back(utf16ToUtf8(argument));
    }
    return arguments;
}

unsigned usableProcessors() {
    DWORD_PTR processMask = 0, systemMask = 0;
    // Both masks are 0 for a process whose threads run in several processor groups: then
    // every processor the system counts.
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) != 0 &&
        processMask != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<uint64_t>(processMask)));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace lumbra::platform
