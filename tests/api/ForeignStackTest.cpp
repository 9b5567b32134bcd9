// Nesting on a stack the host switched to (a coroutine's, made with makecontext),
// whose bounds the library cannot know: it is never refused for lying outside the
// thread's own stack, a runaway ends in 1020 there too, and it leaves the bound of
// the thread's own stack as it was. And the main thread's bound where /proc is not
// mounted. A crash in these tests ends a child process, not the test binary.

#include "NestingHarness.h"

#include "QXErrorID.h"
#include "QXThreadStackBounds.h"

#include <alloca.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#if defined(KOVRA_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr std::size_t kCoroutineStack = 1024 * 1024 * kFrameGrowth;
constexpr std::size_t kSmallCoroutineStack = 128 * 1024 * kFrameGrowth;

// A recursion deep in the room that nesting gets on a stack of unknown bounds, where
// sumto reaches 290 to 370 levels, as the compiler lays out its frames, and 28 in the
// unoptimised build under AddressSanitizer, where a level takes about 9 KiB.
#if defined(KOVRA_ASAN)
constexpr int kDeepSum = 20;
#else
constexpr int kDeepSum = 200;
#endif

// AddressSanitizer keeps a shadow of each stack: it is told of each switch, or it
// takes the coroutine's frames for the thread's.
void StartStackSwitch(void** ppFakeStack, const void* pLowEnd, std::size_t cbStack)
{
#if defined(KOVRA_ASAN)
    __sanitizer_start_switch_fiber(ppFakeStack, pLowEnd, cbStack);
#else
    (void)ppFakeStack, (void)pLowEnd, (void)cbStack;
#endif
}

void FinishStackSwitch(void* pFakeStack, const void** ppOldLowEnd, std::size_t* pcbOldStack)
{
#if defined(KOVRA_ASAN)
    __sanitizer_finish_switch_fiber(pFakeStack, ppOldLowEnd, pcbOldStack);
#else
    (void)pFakeStack, (void)ppOldLowEnd, (void)pcbOldStack;
#endif
}

// What the coroutine runs, and the stack it came from.
struct SCoroutineStart {
    const std::function<void()>* pfnWork;
    const void* pCallerLowEnd;
    std::size_t cbCallerStack;
};
thread_local SCoroutineStart* t_pCoroutineStart = nullptr;

void RunCoroutine()
{
    SCoroutineStart* pStart = t_pCoroutineStart;
    FinishStackSwitch(nullptr, &pStart->pCallerLowEnd, &pStart->cbCallerStack);
    (*pStart->pfnWork)();
    // The coroutine ends here; the context it links to resumes the caller.
    StartStackSwitch(nullptr, pStart->pCallerLowEnd, pStart->cbCallerStack);
}

// Runs 'fnWork' on a coroutine with a stack of 'cbStack' bytes, mapped above an
// inaccessible page, so that running off its end is a SIGSEGV and no write into
// other memory; returns when the work does.
void RunOnCoroutine(std::size_t cbStack, const std::function<void()>& fnWork)
{
    SCOPED_TRACE(testing::Message() << "a coroutine with a stack of " << cbStack << " bytes");
    const std::size_t cbPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* pMapping = mmap(nullptr, cbStack + cbPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pMapping, MAP_FAILED);
    ASSERT_EQ(mprotect(pMapping, cbPage, PROT_NONE), 0);
    void* pLowEnd = static_cast<char*>(pMapping) + cbPage;

    ucontext_t tCaller;
    ucontext_t tCoroutine;
    ASSERT_EQ(getcontext(&tCoroutine), 0);
    tCoroutine.uc_stack.ss_sp = pLowEnd;
    tCoroutine.uc_stack.ss_size = cbStack;
    tCoroutine.uc_link = &tCaller;
    makecontext(&tCoroutine, RunCoroutine, 0);
    SCoroutineStart tStart{&fnWork, nullptr, 0};
    t_pCoroutineStart = &tStart;
    void* pFakeStack = nullptr;
    StartStackSwitch(&pFakeStack, pLowEnd, cbStack);
    ASSERT_EQ(swapcontext(&tCaller, &tCoroutine), 0);
    FinishStackSwitch(pFakeStack, nullptr, nullptr);
    munmap(pMapping, cbStack + cbPage);
}

