/*
 * Recognises a console by whether it has a console mode, and sends it UTF-16 in bounded pieces
 * until all is written or a write fails.
 */
#include "platform/windows/console_characters_windows.h"

#include <algorithm>

#include "platform/windows/windows_text.h"

namespace lumbra::platform::windows {
namespace {

// Older consoles refuse a single write of more than about 64 KiB.
constexpr size_t kMostCharactersPerWrite = 8192;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

bool isConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool writeConsoleCharacters(HANDLE console, std::u16string_view text) {
    while (!text.empty()) {
        size_t count = std::min(text.size(), kMostCharactersPerWrite);
        // If unit 8192 opens a pair, the piece ends after 8191 units and the pair goes whole into
        // the next.
        if (count < text.size() && isHighSurrogate(text[count - 1])) --count;
        const std::wstring wide = wideFromUtf16(text.substr(0, count));
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) ||
            written == 0) {
            // Success with nothing written also counts as refusal, since the loop would otherwise
            // never end.
            return false;
        }
        text.remove_prefix(std::min<size_t>(written, count));
    }
    return true;
}

}  // namespace lumbra::platform::windows
