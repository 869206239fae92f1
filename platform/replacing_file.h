// Writing a file so that it appears complete or not at all.
//
// The bytes go to a new temporary file beside the target; commit() flushes, closes and renames
// it over the target. Any failure, or destruction without commit(), removes the temporary file
// and leaves an existing target untouched.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumbra::platform {

class ReplacingFile {
public:
    // targetPath is 8-bit text in the process's code page (on Linux, the file system's bytes).
    // nullopt when the temporary file cannot be created.
    static std::optional<ReplacingFile> create(std::string_view targetPath);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ~ReplacingFile();

    // Writes all bytes; false on any error.
    bool write(std::span<const std::byte> bytes);

    // Makes the written bytes durable and puts them in place of the target.
    bool commit();

private:
    ReplacingFile(int descriptor, std::string target, std::string temporary);
    void discard();

    int descriptor_;
    std::string target_;
    std::string temporary_;
};

}  // namespace lumbra::platform
