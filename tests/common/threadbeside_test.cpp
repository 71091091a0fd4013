#include "ThreadBeside.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace {

int AllowedCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

// Runs on a thread of its own, with the processors it may use limited to the
// first `limit` of the process's (all when 0): the processors allowed after
// leaving the one it started on, and whether it still runs on that one.
struct Left
{
    int allowedBefore = 0;
    int allowedAfter = 0;
    bool onTheLeftOne = false;
};

Left LeaveOnAThread(int limit)
{
    Left left;
    std::thread([&] {
        if (limit > 0) {
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            ::sched_getaffinity(0, sizeof allowed, &allowed);
            cpu_set_t first;
            CPU_ZERO(&first);
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < limit; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &first);
                    ++taken;
                }
            ::sched_setaffinity(0, sizeof first, &first);
        }
        left.allowedBefore = AllowedCount();
        const int processor = CurrentProcessor();
        LeaveProcessor(processor);
        left.allowedAfter = AllowedCount();
        left.onTheLeftOne = CurrentProcessor() == processor;
    }).join();
    return left;
}

TEST(ThreadBeside, AThreadLeavesItsProcessorUnlessItHasNoOther)
{
    if (AllowedCount() < 2)
        GTEST_SKIP() << "needs two processors";
    const struct {
        const char* what;
        int limit;
        bool leaves;
    } cases[] = {{"two processors", 2, true}, {"every processor", 0, true}, {"one processor", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Left left = LeaveOnAThread(c.limit);
        EXPECT_EQ(left.allowedAfter, left.allowedBefore - (c.leaves ? 1 : 0));
        EXPECT_EQ(left.onTheLeftOne, !c.leaves);
    }
    // Not knowing the processor changes nothing.
    const int before = AllowedCount();
    LeaveProcessor(-1);
    EXPECT_EQ(AllowedCount(), before);
}

} // namespace
