// Drives brimforge.exe's Win32 window from outside, the way a user and the shell would: starts
// the program, drops files onto its window (WM_DROPFILES with a DROPFILES block placed in its
// memory), sets the first file's encode type to Not, runs the Run command, answers the save dialog and the message boxes, grabs the
// screen, and closes the window through its confirmation. Every wait has a deadline, so that
// a box nobody expected ends the run instead of hanging it.
//
// Not a test of its own: scripts/test-win32-window runs it under a virtual X server and checks
// the archive it leaves.
//
//   brimforge_window_driver PROGRAM OUTPUT SCREENSHOT_FOLDER FILE...
//       PROGRAM is started in its own folder; OUTPUT is the archive's path to type into the
//       save dialog; the screenshots are window.png (files listed) and built.png (the success
//       message).
//   brimforge_window_driver --open PROGRAM ARCHIVE ROWS SCREENSHOT
//       PROGRAM is started with ARCHIVE as its argument; its window must name the archive in its
//       title and list ROWS entries; the screen is grabbed into SCREENSHOT and the window closed.
//   brimforge_window_driver --messages EXIT_CODE FOLDER PROGRAM [ARGUMENT...]
//       The command-line mode: PROGRAM runs in FOLDER with the arguments; every message box is
//       printed and answered with its first button, a main window that opens is closed, and
//       the program must end with EXIT_CODE.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/windows_text.h"
#include "tool/messages/messages.h"
#include "tool/window/win32/main_window.h"
#include "tool/window/win32/menu_commands.h"

namespace {

using namespace std::chrono_literals;
namespace text = brimforge::text;

constexpr auto kStartDeadline = 60s;
constexpr auto kStepDeadline = 30s;
constexpr int kMessageBoxTextId = 0xFFFF;  // the static text of a system message box
constexpr int kFileNameComboId = 0x47C;     // cmb13: the save dialog's file name
constexpr int kFileNameEditId = 0x480;      // edt1: the same in older dialogs

using lumbra::platform::windows::wideFromUtf16;

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

void say(const std::string& line) {
    std::printf("driver: %s\n", line.c_str());
    std::fflush(stdout);
}

std::wstring windowText(HWND window) {
    wchar_t buffer[1024] = {};
    // WM_GETTEXT is carried across processes; a hung window does not hold the driver up.
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 2000, &length);
    return buffer;
}

std::wstring className(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
}

// The visible top-level windows of the process.
std::vector<HWND> windowsOf(DWORD processId) {
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& self = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == self.processId && IsWindowVisible(window)) self.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND findWindow(DWORD processId, std::wstring_view windowClass, std::wstring_view title = {}) {
    for (HWND window : windowsOf(processId)) {
        if (className(window) == windowClass && (title.empty() || windowText(window) == title)) return window;
    }
    return nullptr;
}

struct Box {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
};

// A message box of the process other than the save dialog.
Box findMessageBox(DWORD processId) {
    for (HWND window : windowsOf(processId)) {
        if (className(window) != L"#32770") continue;
        HWND textControl = GetDlgItem(window, kMessageBoxTextId);
        if (textControl == nullptr) continue;
        return {window, windowText(window), windowText(textControl)};
    }
    return {};
}

void press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

class Program {
public:
    // Started in the folder given, or else in its own.
    Program(const std::wstring& path, const std::vector<std::wstring>& arguments, std::wstring folder = {}) {
        if (folder.empty()) folder = path.substr(0, path.find_last_of(L"\\/"));
        std::wstring commandLine = L"\"" + path + L"\"";
        for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.c_str(), &startup, &process_)) {
            throw std::runtime_error("cannot start " + utf8(path));
        }
        CloseHandle(process_.hThread);
    }
    ~Program() {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD Id() const { return process_.dwProcessId; }

    // The drop handle of a block placed in the program's memory. A drop handle is a fixed
    // global memory block, whose handle is its address; the system's drop functions read it
    // in the receiving process, so that is where it has to lie.
    WPARAM PlaceDrop(const std::vector<char>& block) const {
        void* address = VirtualAllocEx(process_.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE,
                                       PAGE_READWRITE);
        if (address == nullptr ||
            !WriteProcessMemory(process_.hProcess, address, block.data(), block.size(), nullptr)) {
            throw std::runtime_error("cannot place the drop in the program's memory");
        }
        return reinterpret_cast<WPARAM>(address);
    }
    bool Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_{};
};

