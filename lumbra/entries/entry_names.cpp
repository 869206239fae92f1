/*
 * Turns an entry's stored name bytes into text for display, into a file name for extraction, and
 * into a key for matching typed names. Name and extension are joined as raw bytes first, and each
 * use then converts the joined bytes out of the archive code page. Extraction checks the converted
 * text and gives either a file name or a reason for refusal. Lookup reduces both the typed name
 * and each entry's display name to the same folded key, so the two sides must keep going through
 * one function.
 */
#include "lumbra/entries/entry_names.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/case_folding.h"
#include "common/path_parts.h"
#include "common/terminal_text.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

std::string storedName(const archive::ArchiveEntry& entry) {
    std::string name(entry.name());
    if (!entry.extension().empty()) name.append(".").append(entry.extension());
    return name;
}

// Returns the first reason that applies, or an empty string for an acceptable name. The empty
// check has to come first: the dots test finds nothing but dots in an empty name too and would
// call it a folder reference.
std::string refusalOf(std::u16string_view fileName) {
    if (fileName.empty()) return "its name is empty";
    // "." and ".." name folders; Windows drops trailing dots, so "..." does too.
    if (fileName.find_first_not_of(u'.') == std::u16string_view::npos) {
        return "its name is a folder reference";
    }
    const auto has = [&](auto predicate) {
        return std::any_of(fileName.begin(), fileName.end(), predicate);
    };
    if (has([](char16_t c) { return isPathSeparator(c); })) {
        return "its name contains a path separator";
    }
    if (has([](char16_t c) { return c == u':'; })) return "its name contains a colon";
    if (has([](char16_t c) { return c < 0x20 || c == 0x7F; })) {
        return "its name contains a control character";
    }
    if (isDeviceName(fileName)) return "its name is a device name";
    return {};
}

}  // namespace

// The one folding rule serves: no letter beyond ASCII folds onto an ASCII one.
bool isDeviceName(std::u16string_view fileName) {
    // Only the part before the first dot counts, less its trailing blanks: "CON .tar.gz" is cut to
    // "CON " and then to "CON". Without a dot, find gives npos and substr takes the whole name.
    std::u16string base(fileName.substr(0, fileName.find(u'.')));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), foldCase);
    static constexpr std::array<std::u16string_view, 6> kDevices{u"con", u"prn", u"aux",
                                                                 u"nul", u"conin$", u"conout$"};
    if (std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end()) return true;
    const auto isPortDigit = [](char16_t c) {
        return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
    };
    // The size test comes first so that base[3] exists; it also lets "com10" and plain "com"
    // through.
    return base.size() == 4 && (base.starts_with(u"com") || base.starts_with(u"lpt")) && isPortDigit(base[3]);
}

std::string displayName(const archive::ArchiveEntry& entry) {
    return platform::utf16ToUtf8(platform::fromArchiveCodePage(storedName(entry)));
}

std::string terminalName(const archive::ArchiveEntry& entry) {
    return terminalTextOfArchiveName(storedName(entry));
}

ExtractionName extractionName(const archive::ArchiveEntry& entry) {
    const std::string stored = storedName(entry);
    std::u16string fileName = platform::fromArchiveCodePage(stored);
    // A name that does not convert back to its own bytes held bytes the code page cannot read.
    if (platform::toArchiveCodePage(fileName) != stored) {
        return {{}, "its name is not valid text in the archive code page"};
    }
    std::string refusal = refusalOf(fileName);
    if (!refusal.empty()) return {{}, std::move(refusal)};
    return {std::move(fileName), {}};
}

std::u16string sameFileKey(std::u16string_view fileName) {
    // For "a.txt. " the last kept character is at index 4, so five characters stay. A name of
    // nothing but dots and blanks gives npos and an empty key.
    const size_t end = fileName.find_last_not_of(u". ");
    std::u16string key(fileName.substr(0, end == std::u16string_view::npos ? 0 : end + 1));
    std::transform(key.begin(), key.end(), key.begin(), foldCase);
    return key;
}

std::vector<uint32_t> entriesNamed(std::string_view name,
                                   std::span<const archive::ArchiveEntry> entries) {
    const std::u16string wanted = sameFileKey(platform::utf8ToUtf16(name));
    std::vector<uint32_t> named;
    for (const auto& entry : entries) {
        // No stop at the first match: entries whose names differ only in case or trailing dots are
        // all picked.
        if (sameFileKey(platform::utf8ToUtf16(displayName(entry))) == wanted) {
            named.push_back(entry.index);
        }
    }
    return named;
}

std::optional<std::vector<std::vector<uint32_t>>> entriesOfEachName(
    std::span<const std::string> names, std::span<const archive::ArchiveEntry> entries,
    std::string_view archivePath, std::ostream& err) {
    std::vector<std::vector<uint32_t>> picked;
    bool allFound = true;
    for (const std::string& name : names) {
        picked.push_back(entriesNamed(name, entries));
        if (picked.back().empty()) {
            err << "lumbra: " << terminalText(archivePath) << ": no entry is named "
                << terminalText(name) << '\n';
            // The loop goes on after a miss so that each wrong name gets its own line on err.
            allFound = false;
        }
    }
    if (!allFound) return std::nullopt;
    return picked;
}

}  // namespace lumbra::cli