// The child process of a death test: runs 'fnScenario', writes its failures to
// stderr, which the parent shows, and exits with 0 when there were none.
[[noreturn]] void RunScenarioThenExit(const std::function<void()>& fnScenario)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter tReporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        fnScenario();
    }
    int nFailures = 0;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (result.failed()) {
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?", result.line_number(),
                         result.message());
            ++nFailures;
        }
    }
    std::_Exit(nFailures == 0 ? 0 : 1);
}

// Runs 'fnScenario' in a child process, which must end without a failed
// expectation: a signal there fails the test.
void ExpectToEndNormallyInChild(const std::function<void()>& fnScenario)
{
    EXPECT_EXIT(RunScenarioThenExit(fnScenario), testing::ExitedWithCode(0), "");
}

// 'pszText' fails with a full stack, and the first hop context works on.
void ExpectFullStack(const char* pszText)
{
    SCOPED_TRACE(pszText);
    qxSetContext(HopContextName(0).c_str(), false);
    qxEvalExpStrToNum(pszText);
    EXPECT_EQ(qxGetLastErrorID(), kErrorStackFull);
    ExpectUsableAfterwards();
}

// Calls 'fnWork' 'cbDeeper' bytes further down the stack.
[[gnu::noinline]] void RunDeeperBy(std::size_t cbDeeper, const std::function<void()>& fnWork)
{
    auto* pcFill = static_cast<volatile char*>(alloca(cbDeeper));
    pcFill[0] = 0;
    fnWork();
}

// The hop contexts, and in the first, inc(x): x + 1, a body compiled once.
class ForeignStack : public NestingBound {
protected:
    void SetUp() override
    {
        NestingBound::SetUp();
        ASSERT_EQ(qxDefineExpOp('G', "inc", "prefix", "number", "number x", nullptr, "x + 1"), 0);
    }
};

TEST_F(ForeignStack, UserOperatorsRunOnACoroutineAfterACallOnTheThreadsOwnStack)
{
    struct Case { std::string strText; double dExpected; };
    const Case kCases[] = {
        {"inc(5)", 6.0},
        {"inc(inc(inc(5)))", 8.0},
        {"sumto(" + std::to_string(kDeepSum) + ")", kDeepSum * (kDeepSum + 1) / 2.0},
    };
    ExpectToEndNormallyInChild([&] {
        ASSERT_EQ(qxEvalExpStrToNum("inc(5)"), 6.0);  // on the thread's own stack
        RunOnCoroutine(kCoroutineStack, [&] {
            for (const Case& c : kCases) {
                SCOPED_TRACE(c.strText);
                EXPECT_EQ(qxEvalExpStrToNum(c.strText.c_str()), c.dExpected);
                EXPECT_EQ(qxGetLastErrorID(), 0);
            }
        });
        EXPECT_EQ(qxEvalExpStrToNum("inc(5)"), 6.0);
    });
}

// A runaway uses up the room of its coroutine's stack; an evaluation the host starts
// later on that stack, further down than the runaway could reach, has room anew.
TEST_F(ForeignStack, AnEvaluationStartedBelowWhereAnEarlierOneNestedIsNotRefused)
{
    ExpectToEndNormallyInChild([] {
        RunOnCoroutine(kCoroutineStack, [] {
            ExpectFullStack("runaway(0)");
            RunDeeperBy(kForeignStackBudget + kStackMargin / 2, [] {
                EXPECT_EQ(qxEvalExpStrToNum("inc(5)"), 6.0);
                EXPECT_EQ(qxGetLastErrorID(), 0);
            });
        });
    });
}

