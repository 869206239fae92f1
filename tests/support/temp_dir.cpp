#include "tests/support/temp_dir.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace lumbra::test {

TempDir::TempDir() {
    // Creating a folder fails when the name is taken, so a random name cannot be hijacked by
    // someone who made it first; that holds on every system without an OS call of our own.
    std::mt19937_64 random{std::random_device{}()};
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "lumbra-test-%016llx",
                      static_cast<unsigned long long>(random()));
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) {
            path_ = base / name;
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            return;
        }
        if (error) break;
    }
    throw std::runtime_error("cannot create a temp dir in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace lumbra::test
