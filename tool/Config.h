// The packing tool's settings, read from an ini file and never written.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brimforge {

// A settings file that exists but cannot be opened or read. Raised before any setting changes.
class FileReadError : public std::runtime_error {
public:
    explicit FileReadError(std::u16string_view path);
    // The text to show the user.
    const std::u16string& Text() const { return text_; }

private:
    std::u16string text_;
};

class TConfig {
public:
    // Replaces every setting, the four lists included, by the file's values or the defaults of
    // the keys it lacks. A file that does not exist (or is a folder) reads as an empty one.
    // Returns false when memory runs out while the values are stored: the settings stored up to
    // that point keep their new values. Throws FileReadError as said above.
    bool LoadFromFile(std::u16string_view fileName);
    // LoadFromFile on text already read and decoded.
    bool LoadFromText(std::u16string_view text);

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
    // Handed to the manager unchanged: a prefix that needs its trailing separator, relative to
    // the current directory.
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
};

}  // namespace brimforge
