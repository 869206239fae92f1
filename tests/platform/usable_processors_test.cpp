// The processors a program may use: the ones its affinity allows, not every one the machine has.
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/process.h"

namespace lumbra::platform {
namespace {

// As a launcher that allows one processor leaves it (taskset, a container's CPU set).
TEST(UsableProcessorsTest, FollowTheAffinity) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "needs two processors to narrow them to one";
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = usableProcessors();
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(narrowed, 1u);
    EXPECT_EQ(usableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
}

}  // namespace
}  // namespace lumbra::platform
