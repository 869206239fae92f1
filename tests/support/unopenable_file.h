// Makes an existing file impossible to open until the scope ends, the way a user meets it on
// each system: on POSIX a file without read permission (the test runs as an ordinary user
// meanwhile when it was started as root, whom permissions do not bind); on Windows a file that
// another program holds open without sharing.
#pragma once

#include <filesystem>
#include <memory>

namespace lumbra::test {

class UnopenableFile {
public:
    explicit UnopenableFile(const std::filesystem::path& path);
    ~UnopenableFile();
    UnopenableFile(const UnopenableFile&) = delete;
    UnopenableFile& operator=(const UnopenableFile&) = delete;

private:
    struct Lock;
    std::unique_ptr<Lock> lock_;
};

}  // namespace lumbra::test
