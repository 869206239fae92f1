// A settings file held in memory: sections of key lines, looked up without regard to case.
//
// Each line is trimmed of blanks and control characters; empty lines and lines that begin with
// ";" are skipped; "[name]" starts a section; lines before the first section are ignored.
// In a section, a line with "=" is a key line (key before the first "=", value after it, both
// trimmed). When a section name or a key occurs more than once, the last occurrence counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimforge {

class IniFile {
public:
    static IniFile Parse(std::u16string_view text);

    // The value of the key in the section; nullopt when either is missing. A key present with
    // an empty value gives the empty string.
    std::optional<std::u16string_view> ReadString(std::u16string_view section,
                                                  std::u16string_view key) const;

    // One entry per line of the section, in file order: the line's key, or the empty string for
    // a line without "=". Empty when the section is missing.
    std::vector<std::u16string> ReadSectionKeys(std::u16string_view section) const;

private:
    struct Line {
        std::u16string key;
        std::u16string value;
        bool isKeyLine = false;
    };
    struct Section {
        std::u16string name;
        std::vector<Line> lines;
    };

    const Section* FindSection(std::u16string_view name) const;

    std::vector<Section> sections_;
};

}  // namespace brimforge
