#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>

namespace lumbra::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumbra-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temp dir");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace lumbra::test
