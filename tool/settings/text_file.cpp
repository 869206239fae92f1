/*
 * Reads a file whole, decodes it and cuts text into lines. ReadTextFile passes the bytes it read
 * to DecodeText; SplitLines works on its own on text already decoded.
 */
#include "tool/settings/text_file.h"

#include <cstdint>
#include <new>
#include <stdexcept>

#include "platform/readable_file.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace brimforge {

std::u16string DecodeText(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::string_view body =
        bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
    if (lumbra::platform::isValidUtf8(body)) return lumbra::platform::utf8ToUtf16(body);
    // The fallback decodes all the bytes, not body, so a leading mark is then read as code page
    // characters.
    return lumbra::platform::fromArchiveCodePage(bytes);
}

std::optional<std::u16string> ReadTextFile(std::u16string_view path,
                                           const std::function<void()>& beforeWaiting,
                                           std::string* failure) {
    try {
        const auto bytes = lumbra::platform::readWholeFileOrStream(path, kTextFileSizeLimit,
                                                                   beforeWaiting, failure);
        if (!bytes) return std::nullopt;
        return DecodeText(*bytes);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    if (failure != nullptr) *failure = "memory ran out while it was read";
    return std::nullopt;
}

// The lines are views into text, which must outlive them.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb"
        // gives "a" and "b".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace brimforge
