#include "common/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }
bool isC1Control(char32_t c) { return c >= 0x80 && c <= 0x9F; }
bool isBidirectionalFormatting(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}
bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text, right after a backslash, would make it read as an escape.
bool readsAsEscape(std::string_view text) {
    const auto hexFollows = [&](size_t count) {
        return text.size() > count && std::all_of(text.begin() + 1, text.begin() + 1 + count, isHexDigit);
    };
    return !text.empty() && ((text[0] == 'x' && hexFollows(2)) || (text[0] == 'u' && hexFollows(4)));
}

class TerminalEscaper final : public platform::TextSink {
public:
    void character(char32_t c) override {
        if (isControl(c)) {
            appendEscape('x', c, 2);
        } else if (isC1Control(c) || isBidirectionalFormatting(c) || isSurrogate(c)) {
            appendEscape('u', c, 4);
        } else {
            if (c == U'\\') backslashes_.push_back(shown_.size());
            platform::appendUtf8(shown_, c);
        }
    }

    void undecodableByte(uint8_t byte) override { appendEscape('x', byte, 2); }

    // What follows a backslash is known only once the text is complete.
    std::string take() && {
        std::string text;
        size_t copied = 0;
        for (const size_t at : backslashes_) {
            text.append(shown_, copied, at - copied);
            text += readsAsEscape(std::string_view(shown_).substr(at + 1)) ? "\\x5c" : "\\";
            copied = at + 1;
        }
        text.append(shown_, copied);
        return text;
    }

private:
    void appendEscape(char kind, char32_t value, int digits) {
        shown_ += '\\';
        shown_ += kind;
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) shown_ += kHexDigits[(value >> shift) & 0xF];
    }

    std::string shown_;                // escapes in place, every backslash still plain
    std::vector<size_t> backslashes_;  // where in shown_ the text's own backslashes are
};

}  // namespace

std::string terminalText(std::string_view utf8) {
    TerminalEscaper escaper;
    platform::readUtf8(utf8, escaper);
    return std::move(escaper).take();
}

std::string terminalText(std::u16string_view text) {
    TerminalEscaper escaper;
    platform::readUtf16(text, escaper);
    return std::move(escaper).take();
}

std::u16string terminalTextUtf16(std::u16string_view text) {
    return platform::utf8ToUtf16(terminalText(text));
}

std::string terminalTextOfArchiveName(std::string_view stored) {
    TerminalEscaper escaper;
    platform::readArchiveCodePage(stored, escaper);
    return std::move(escaper).take();
}

}  // namespace lumbra
