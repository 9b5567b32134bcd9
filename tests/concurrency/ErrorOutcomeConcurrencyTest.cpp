// One thread checks texts in the primary context while other threads make failing
// calls by handle, whose errors belong to the primary context: every verdict of the
// check is exact, and each thread reads the outcome of its own last call as the
// primary context's last error.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include "QXErrorID.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr int kFailers = 4;
constexpr int kChecks = 20000;

struct SVerdict {
    const char* pszText;
    std::string strVerdict;  // what a check in a quiet context gives
    long lErrorID;
};

TEST(ErrorOutcomeConcurrency, ChecksAreExactWhileOtherThreadsFailByHandle)
{
    qxInitialize(nullptr);
    AttachThread();
    QXHandle ullNumber = qxCreateNumVar('G', "number", 1.0);
    ASSERT_NE(ullNumber, 0u);
    std::vector<SVerdict> verdicts;
    for (const char* pszText : {"1+2", "(1+", "2*(3+4)"}) {
        std::string strVerdict = qxCheckExp(pszText);
        verdicts.push_back({pszText, strVerdict, qxGetLastErrorID()});
    }
    ASSERT_EQ(verdicts[0].lErrorID, 0);
    ASSERT_NE(verdicts[1].lErrorID, 0);

    std::atomic<bool> bStop{false};
    std::vector<int> failures(kFailers + 1, 0);
    RunThreads(kFailers + 1, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        if (nThread == kFailers) {
            // The checker works in the primary context, as every thread that selects none.
            for (int i = 0; i < kChecks; ++i) {
                const SVerdict& v = verdicts[i % verdicts.size()];
                if (v.strVerdict != qxCheckExp(v.pszText) || qxGetLastErrorID() != v.lErrorID)
                    ++failures[nThread];
            }
            bStop = true;
            return;
        }
        while (!bStop.load()) {
            if (qxGetBoolVarValueByHandle(ullNumber) || qxGetLastErrorID() != kErrorTypeMismatch)
                ++failures[nThread];
            if (qxGetNumVarValueByHandle(0) != 0.0 || qxGetLastErrorID() != kErrorNotDefined)
                ++failures[nThread];
        }
    });
    for (int nThread = 0; nThread <= kFailers; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "thread " << nThread;
    EXPECT_EQ(qxDeleteVar('G', "number"), 0);
    qxReset();
}

}  // namespace
