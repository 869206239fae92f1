/*
 * Turns paths, version words, encode types and compression levels into the names and texts the
 * tool shows or stores, and some of them back again. The functions share no state and may be
 * called in any order; the two version texts are built from answers asked of the manager at each
 * call. Failure is told in the form that suits the result: false, -1, a ready error text, or an
 * exception.
 */
#include "tool/build/entry_names.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "common/encode_type_names.h"
#include "common/entry_name_rule.h"
#include "common/interface_version_text.h"
#include "common/path_parts.h"
#include "platform/file_status.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"
#include "tool/messages/messages.h"
#include "tool/settings/integer_text.h"

namespace brimforge {
namespace {

// Widens byte by byte, which gives the right characters for ASCII only.
std::u16string asciiToUtf16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

}  // namespace

bool GetFileLastWriteTime(std::u16string_view path, LB_FileTime& time) {
    const auto ticks = lumbra::platform::lastWriteTime(path);
    if (!ticks) return false;
    // The 64-bit tick count is cut into halves: 0x0000000100000002 gives low 2 and high 1.
    time.low = static_cast<uint32_t>(*ticks);
    time.high = static_cast<uint32_t>(*ticks >> 32);
    return true;
}

bool EntryNameFits(std::u16string_view name, std::u16string_view ext) {
    return lumbra::entryNameFits(name, ext);
}

bool SplitEntryName(std::u16string_view path, std::u16string& name, std::u16string& ext) {
    lumbra::EntryNameParts parts = lumbra::splitEntryName(path);
    name = std::move(parts.name);
    ext = std::move(parts.extension);
    return EntryNameFits(name, ext);
}

std::u16string SettingsPathOfProgram(std::u16string_view programPath) {
    const size_t fileStart =
        lumbra::fileNameStart(programPath, lumbra::kPathSeparatorsAndDrive);
    // A dot counts only inside the file part. In "C:\v1.2\tool" the last dot belongs to the
    // folder, so ".ini" is appended instead of cutting the path there.
    const size_t dot = programPath.rfind(u'.');
    const bool hasExtension = dot != std::u16string_view::npos && dot >= fileStart;
    std::u16string path(hasExtension ? programPath.substr(0, dot) : programPath);
    path += u".ini";
    return path;
}

std::u16string FormatInterfaceVersion(uint32_t word) {
    return asciiToUtf16(lumbra::formatInterfaceVersion(word));
}

std::u16string GetManagerVersionText(const LumbraManagerFunctions& manager) {
    std::u16string text(text::kManagerVersionHeading);
    uint32_t word = 0;
    text += manager.GetInterfaceVersion(&word, 0) != 0 ? FormatInterfaceVersion(word)
                                                       : std::u16string(text::kManagerVersionError);
    return text;
}

std::u16string GetPluginVersionText(const LumbraManagerFunctions& manager) {
    const std::u16string failed(text::kPluginVersionFailed);
    uint32_t count = 0;
    // A count of 0 is a failure too, so the caller never gets an empty text.
    if (manager.GetPluginCount(&count) == 0 || count == 0) return failed;
    std::vector<std::u16string> names;
    for (uint32_t index = 0; index < count; ++index) {
        const LB_WCHAR* name = nullptr;
        if (manager.GetPluginNameW(index, &name) == 0 || name == nullptr) return failed;
        // Copied, so the second loop does not rely on the manager's pointers staying valid across
        // later calls.
        names.emplace_back(name);
    }
    std::u16string text;
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t word = 0;
        // One silent plug-in discards the blocks already built; a partial list is never returned.
        if (manager.GetPluginInterfaceVersion(index, &word, 0) == 0) return failed;
        if (index > 0) text += u"\r\n";
        text += names[index];
        text += u":\r\n    ";
        text += FormatInterfaceVersion(word);
    }
    return text;
}

std::u16string EncodeTypeToName(int32_t encodeType) {
    return std::u16string(lumbra::knownEncodeTypeName(encodeType, text::kEncodeTypeStore)
                              .value_or(text::kEncodeTypeUnknown));
}

int32_t NameToEncodeType(std::u16string_view name) {
    return lumbra::knownEncodeTypeOfName(name, text::kEncodeTypeStore).value_or(-1);
}

std::string CompressionLevelToText(int32_t level) { return std::to_string(level); }

int32_t TextToCompressionLevel(std::string_view text) {
    const auto value = ParseInteger(lumbra::platform::utf8ToUtf16(text));
    // Any int32_t can be a level, negative ones included, so no return value is free to mean
    // failure as -1 does in NameToEncodeType.
    if (!value) throw std::invalid_argument("not an integer: " + std::string(text));
    return *value;
}

}  // namespace brimforge
