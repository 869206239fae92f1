// Permissions do not bind the superuser: a test that needs a file to be unreadable runs that
// part as an ordinary user (nobody) when it was started as root. POSIX only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

namespace lumbra::test {

class UnprivilegedScope {
public:
    UnprivilegedScope() : previous_(geteuid()) {
        if (previous_ == 0) {
            EXPECT_EQ(seteuid(kNobody), 0);
        }
    }
    ~UnprivilegedScope() {
        if (previous_ == 0) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    uid_t previous_;
};

}  // namespace lumbra::test
