#include "lumbra/unpack/unpack_names.h"

#include <algorithm>
#include <cstdio>

#include "lumbra/entries/entry_names.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// Characters that Windows refuses in a file name; a folder that moves between systems keeps
// working only without them, and without the trailing dots and blanks that Windows drops.
std::string portabilityProblem(std::u16string_view fileName) {
    if (fileName.find_first_of(u"<>\"|?*") != std::u16string_view::npos) {
        return "its name holds a character Windows refuses in file names";
    }
    // back() needs at least one character; forEntry asks this only of names that usable() accepts.
    if (fileName.back() == u'.' || fileName.back() == u' ') {
        return "its name ends in a dot or a blank, which Windows drops";
    }
    return {};
}

// Narrower than ASCII: letters and digits alone pass, so an extension with a dot, a blank or a
// separator adds no tail.
bool isPlainAscii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

UnpackNames::UnpackNames(std::initializer_list<std::u16string_view> reserved) {
    for (const auto name : reserved) claim(name);
}

// Takes the name if it is free; false means that an equal key was there already and nothing
// changed.
bool UnpackNames::claim(std::u16string_view fileName) {
    return claimed_.insert(sameFileKey(fileName)).second;
}

UnpackNames::Choice UnpackNames::forEntry(const archive::ArchiveEntry& entry) {
    const ExtractionName own = extractionName(entry);
    std::string why = own.usable() ? portabilityProblem(own.fileName) : own.refusal;
    if (why.empty()) {
        if (claim(own.fileName)) return {own.fileName, {}};
        why = "an earlier file takes that name where names are compared ignoring case";
    }
    // The extension helps a user open the file, where it is plain enough to be safe. Appended,
    // not joined with "+": inserting before a temporary makes the i686 compiler see an
    // overlapping copy (-Wrestrict) that cannot happen.
    const std::string_view extension = entry.extension();
    std::u16string tail;
    if (!extension.empty() && isPlainAscii(extension)) {
        tail = u".";
        tail += platform::utf8ToUtf16(extension);
    }
    return {generated(entry, tail), std::move(why)};
}

std::u16string UnpackNames::beside(const archive::ArchiveEntry& entry,
                                   std::u16string_view fileName, std::u16string_view suffix) {
    std::u16string name = std::u16string(fileName) + std::u16string(suffix);
    if (claim(name)) return name;
    return generated(entry, suffix);
}

std::optional<std::vector<UnpackNames::Choice>> UnpackNames::forEveryEntry(
    std::span<const archive::ArchiveEntry> entries, std::u16string_view besideSuffix) {
    const std::set<std::u16string> claimedBefore = claimed_;
    const std::u16string suffixKey = sameFileKey(besideSuffix);
    std::vector<Choice> choices;
    choices.reserve(entries.size());
    for (const auto& entry : entries) {
        choices.push_back(forEntry(entry));
        if (sameFileKey(choices.back().fileName).ends_with(suffixKey)) {
            claimed_ = claimedBefore;
            return std::nullopt;
        }
    }
    return choices;
}

std::u16string UnpackNames::generated(const archive::ArchiveEntry& entry,
                                      std::u16string_view tail) {
    char stem[32];
    // The number counts from 1 and is padded to at least four digits: index 6 gives entry-0007,
    // index 9999 gives entry-10000.
    std::snprintf(stem, sizeof stem, "entry-%04u", static_cast<unsigned>(entry.index + 1));
    // A taken name gets a counter before the tail: entry-0007.txt, then entry-0007-2.txt, then
    // entry-0007-3.txt.
    for (unsigned attempt = 1;; ++attempt) {
        std::string name = stem;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        std::u16string candidate = platform::utf8ToUtf16(name) + std::u16string(tail);
        if (claim(candidate)) return candidate;
    }
}

}  // namespace lumbra::cli