// Polls until ready() holds; a message box that shows up meanwhile (and is not what the step
// waits for) ends the run with its text.
void waitFor(const Program& program, const std::string& what, const std::function<bool()>& ready,
             std::chrono::seconds deadline = kStepDeadline, bool boxesExpected = false) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return;
        if (!boxesExpected) {
            const Box box = findMessageBox(program.Id());
            if (box.window != nullptr) {
                press(box.window, GetDlgItem(box.window, IDNO) != nullptr ? IDNO : IDOK);
                throw std::runtime_error("unexpected message while waiting for " + what + ": [" +
                                         utf8(box.caption) + "] " + utf8(box.text));
            }
        }
        if (program.Ended()) throw std::runtime_error("the program ended while waiting for " + what);
        std::this_thread::sleep_for(100ms);
    }
    throw std::runtime_error("timed out waiting for " + what);
}

Box waitForMessageBox(const Program& program, const std::string& what) {
    Box box;
    waitFor(program, what, [&] { return (box = findMessageBox(program.Id())).window != nullptr; },
            kStepDeadline, true);
    return box;
}

// A DROPFILES block as the shell hands it to a window: the header, then the UTF-16 paths, each
// closed by a null, and a null after the last.
std::vector<char> dropBlock(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::vector<char> block(sizeof header + list.size() * sizeof(wchar_t));
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
    return block;
}
// ---- Screenshots as PNG files (uncompressed deflate blocks: no library needed) --------------

uint32_t crc32(const std::vector<uint8_t>& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(std::vector<uint8_t>& png, const char (&type)[5], const std::vector<uint8_t>& data) {
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBigEndian(png, crc32(png, typeAt));
}

// rows: top to bottom, each a filter byte (0) and the pixels' red, green and blue.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out{0x78, 0x01};
    constexpr size_t kBlock = 65535;
    for (size_t at = 0; at < rows.size() || at == 0; at += kBlock) {
        const size_t length = std::min(kBlock, rows.size() - at);
        const bool last = at + length >= rows.size();
        out.push_back(last ? 1 : 0);
        const auto len = static_cast<uint16_t>(length);
        const auto nlen = static_cast<uint16_t>(~len);
        out.insert(out.end(), {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                               static_cast<uint8_t>(nlen), static_cast<uint8_t>(nlen >> 8)});
        out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                   rows.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (last) break;
    }
    uint32_t a = 1;
    uint32_t b = 0;
    for (const uint8_t byte : rows) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

void writePng(const std::wstring& path, int width, int height, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits per channel, RGB
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlibStored(rows));
    putChunk(png, "IEND", {});
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) throw std::runtime_error("cannot write " + utf8(path));
}

// The whole screen, as the X server shows it, window manager's frames included.
void grabScreen(const std::wstring& path) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, previous);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;  // top row first
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (i % (static_cast<size_t>(width) * 4) == 0) rows.push_back(0);  // no filter
        rows.insert(rows.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});  // BGRX to RGB
    }
    writePng(path, width, height, rows);
}

// Closes the window the way a user does, answering its question with Yes.
void closeWithConfirmation(const Program& program, HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    const Box question = waitForMessageBox(program, "the close confirmation");
    say("message [" + utf8(question.caption) + "] " + utf8(question.text));
    if (question.text != wideFromUtf16(text::kConfirmExit)) throw std::runtime_error("another question than the close");
    press(question.window, IDYES);
    // The answered box may linger a moment while the window closes.
    waitFor(program, "the program to end", [&] { return program.Ended(); }, kStepDeadline, true);
    say("program ended with exit code " + std::to_string(program.ExitCode()));
}

