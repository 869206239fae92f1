/*
 * Turns an ini file into the packing tool's settings and answers questions that depend on several
 * of them. LoadFromFile reads the text and passes it to LoadFromText, which parses it and
 * overwrites each setting, limiting numbers to their valid range on the way. The two lookups, for
 * the plug-in folder and for an extension's encoding, work on the values stored by the last load.
 */
#include "tool/settings/config.h"

#include <algorithm>
#include <new>

#include "common/plugin_folder.h"
#include "lumbra/plugin.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tool/settings/ini_file.h"
#include "tool/settings/integer_text.h"
#include "tool/settings/text_compare.h"
#include "tool/settings/text_file.h"

namespace brimforge {
namespace {

constexpr std::u16string_view kGeneral = u"General";
// Upper bound for DefaultEncodeType; it relies on LB_ENCODE_NOT being the largest type number.
constexpr int32_t kHighestEncodeType = LB_ENCODE_NOT;
constexpr int32_t kHighestLevel = 5;

std::u16string cannotOpenText(std::u16string_view path) {
    std::u16string text = u"Cannot open file \"";
    text += path;
    text += u"\".";
    return text;
}

class GeneralSection {
public:
    explicit GeneralSection(const IniFile& ini) : ini_(ini) {}

    // The fallback serves both a missing key and a value that ParseIntegerOr cannot read.
    int32_t Integer(std::u16string_view key, int32_t fallback) const {
        const auto value = ini_.ReadString(kGeneral, key);
        return value ? ParseIntegerOr(*value, fallback) : fallback;
    }
    // On unless the value reads as 0: a missing or unreadable value gives 1.
    bool Switch(std::u16string_view key) const { return Integer(key, 1) != 0; }
    // With highest 5, a value of 9 becomes 5 and -3 becomes 0.
    int32_t Clamped(std::u16string_view key, int32_t fallback, int32_t highest) const {
        return std::clamp(Integer(key, fallback), 0, highest);
    }
    std::u16string String(std::u16string_view key, std::u16string_view fallback) const {
        return std::u16string(ini_.ReadString(kGeneral, key).value_or(fallback));
    }
    bool Has(std::u16string_view key) const { return ini_.ReadString(kGeneral, key).has_value(); }

private:
    // Not owned: the IniFile must outlive this object.
    const IniFile& ini_;
};

bool containsIgnoreCase(const std::vector<std::u16string>& list, std::u16string_view ext) {
    return std::ranges::any_of(list, [ext](const std::u16string& entry) {
        return EqualsIgnoreCase(entry, ext);
    });
}

}  // namespace

// The base class is initialised before the members, so the text is built once for what() in UTF-8
// and again for Text().
FileReadError::FileReadError(std::u16string_view path, std::string reason)
    : std::runtime_error(lumbra::platform::utf16ToUtf8(cannotOpenText(path))),
      path_(path),
      text_(cannotOpenText(path)),
      reason_(std::move(reason)) {}

bool TConfig::LoadFromFile(std::u16string_view fileName) {
    std::u16string text;
    // Anything but a regular file leaves text empty, so the load goes on and yields the defaults.
    if (lumbra::platform::pathKind(fileName) == lumbra::platform::PathKind::file) {
        std::string failure;
        auto contents = ReadTextFile(fileName, {}, &failure);
        // Thrown before LoadFromText runs, which leaves the earlier settings untouched.
        if (!contents) throw FileReadError(fileName, std::move(failure));
        text = std::move(*contents);
    }
    return LoadFromText(text, fileName);
}

bool TConfig::LoadFromText(std::u16string_view text, std::u16string_view fileName) {
    const IniFile ini = IniFile::Parse(text);
    const GeneralSection general(ini);
    try {
        EnableConfirmExit = general.Switch(u"EnableConfirmExit");
        EnableConfirmNew = general.Switch(u"EnableConfirmNew");
        EnableConfirmDelete = general.Switch(u"EnableConfirmDelete");
        EnableWarningOnAddFailed = general.Switch(u"EnableWarningOnAddFailed");
        // A negative limit becomes 0. Below, a negative BuildThreads becomes 0 too, which means
        // one thread per core.
        MaxFileCount = std::max(general.Integer(u"MaxFileCount", 200), 0);
        BuildThreads = std::max(general.Integer(u"BuildThreads", 0), 0);
        settingsFile_ = fileName;
        LumbraManagerPluginDirectory =
            general.String(u"LumbraManagerPluginDirectory", u"LumbraManagerPlugin/");
        // Kept apart from the string, which cannot tell a file that names "LumbraManagerPlugin/"
        // from one that names nothing. PluginDirectory resolves the two cases differently.
        pluginDirectoryNamed_ = general.Has(u"LumbraManagerPluginDirectory");
        DefaultEncodeType = general.Clamped(u"DefaultEncodeType", 0, kHighestEncodeType);
        DefaultCompressionLevel = general.Clamped(u"DefaultCompressionLevel", 0, kHighestLevel);
        QuenzaCompressionLevel = general.Clamped(u"QuenzaCompressionLevel", 5, kHighestLevel);
        FennickCompressionLevel = general.Clamped(u"FennickCompressionLevel", 5, kHighestLevel);
        // The lists are replaced, not extended: the txt and bmp that ExtFennick starts with stay
        // only if the file lists them.
        ExtStore = ini.ReadSectionKeys(u"ExtStore");
        ExtQuenza = ini.ReadSectionKeys(u"ExtQuenza");
        ExtFennick = ini.ReadSectionKeys(u"ExtFennick");
        ExtNot = ini.ReadSectionKeys(u"ExtNot");
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::optional<std::u16string> TConfig::PluginDirectory() const {
    if (!pluginDirectoryNamed_) return lumbra::programPluginDirectory();
    return lumbra::pluginDirectoryNamedBy(settingsFile_, LumbraManagerPluginDirectory);
}

// The first section that holds the extension wins: one listed in both ExtStore and ExtQuenza is
// stored with level 0.
void TConfig::LookupEncodeSetting(std::u16string_view /*name*/, std::u16string_view ext,
                                  int32_t& encodeType, int32_t& compressionLevel) const {
    if (containsIgnoreCase(ExtStore, ext)) {
        encodeType = LB_ENCODE_STORE, compressionLevel = 0;
    } else if (containsIgnoreCase(ExtQuenza, ext)) {
        encodeType = LB_ENCODE_QUENZA, compressionLevel = QuenzaCompressionLevel;
    } else if (containsIgnoreCase(ExtFennick, ext)) {
        encodeType = LB_ENCODE_FENNICK, compressionLevel = FennickCompressionLevel;
    } else if (containsIgnoreCase(ExtNot, ext)) {
        encodeType = LB_ENCODE_NOT, compressionLevel = 0;
    } else {
        encodeType = DefaultEncodeType;
        // Store and Not take no level. With DefaultCompressionLevel=3, default type 0 (Store)
        // gives level 0, while type 1 (Quenza) gives 3.
        const bool levelless = encodeType == LB_ENCODE_STORE || encodeType == LB_ENCODE_NOT;
        compressionLevel = levelless ? 0 : DefaultCompressionLevel;
    }
}

}  // namespace brimforge
