// The packing tool's settings, read from an ini file and never written.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brimforge {

// A settings file that exists but cannot be opened or read. Raised before any setting changes.
class FileReadError : public std::runtime_error {
public:
    FileReadError(std::u16string_view path, std::string reason);
    // The text to show the user.
    const std::u16string& Text() const { return text_; }
    // Why, in English ("Permission denied").
    const std::string& Reason() const { return reason_; }
    const std::u16string& Path() const { return path_; }

private:
    std::u16string path_;
    std::u16string text_;
    std::string reason_;
};

class TConfig {
public:
    // Replaces every setting, the four lists included, by the file's values or the defaults of
    // the keys it lacks. A file that does not exist (or is a folder) reads as an empty one.
    // Returns false when memory runs out while the values are stored: the settings stored up to
    // that point keep their new values. Throws FileReadError as said above.
    bool LoadFromFile(std::u16string_view fileName);
    // LoadFromFile on text already read and decoded, as if from a file of that name (a
    // relative plug-in directory in it is then taken relative to that file's folder).
    bool LoadFromText(std::u16string_view text, std::u16string_view fileName = {});

    // The folder the plug-ins are loaded from: LumbraManagerPluginDirectory taken relative to
    // the folder of the settings file that named it, or the program's own plug-in folder when
    // the last settings read named none (nullopt when the program's folder is unknown).
    std::optional<std::u16string> PluginDirectory() const;

    // The encode type and level for an entry with this extension (no dot); only the extension
    // decides. Searches ExtStore, ExtQuenza, ExtFennick, ExtNot in this order, each from its
    // first entry, comparing without regard to case; else the defaults.
    void LookupEncodeSetting(std::u16string_view name, std::u16string_view ext,
                             int32_t& encodeType, int32_t& compressionLevel) const;

    bool EnableConfirmExit = true;
    bool EnableConfirmNew = true;
    bool EnableConfirmDelete = true;
    bool EnableWarningOnAddFailed = true;
    int32_t MaxFileCount = 200;
    // Threads that read and encode a build's entries: 0 for one per core, never negative.
    int32_t BuildThreads = 0;
    // As the settings file gives it: a prefix that needs its trailing separator. See
    // PluginDirectory for the folder it stands for.
    std::u16string LumbraManagerPluginDirectory = u"LumbraManagerPlugin/";
    int32_t DefaultEncodeType = 0;
    int32_t DefaultCompressionLevel = 0;
    int32_t QuenzaCompressionLevel = 5;
    int32_t FennickCompressionLevel = 5;
    // Extensions without the dot, in file order; an empty entry matches files without one.
    std::vector<std::u16string> ExtStore;
    std::vector<std::u16string> ExtQuenza;
    std::vector<std::u16string> ExtFennick{u"txt", u"bmp"};
    std::vector<std::u16string> ExtNot;

    // The settings file whose LumbraManagerPluginDirectory PluginDirectory takes; empty when
    // the last settings read named none and the program's own plug-in folder serves.
    std::u16string_view PluginDirectorySettingsFile() const {
        return pluginDirectoryNamed_ ? std::u16string_view(settingsFile_) : std::u16string_view();
    }

private:
    // The settings file of the last read, and whether it named the plug-in directory.
    std::u16string settingsFile_;
    bool pluginDirectoryNamed_ = false;
};

}  // namespace brimforge
