/*
 * Turns settings text into sections of lines and answers lookups from them. Parse walks the text
 * once and appends what it keeps to the newest section. Both read methods go through FindSection,
 * which searches from the back, so a repeated section hides the earlier one whole instead of
 * merging with it. ReadString gives a view into the stored value, which must not outlive this
 * object.
 */
#include "tool/settings/ini_file.h"

#include <algorithm>

#include "tool/settings/text_compare.h"
#include "tool/settings/text_file.h"

namespace brimforge {

IniFile IniFile::Parse(std::u16string_view text) {
    IniFile ini;
    for (const std::u16string_view rawLine : SplitLines(text)) {
        const std::u16string_view line = TrimBlanks(rawLine);
        if (line.empty() || line.front() == u';') continue;
        // "[]" starts a section with an empty name, while "[a" falls through and becomes a plain
        // line of the current section.
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            ini.sections_.push_back({std::u16string(TrimBlanks(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        if (ini.sections_.empty()) continue;
        Line entry;
        if (const size_t equals = line.find(u'='); equals != std::u16string_view::npos) {
            entry.key = TrimBlanks(line.substr(0, equals));
            entry.value = TrimBlanks(line.substr(equals + 1));
            entry.isKeyLine = true;
        }
        // A line without "=" is kept too, so that ReadSectionKeys has an entry for it. isKeyLine
        // tells it from "=x", whose key is empty as well but can be looked up.
        ini.sections_.back().lines.push_back(std::move(entry));
    }
    return ini;
}

const IniFile::Section* IniFile::FindSection(std::u16string_view name) const {
    const auto found = std::find_if(sections_.rbegin(), sections_.rend(), [name](const Section& section) {
        return EqualsIgnoreCase(section.name, name);
    });
    return found == sections_.rend() ? nullptr : &*found;
}

std::optional<std::u16string_view> IniFile::ReadString(std::u16string_view section,
                                                       std::u16string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return std::nullopt;
    const auto line = std::find_if(found->lines.rbegin(), found->lines.rend(), [key](const Line& candidate) {
        return candidate.isKeyLine && EqualsIgnoreCase(candidate.key, key);
    });
    if (line == found->lines.rend()) return std::nullopt;
    return line->value;
}

std::vector<std::u16string> IniFile::ReadSectionKeys(std::u16string_view section) const {
    std::vector<std::u16string> keys;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) keys.push_back(line.key);
    }
    return keys;
}

}  // namespace brimforge
