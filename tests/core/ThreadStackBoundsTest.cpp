// The main thread's stack bounds read without /proc, from the stack size limit and
// the top of the stack, against the C library's reading of them from /proc.

#include "QXThreadStackBounds.h"
#include "ThreadStack.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

TEST(ThreadStackBounds, TheMainThreadsStackReadFromItsLimitIsTheOneTheCLibraryReads)
{
    struct rlimit tLimit;
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &tLimit), 0);
    SQXStackBounds tBounds{};
    if (tLimit.rlim_cur == RLIM_INFINITY) {
        EXPECT_FALSE(ReadMainThreadStackFromLimit(&tBounds)) << "an unlimited stack ends at the mapping below it";
        return;
    }
    ASSERT_TRUE(ReadMainThreadStackFromLimit(&tBounds));
    // Tests run on the main thread, whose bounds the C library reads from /proc.
    SThreadStack tStack = ReadThreadStack();
    ASSERT_NE(tStack.cbStack, 0u);
    EXPECT_EQ(tBounds.uLowEnd, tStack.uLowEnd);
    EXPECT_EQ(tBounds.uHighEnd, tStack.uLowEnd + tStack.cbStack);
}

}  // namespace
