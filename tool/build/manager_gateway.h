// The packing tool's one gateway to the manager library: its settings, the plug-ins, and the
// build of an archive from a list of files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/build/manager_function_table.h"
#include "tool/messages/message_box.h"
#include "tool/settings/config.h"

namespace brimforge {

// One source file to be stored as one archive entry.
struct TBrimforgeTargetFileInfo {
    std::u16string FileFullPath;  // as the user gave it: absolute, or relative to the current directory
    std::u16string Name;          // entry name, at most 21 bytes in the archive code page; may be empty
    std::u16string Ext;           // entry extension without the dot, at most 3 bytes; may be empty
    int32_t EncodeType = -1;      // -1 only while the list reader has not chosen one yet
    int32_t CompressionLevel = 0;
    bool PreEncoded = false;      // the file already holds data of EncodeType: stored byte for byte
};

using TArrayBrimforgeTargetFileInfo = std::vector<TBrimforgeTargetFileInfo>;

// Called after each recorded entry with the caller's data, the entry's index and the number
// of entries. Nonzero goes on; 0 stops the build.
using BuildProgressCallback = int32_t (*)(void* userData, int32_t index, int32_t count);

class TBrimforgeUtils {
public:
    explicit TBrimforgeUtils(const LumbraManagerFunctions& manager = LinkedLumbraManager());

    // The settings as they stand now.
    bool EnableConfirmExit() const { return config_.EnableConfirmExit; }
    bool EnableConfirmNew() const { return config_.EnableConfirmNew; }
    bool EnableConfirmDelete() const { return config_.EnableConfirmDelete; }
    bool EnableWarningOnAddFailed() const { return config_.EnableWarningOnAddFailed; }
    int32_t MaxFileCount() const { return config_.MaxFileCount; }
    const TConfig& Config() const { return config_; }

    // TConfig::LoadFromFile: false when memory ran out; throws FileReadError.
    bool LoadConfig(std::u16string_view fileName);

    // Loads the plug-ins from TConfig::PluginDirectory; true when the manager found any file.
    bool LoadPlugins();
    void UnloadPlugins();

    void LookupEncodeSetting(std::u16string_view name, std::u16string_view ext,
                             int32_t& encodeType, int32_t& compressionLevel) const {
        config_.LookupEncodeSetting(name, ext, encodeType, compressionLevel);
    }

    // Encodes every record in order and writes them as one archive to outputPath. Each failed
    // step is reported once in an error message owned by `owner` and ends the build; afterwards
    // the packer is empty, the build's memory released and no file written (an existing one is
    // left untouched). Returns true when the archive was written. An empty list returns false
    // without a message and without calling the manager. packerKind and packerFlag go to the
    // packer unchanged (callers pass 3 and 0).
    bool BuildArchive(WindowHandle owner, int32_t packerKind, int32_t packerFlag,
                      std::span<const TBrimforgeTargetFileInfo> records,
                      BuildProgressCallback progress, void* userData,
                      std::u16string_view outputPath) const;

private:
    const LumbraManagerFunctions& manager_;
    TConfig config_;
};

}  // namespace brimforge
