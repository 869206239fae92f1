/*
 * Builds the English wording of the console notes, joining fixed text with numbers and quoted
 * paths into new strings, with no state kept between calls. Two kinds come out: whole lines that
 * start with kPrefix, and bare reasons, which listLineSkipped puts behind the prefix and a line
 * number. No string gets a line end or any escaping here. The console backend's Note adds both
 * when it shows a line, so a control character in a path is still raw in the returned text.
 */
#include "tool/messages/console_notes.h"

#include "common/encode_type_names.h"
#include "platform/utf16.h"

namespace brimforge::notes {
namespace {

// Only whole lines carry it; a reason that had it too would show it twice in one skipped-line
// note. It is copied into a std::u16string before joining because a string_view has no operator+
// with a literal.
constexpr std::u16string_view kPrefix = u"brimforge: ";

// A template, so that size_t counts keep their full width and an int32_t such as encode type -1
// keeps its sign.
template <typename Integer>
std::u16string number(Integer value) {
    const std::string digits = std::to_string(value);
    // The digits and a possible minus sign are ASCII, so widening char by char already gives
    // correct UTF-16.
    return {digits.begin(), digits.end()};
}

// Quotes inside the text stay as they are: the result is for reading, not for splitting back into
// fields.
std::u16string quoted(std::u16string_view text) {
    std::u16string result = u"\"";
    result += text;
    result += u'"';
    return result;
}

// The phrase names two things, so its callers go on in the plural: "do not fit", "are taken by".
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

// The limits count bytes of the code page, not characters: eleven characters of two bytes each
// take 22 and miss the 21 of a name.
std::u16string nameDoesNotFit(std::u16string_view name, std::u16string_view ext) {
    return nameAndExtension(name, ext) + u" do not fit 21 and 3 bytes in the archive code page";
}

// The two lines may spell the name in different case, which would look like no duplicate at all
// without the closing hint.
std::u16string duplicateOf(std::u16string_view name, std::u16string_view ext, size_t firstLineNumber) {
    return nameAndExtension(name, ext) + u" are taken by list line " + number(firstLineNumber) +
           u" (case is ignored)";
}

std::u16string noSettingsFile(std::u16string_view path) {
    return std::u16string(kPrefix) + u"no settings file " + quoted(path) + u"; the defaults apply";
}

std::u16string settingsUnreadable(std::u16string_view path, std::string_view reason) {
    return std::u16string(kPrefix) + u"cannot read the settings file " + quoted(path) + u": " +
           lumbra::platform::utf8ToUtf16(reason);
}

std::u16string settingsOutOfMemory(std::u16string_view path) {
    return std::u16string(kPrefix) + u"memory ran out while the settings of " + quoted(path) +
           u" were stored";
}

std::u16string listFileUnreadable(std::u16string_view path, std::string_view reason) {
    return std::u16string(kPrefix) + u"cannot read the list file " + quoted(path) + u": " +
           lumbra::platform::utf8ToUtf16(reason);
}

std::u16string listHasNoEntry(std::u16string_view path) {
    return std::u16string(kPrefix) + u"the list file " + quoted(path) +
           u" names no file that can be packed";
}

std::u16string listStoppedAtLimit(size_t lineNumber, int32_t maxFileCount) {
    return std::u16string(kPrefix) + u"list line " + number(lineNumber) +
           u" is one entry more than MaxFileCount (" + number(maxFileCount) +
           u") allows, and the build was stopped there";
}

// Noun and verb change together: 1 gives "1 list line was skipped", 3 gives "3 list lines were
// skipped".
std::u16string strictRefusal(size_t skippedLines) {
    return std::u16string(kPrefix) + u"-strict: " + number(skippedLines) +
           (skippedLines == 1 ? u" list line was" : u" list lines were") +
           u" skipped, so nothing was written";
}

std::u16string noPlugins(const std::optional<std::u16string>& directory,
                         std::u16string_view settingsFile) {
    // Tested first because *directory further down needs a value; settingsFile plays no part in
    // this case.
    if (!directory) {
        return std::u16string(kPrefix) +
               u"no plug-in folder: the program cannot tell its own folder, and no settings "
               u"file names LumbraManagerPluginDirectory";
    }
    std::u16string origin = settingsFile.empty()
                                ? std::u16string(u"the program's own plug-in folder")
                                : u"LumbraManagerPluginDirectory of " + quoted(settingsFile);
    return std::u16string(kPrefix) + u"no plug-in could be loaded from " + quoted(*directory) +
           u" (" + origin + u")";
}

std::u16string unsupportedEncodePair(std::u16string_view path, int32_t encodeType,
                                     int32_t compressionLevel) {
    // The number comes first and stays even when no name is found, so an unknown type can still be
    // looked up in the list.
    std::u16string type = number(encodeType);
    if (const auto name = lumbra::knownEncodeTypeName(encodeType, u"Store")) {
        type += u" (" + std::u16string(*name) + u")";
    }
    return std::u16string(kPrefix) + u"no plug-in encodes type " + type + u" at level " +
           number(compressionLevel) + u", which " + quoted(path) +
           u" is to be packed with";
}

std::u16string unusableArguments() {
    return std::u16string(kPrefix) +
           u"the arguments are not -list FILE [-out ARCHIVE] [-ini SETTINGS] [-strict] "
           u"(brimforge --help shows them)";
}

std::u16string noDisplay() {
    return std::u16string(kPrefix) + u"no display was found (DISPLAY and WAYLAND_DISPLAY are unset or empty)";
}

std::u16string howToBuildFromAList() {
    return std::u16string(kPrefix) +
           u"to build without a window: brimforge -list FILE [-out ARCHIVE] [-ini SETTINGS] "
           u"(brimforge --help shows the list file's fields)";
}

std::u16string waitingForListFile(std::u16string_view path) {
    return std::u16string(kPrefix) + u"waiting for the list file " + quoted(path) +
           u" to be written";
}

std::u16string packedListLines(size_t packed, size_t lines) {
    return std::u16string(kPrefix) + u"packed " + number(packed) + u" of " + number(lines) +
           u" list lines";
}

// The noun follows the total, not the entries done: 1 of 5 gives "after 1 of 5 entries", 0 of 1
// gives "after 0 of 1 entry".
std::u16string stoppedBySignal(std::string_view signalName, size_t recorded, size_t count) {
    return std::u16string(kPrefix) + u"stopped by " + lumbra::platform::utf8ToUtf16(signalName) +
           u" after " + number(recorded) + u" of " + number(count) +
           (count == 1 ? u" entry" : u" entries") + u"; nothing was written";
}

std::u16string failedFile(std::u16string_view path) {
    return std::u16string(kPrefix) + u"the failure above is in " + quoted(path);
}

std::u16string archiveNotWritten(std::u16string_view path) {
    return std::u16string(kPrefix) + u"cannot write " + quoted(path);
}

}  // namespace brimforge::notes
