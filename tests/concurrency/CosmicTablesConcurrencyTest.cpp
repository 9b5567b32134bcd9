// Threads in private contexts evaluate text never seen before, whose conversion and
// build read the cosmic operator list and symbol table that every context shares,
// while one thread keeps defining and deleting cosmic variables, operators and
// errors. Readers share the tables' lock; each must see a table before or after a
// change, never in between.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kReaders = 8;  // one private context per core, with the writer a ninth thread
constexpr int kRounds = 1500;
constexpr double kKeptValue = 0.5;    // the cosmic constant every reader uses
constexpr double kChurnedValue = 3.0;  // the cosmic variable the writer brings and takes away
constexpr long kChurnedErrorID = 20001;

void UsePrivateContext(const std::string& strName)
{
    qxCreatePrivateContext(strName.c_str());
    qxSetContext(strName.c_str(), false);
}

// One round of the writer: every kind of cosmic change, each undone. Failures are
// not faults here: a variable in use by a reader's expression stays.
void ChurnCosmicTables(int nRound)
{
    qxCreateNumVar('C', "churned", kChurnedValue);
    qxDefineExpOp('C', "twice", "prefix", "number", "number v", nullptr, "v * 2");
    std::string strOwn = "own" + std::to_string(nRound);
    qxCreateNumVar('C', strOwn.c_str(), nRound);
    qxDefineError('C', kChurnedErrorID, "churned error");
    qxDeleteVar('C', strOwn.c_str());
    qxDeleteOp('C', "twice");
    qxDeleteVar('C', "churned");
}

TEST(CosmicTablesConcurrency, NewTextReadsTheCosmicTablesWhileAnotherThreadChangesThem)
{
    qxInitialize(nullptr);
    UsePrivateContext("Keeper");
    ASSERT_NE(qxCreateNumVar('C', "kept", kKeptValue), 0u);
    std::atomic<bool> bWriting{true};
    std::vector<long> vWrong(kReaders + 1, 0);

    RunThreads(kReaders + 1, [&](int nThread, auto& sync) {
        UsePrivateContext("Thread" + std::to_string(nThread));
        sync.arrive_and_wait();
        if (nThread == kReaders) {
            for (int nRound = 0; nRound < kRounds; ++nRound)
                ChurnCosmicTables(nRound);
            bWriting.store(false);
            return;
        }
        char szText[96];
        for (int i = 0; bWriting.load() || i < kRounds; ++i) {
            // Text the context has not seen: every number here is an exact double.
            std::snprintf(szText, sizeof szText, "(%d + kept) * 4 - sin(0) + max(%d, 1)", i, nThread);
            if (qxEvalExpStrToNum(szText) != (i + kKeptValue) * 4 + (nThread > 1 ? nThread : 1))
                ++vWrong[nThread];
            // Right, or an error: the writer may have taken the names away.
            std::snprintf(szText, sizeof szText, "twice(churned) + %d", i);
            double dResult = qxEvalExpStrToNum(szText);
            if (dResult != 2 * kChurnedValue + i && qxGetLastErrorID() == 0)
                ++vWrong[nThread];
        }
    });

    for (long lWrong : vWrong)
        EXPECT_EQ(lWrong, 0);
    EXPECT_EQ(qxEvalExpStrToNum("kept * 2"), 2 * kKeptValue);
    qxReset();
}

}  // namespace
