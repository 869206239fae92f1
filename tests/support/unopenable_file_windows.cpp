/*
 * Holds a file open with share mode 0, so that other attempts to open it fail until the destructor
 * closes the handle.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/unopenable_file.h"

namespace lumbra::test {

struct UnopenableFile::Lock {
    explicit Lock(const std::filesystem::path& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ, 0 /* no sharing */, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        // Records a test failure but does not throw, hence the destructor's own check.
        EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "cannot hold " << path;
    }
    ~Lock() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }

    HANDLE handle;
};

UnopenableFile::UnopenableFile(const std::filesystem::path& path)
    : lock_(std::make_unique<Lock>(path)) {}
UnopenableFile::~UnopenableFile() = default;

}  // namespace lumbra::test
