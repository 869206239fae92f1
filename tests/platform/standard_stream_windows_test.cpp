// The choice between console and bytes, made on real handles: a pipe, a file, and a console
// where the system gives the test one.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/standard_stream.h"
#include "platform/utf16.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

// Standard output pointed elsewhere for one test, and back afterwards.
class StandardOutputRedirect {
public:
    explicit StandardOutputRedirect(HANDLE handle) : original_(GetStdHandle(STD_OUTPUT_HANDLE)) {
        SetStdHandle(STD_OUTPUT_HANDLE, handle);
    }
    ~StandardOutputRedirect() { SetStdHandle(STD_OUTPUT_HANDLE, original_); }

private:
    HANDLE original_;
};

struct OwnedHandle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~OwnedHandle() {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
    }
};

void expectBytes(HANDLE handle, const char* what) {
    const StandardOutputRedirect redirect(handle);
    EXPECT_FALSE(platform::standardStreamIsConsole(platform::StandardStream::output)) << what;
    EXPECT_EQ(platform::consoleStreamBuffer(platform::StandardStream::output), nullptr) << what;
}

TEST(StandardStreamWindows, APipeAndAFileTakeBytes) {
    OwnedHandle readEnd;
    OwnedHandle writeEnd;
    ASSERT_TRUE(CreatePipe(&readEnd.handle, &writeEnd.handle, nullptr, 0));
    expectBytes(writeEnd.handle, "a pipe");

    TempDir dir;
    OwnedHandle file;
    file.handle = CreateFileW((dir.path() / "out.txt").wstring().c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
    expectBytes(file.handle, "a file");
}

// The characters of the console's first row from the left, as the console holds them.
std::u16string consoleRow(HANDLE console, SHORT row, DWORD length) {
    std::wstring text(length, L'\0');
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(console, text.data(), length, COORD{0, row}, &read)) return {};
    text.resize(read);
    return std::u16string(text.begin(), text.end());
}

TEST(StandardStreamWindows, AConsoleGetsTheCharactersOfSplitUtf8Writes) {
    // A test program started with pipes may have no console; it makes one if the system lets it.
    const auto openConsole = [] {
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    OwnedHandle console;
    console.handle = openConsole();
    if (console.handle == INVALID_HANDLE_VALUE && AllocConsole()) console.handle = openConsole();
    if (console.handle == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console can be had here";
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console.handle, &screen));
    // Start on a fresh row at the left edge so that the row read back holds only this text.
    const COORD start{0, static_cast<SHORT>(screen.dwCursorPosition.Y + 1)};
    ASSERT_TRUE(SetConsoleCursorPosition(console.handle, start));

    const StandardOutputRedirect redirect(console.handle);
    ASSERT_TRUE(platform::standardStreamIsConsole(platform::StandardStream::output));
    auto buffer = platform::consoleStreamBuffer(platform::StandardStream::output);
    ASSERT_NE(buffer, nullptr);
    const std::string text = "歌詞 \xF0\x9F\x8E\xB5 é";
    {
        std::ostream out(buffer.get());
        // Cut inside 歌, inside the four-byte note and inside é.
        out << text.substr(0, 1) << std::flush << text.substr(1, 7) << std::flush
            << text.substr(8, 3) << std::flush << text.substr(11) << std::flush;
        EXPECT_TRUE(out.good());
    }
    buffer.reset();
    const std::u16string expected = platform::utf8ToUtf16(text);
    const std::u16string shown =
        consoleRow(console.handle, start.Y, static_cast<DWORD>(expected.size() + 4));
    // A console may give a wide character two cells; the row then repeats it or pads it, so
    // compare with the cells' padding taken out.
    std::u16string characters;
    for (const char16_t c : shown) {
        if (characters.empty() || c != characters.back() || c == u' ') characters += c;
    }
    EXPECT_EQ(characters.substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace lumbra::test