// Each runaway starts on a new thread, whose first check is made on the coroutine;
// back on the thread's own small stack, the same runaway still ends in 1020.
TEST_F(ForeignStack, ARunawayOnASmallCoroutineEndsWithAFullStackAndKeepsTheThreadsBound)
{
    const char* const kRunaways[] = {"runaway(0)", "hrec(100000)", "hop(0)"};
    ExpectToEndNormallyInChild([&] {
        for (const char* pszRunaway : kRunaways) {
            RunOnStackOf(kSmallStack, [&] {
                RunOnCoroutine(kSmallCoroutineStack, [&] { ExpectFullStack(pszRunaway); });
                ExpectFullStack(pszRunaway);
            });
        }
    });
}

// The child of a fork made on a thread is its process's main thread, on that thread's
// stack: with an unlimited stack size, the kernel's gap below the stack the program
// started on, which may grow, takes nothing of that thread's stack.
TEST_F(ForeignStack, AForkChildOfAThreadNestsDownToThatThreadsStackEnd)
{
    struct rlimit tLimit;
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &tLimit), 0);
    if (tLimit.rlim_max != RLIM_INFINITY)
        GTEST_SKIP() << "the stack size cannot be made unlimited here";
    ExpectToEndNormallyInChild([&] {
        tLimit.rlim_cur = RLIM_INFINITY;
        ASSERT_EQ(setrlimit(RLIMIT_STACK, &tLimit), 0);
        RunOnThreadOfSize(4 * 1024 * 1024, [] {
            pid_t nChild = fork();
            if (nChild == 0) {
                qxSetContext(HopContextName(0).c_str(), false);
                bool bNests = qxEvalExpStrToNum("inc(5)") == 6.0 && qxGetLastErrorID() == 0;
                std::_Exit(bNests && tStackRange.uLimit == ReadThreadStack().uLowEnd + kStackMargin ? 0 : 1);
            }
            ASSERT_GT(nChild, 0);
            int nStatus = 0;
            ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
            EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "status " << nStatus;
        });
    });
}

// Puts the calling process, alone on its thread, into a user and a mount namespace
// of its own with an empty file system over /proc; 0, or the errno of the step the
// machine refused.
int HideProc()
{
    bool bHidden = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
    return bHidden ? 0 : errno;
}

// Whether HideProc works on this machine, tried in a child; the reason when not.
std::string ReasonProcCannotBeHidden()
{
    pid_t nChild = fork();
    if (nChild == 0)
        _exit(HideProc());
    int nStatus = 0;
    if (nChild < 0 || waitpid(nChild, &nStatus, 0) != nChild || !WIFEXITED(nStatus))
        return "no child process could try it";
    int nError = WEXITSTATUS(nStatus);
    return nError == 0 ? "" : std::string("the machine refuses a namespace with an empty /proc: ") + std::strerror(nError);
}

// The hops end in 1020 by the main thread's stack alone, and sumto(700) runs in it:
// the bound is the stack's own, not the smaller room of a stack of unknown bounds.
TEST(MainThreadWithoutProc, NestingEndsWithAFullStackAndADeepRecursionRuns)
{
    std::string strRefused = ReasonProcCannotBeHidden();
    if (!strRefused.empty())
        GTEST_SKIP() << strRefused;
    // The child starts the binary afresh, so that the main thread reads its bounds
    // there for the first time, and alone, as unshare needs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ExpectToEndNormallyInChild([] {
        struct rlimit tLimit;
        ASSERT_EQ(getrlimit(RLIMIT_STACK, &tLimit), 0);
        if (tLimit.rlim_cur == RLIM_INFINITY) {
            tLimit.rlim_cur = 8 * 1024 * 1024;  // an unlimited stack's bounds are not known without /proc
            ASSERT_EQ(setrlimit(RLIMIT_STACK, &tLimit), 0);
        }
        int nError = HideProc();
        ASSERT_EQ(nError, 0) << std::strerror(nError);
        ASSERT_EQ(ReadThreadStack().cbStack, 0u) << "/proc is still readable";
        ASSERT_TRUE(qxInitialize(nullptr));
        CreateHopContexts();
        ExpectFullStack("hop(0)");
        EXPECT_EQ(qxEvalExpStrToNum("sumto(700)"), 245350.0);
        EXPECT_EQ(qxGetLastErrorID(), 0);
    });
}

}  // namespace