// Drops the files onto the window, builds the archive through Run and the save dialog, grabs
// the screen on the way, and closes the window.
int dropAndBuild(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: brimforge_window_driver PROGRAM OUTPUT SCREENSHOT_FOLDER FILE...\n");
        return 2;
    }
    const std::wstring& output = arguments[1];
    const std::wstring& screenshots = arguments[2];
    const std::vector<std::wstring> files(arguments.begin() + 3, arguments.end());
    const brimforge::win32::MenuCommandTable commands;

    Program program(arguments[0], {});
    HWND window = nullptr;
    waitFor(program, "the main window", [&] {
        return (window = findWindow(program.Id(), brimforge::win32::kMainWindowClass)) != nullptr;
    }, kStartDeadline);
    say("window \"" + utf8(windowText(window)) + "\" is open");
    HWND list = FindWindowExW(window, nullptr, L"SysListView32", nullptr);
    if (list == nullptr) throw std::runtime_error("the window has no list view");

    PostMessageW(window, WM_DROPFILES, program.PlaceDrop(dropBlock(files)), 0);
    waitFor(program, "the dropped files in the list", [&] {
        return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(files.size());
    });
    say(std::to_string(files.size()) + " dropped files listed");
    // The pop-up menu's command on the selection, which is row 1 after the start: the first
    // file is to be stored inverted.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(*commands.IdOfName("MenuENCTNot"), 0), 0);
    std::this_thread::sleep_for(500ms);  // let the list paint
    grabScreen(screenshots + L"\\window.png");

    PostMessageW(window, WM_COMMAND, MAKEWPARAM(*commands.IdOfName("MenuRun"), 0), 0);
    HWND dialog = nullptr;
    waitFor(program, "the save dialog", [&] {
        return (dialog = findWindow(program.Id(), L"#32770", wideFromUtf16(text::kSaveDialogTitle))) != nullptr;
    });
    say("save dialog is open");
    HWND name = GetDlgItem(dialog, kFileNameComboId);
    if (name == nullptr) name = GetDlgItem(dialog, kFileNameEditId);
    if (name == nullptr) throw std::runtime_error("the save dialog has no file name box");
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(output.c_str()));
    press(dialog, IDOK);

    const Box done = waitForMessageBox(program, "the end of the build");
    say("message [" + utf8(done.caption) + "] " + utf8(done.text));
    if (done.text != wideFromUtf16(text::kBuildCompleted)) {
        press(done.window, IDOK);
        throw std::runtime_error("the build did not complete");
    }
    grabScreen(screenshots + L"\\built.png");
    press(done.window, IDOK);
    waitFor(program, "the message to close", [&] { return findMessageBox(program.Id()).window == nullptr; });

    closeWithConfirmation(program, window);
    return program.ExitCode() == 0 ? 0 : 1;
}

// Starts the program on an archive and checks that its window lists it.
int openArchive(const std::vector<std::wstring>& arguments) {
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: brimforge_window_driver --open PROGRAM ARCHIVE ROWS SCREENSHOT\n");
        return 2;
    }
    const std::wstring& archive = arguments[1];
    const LRESULT rows = std::stol(arguments[2]);
    const std::wstring fileName = archive.substr(archive.find_last_of(L"\\/") + 1);
    const std::wstring title = fileName + L" - brimforge";
    Program program(arguments[0], {archive});
    HWND window = nullptr;
    waitFor(program, "the window titled with the archive", [&] {
        window = findWindow(program.Id(), brimforge::win32::kMainWindowClass);
        return window != nullptr && windowText(window) == title;
    }, kStartDeadline);
    say("window \"" + utf8(windowText(window)) + "\" is open");
    HWND list = FindWindowExW(window, nullptr, L"SysListView32", nullptr);
    if (list == nullptr) throw std::runtime_error("the window has no list view");
    waitFor(program, "the archive's entries in the list",
            [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows; });
    say(std::to_string(rows) + " entries listed");
    std::this_thread::sleep_for(500ms);  // let the list paint
    grabScreen(arguments[3]);
    closeWithConfirmation(program, window);
    return program.ExitCode() == 0 ? 0 : 1;
}

// Answers every message box with its first button (OK or Yes) until the program ends, or its
// main window opens, which is then closed. The exit code must be the one expected.
int answerMessages(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: brimforge_window_driver --messages EXIT_CODE FOLDER PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const DWORD expectedExit = static_cast<DWORD>(std::stoul(arguments[0]));
    Program program(arguments[2], std::vector<std::wstring>(arguments.begin() + 3, arguments.end()), arguments[1]);
    HWND window = nullptr;
    Box box;
    for (;;) {
        waitFor(program, "a message, the window or the end", [&] {
            box = findMessageBox(program.Id());
            window = findWindow(program.Id(), brimforge::win32::kMainWindowClass);
            return box.window != nullptr || window != nullptr || program.Ended();
        }, kStartDeadline, true);
        if (box.window == nullptr) break;
        say("message [" + utf8(box.caption) + "] " + utf8(box.text));
        press(box.window, GetDlgItem(box.window, IDYES) != nullptr ? IDYES : IDOK);
        waitFor(program, "the message to close", [&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); },
                kStepDeadline, true);
    }
    if (window != nullptr) {
        say("window \"" + utf8(windowText(window)) + "\" is open");
        closeWithConfirmation(program, window);
    } else {
        say("program ended with exit code " + std::to_string(program.ExitCode()));
    }
    return program.ExitCode() == expectedExit ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        const std::vector<std::wstring> arguments(argv + 1, argv + argc);
        if (!arguments.empty() && arguments[0] == L"--messages") {
            return answerMessages(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
        }
        if (!arguments.empty() && arguments[0] == L"--open") {
            return openArchive(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
        }
        return dropAndBuild(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "driver: %s\n", error.what());
        return 1;
    }
}
