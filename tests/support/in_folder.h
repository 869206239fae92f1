// Makes a folder the current one for a scope and goes back to the one before when it ends,
// for code that works on bare file names.
#pragma once

#include <filesystem>

namespace lumbra::test {

class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace lumbra::test
