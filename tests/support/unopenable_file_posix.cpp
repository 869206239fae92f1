/*
 * Takes away a file's permissions and then root's rights for as long as the object lives. The
 * order matters, because an ordinary user could not change the mode of a file that root owns.
 */
#include "tests/support/unopenable_file.h"

#include "tests/support/unprivileged_scope.h"

namespace lumbra::test {

namespace fs = std::filesystem;

struct UnopenableFile::Lock {
    explicit Lock(const fs::path& file) : path(file) {
        // The ordinary user must still reach the folder to be refused the file itself.
        fs::permissions(file.parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
        fs::permissions(file, fs::perms::none);
        unprivileged = std::make_unique<UnprivilegedScope>();
    }
    ~Lock() {
        // Rights come back before the mode is restored; the error code keeps the destructor from
        // throwing.
        unprivileged.reset();
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ignored);
    }

    fs::path path;
    std::unique_ptr<UnprivilegedScope> unprivileged;
};

UnopenableFile::UnopenableFile(const fs::path& path) : lock_(std::make_unique<Lock>(path)) {}
UnopenableFile::~UnopenableFile() = default;

}  // namespace lumbra::test
