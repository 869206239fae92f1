#include "lumbra/unpack/rebuild_files.h"

#include <algorithm>

#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// The tool's own default, kept so that a user may add a few files to the list.
constexpr size_t kDefaultMaxFileCount = 200;

bool needsQuotes(std::u16string_view text) {
    // The reader ends an unquoted field at any code up to the blank, at a comma, and takes a
    // field that begins with a quote as quoted.
    return std::ranges::any_of(text, [](char16_t c) { return c <= u' ' || c == u',' || c == u'"'; });
}

}  // namespace

std::string listField(std::u16string_view text) {
    if (!needsQuotes(text)) return platform::utf16ToUtf8(text);
    std::u16string quoted = u"\"";
    for (const char16_t c : text) {
        quoted += c;
        if (c == u'"') quoted += u'"';
    }
    quoted += u'"';
    return platform::utf16ToUtf8(quoted);
}

std::string listFileText(std::span<const RebuildLine> lines) {
    std::string text;
    for (const auto& line : lines) {
        text += listField(line.path) + ',' + listField(line.name) + ',' +
                listField(line.extension) + ',' + std::to_string(line.encodeType) + ',' +
                std::to_string(line.level) + ',' + (line.preEncoded ? "1" : "0") + '\n';
    }
    return text;
}

std::string settingsFileText(size_t entryCount, std::string_view pluginDirectory) {
    return "[General]\n"
           "MaxFileCount=" + std::to_string(std::max(entryCount, kDefaultMaxFileCount)) + "\n"
           "LumbraManagerPluginDirectory=" + std::string(pluginDirectory) + "\n"
           "EnableWarningOnAddFailed=1\n";
}

}  // namespace lumbra::cli
