#include "tool/messages/console_notes.h"

namespace brimforge::notes {
namespace {

constexpr std::u16string_view kPrefix = u"brimforge: ";

std::u16string number(size_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

std::u16string quoted(std::u16string_view text) {
    std::u16string result = u"\"";
    result += text;
    result += u'"';
    return result;
}

std::u16string nameAndExtension(std::u16string_view name, std::u16string_view ext) {
    return u"name " + quoted(name) + u" and extension " + quoted(ext);
}

}  // namespace

std::u16string listLineSkipped(size_t lineNumber, std::u16string_view reason) {
    return std::u16string(kPrefix) + u"list line " + number(lineNumber) + u" skipped: " +
           std::u16string(reason);
}

std::u16string noSuchFile(std::u16string_view path) {
    return quoted(path) + u" does not exist or is no file";
}

std::u16string wrongFieldCount(size_t fieldCount) {
    return number(fieldCount) + u" fields instead of 6";
}

std::u16string nameDoesNotFit(std::u16string_view name, std::u16string_view ext) {
    return nameAndExtension(name, ext) + u" do not fit 21 and 3 bytes in the archive code page";
}

std::u16string duplicateOf(std::u16string_view name, std::u16string_view ext, size_t firstLineNumber) {
    return nameAndExtension(name, ext) + u" are taken by list line " + number(firstLineNumber) +
           u" (case is ignored)";
}

std::u16string noSettingsFile(std::u16string_view path) {
    return std::u16string(kPrefix) + u"no settings file " + quoted(path) + u"; the defaults apply";
}

std::u16string waitingForListFile(std::u16string_view path) {
    return std::u16string(kPrefix) + u"waiting for the list file " + quoted(path) +
           u" to be written";
}

std::u16string packedListLines(size_t packed, size_t lines) {
    return std::u16string(kPrefix) + u"packed " + number(packed) + u" of " + number(lines) +
           u" list lines";
}

std::u16string failedFile(std::u16string_view path) {
    return std::u16string(kPrefix) + u"the failure above is in " + quoted(path);
}

std::u16string archiveNotWritten(std::u16string_view path) {
    return std::u16string(kPrefix) + u"cannot write " + quoted(path);
}

}  // namespace brimforge::notes
