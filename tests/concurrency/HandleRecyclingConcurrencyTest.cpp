// Lookups by handle while other threads churn handles, so that blocks are recycled
// under the readers: a live handle always finds its object, a handle whose object
// is gone finds nothing, and a kept lookup never runs another expression.

#include "HandleChurn.h"
#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kChurners = 2;
constexpr int kReaders = 3;
constexpr long kChurnRounds = 40000;  // about 40 blocks recycled by each churner

// Churners take handles and let them go, each telling the handle it retired last;
// readers resolve handles that live throughout, handles retired before the race,
// and the handles just retired, whose blocks are being recycled meanwhile.
TEST(HandleRecyclingConcurrency, LookupsRacingRecyclingFindOnlyTheirOwnObjects)
{
    CQXLinkedObject keeper;
    std::vector<std::unique_ptr<CQXLinkedObject>> lasting;
    std::vector<unsigned long long> lastingHandles;
    for (int i = 0; i < 16; ++i) {
        lasting.push_back(std::make_unique<CQXLinkedObject>());
        lastingHandles.push_back(lasting.back()->GetObjectHandle());
        TakeAndReleaseHandles(300);  // spreads them over blocks that are otherwise recycled
    }
    std::vector<unsigned long long> stale = TakeAndReleaseHandles(2048);
    const CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    std::atomic<unsigned long long> aullJustRetired[kChurners] = {};
    std::atomic<int> nChurning{kChurners};
    std::atomic<long> lWrong{0};

    RunThreads(kChurners + kReaders, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        if (nThread < kChurners) {
            for (long i = 0; i < kChurnRounds; ++i) {
                auto pObject = std::make_unique<CQXLinkedObject>();
                unsigned long long ullHandle = pObject->GetObjectHandle();
                lWrong += CQXLinkedObject::GetObject(ullHandle) != pObject.get();
                pObject.reset();
                aullJustRetired[nThread].store(ullHandle, std::memory_order_release);
            }
            --nChurning;
            return;
        }
        while (nChurning.load() != 0) {
            for (std::size_t i = 0; i < lasting.size(); ++i) {
                const CQXHandleList::Slot* pSlot = pList->FindSlot(lastingHandles[i]);
                lWrong += !pSlot || pSlot->load() != lasting[i].get();
                lWrong += CQXLinkedObject::GetObject(lastingHandles[i]) != lasting[i].get();
            }
            for (std::size_t i = static_cast<std::size_t>(nThread); i < stale.size(); i += 64)
                lWrong += CQXLinkedObject::GetObject(stale[i]) != nullptr || pList->FindSlot(stale[i]) != nullptr;
            for (const std::atomic<unsigned long long>& rRetired : aullJustRetired) {
                unsigned long long ullHandle = rRetired.load(std::memory_order_acquire);
                lWrong += ullHandle != 0 &&
                          (CQXLinkedObject::GetObject(ullHandle) != nullptr || pList->FindSlot(ullHandle) != nullptr);
            }
        }
    });
    EXPECT_EQ(lWrong.load(), 0);
}

long SetOne(QXHandle ullOperator)
{
    return qxSetNumResult(ullOperator, 1.0);
}

// Runners evaluate parsed expressions again and again by handle, through the lookups
// their threads keep, while churners call the host operator in text and parse, run
// and delete expressions, recycling blocks (and the heap reusing the deleted
// expressions' addresses); a reader evaluates the handles the churners deleted.
TEST(HandleRecyclingConcurrency, KeptLookupsRacingRecyclingRunOnlyTheirOwnExpressions)
{
    qxInitialize(nullptr);
    ASSERT_EQ(qxLinkCallbackOp('C', "cb", "prefix", "number", nullptr, nullptr, SetOne), 0);
    constexpr int kRunners = 2;
    constexpr long kRounds = 20000;
    std::atomic<QXHandle> aullDeleted[kChurners] = {};
    std::atomic<int> nChurning{kChurners};
    std::atomic<long> lWrong{0};

    RunThreads(kRunners + kChurners + 1, [&](int nThread, auto& sync) {
        std::string strName = "Recycling" + std::to_string(nThread);
        qxCreatePrivateContext(strName.c_str());
        qxSetContext(strName.c_str(), false);
        QXHandle ullPlain = qxParseExp("2 * 3 + 1");
        QXHandle ullCalling = qxParseExp("cb() + 5");
        sync.arrive_and_wait();
        if (nThread < kRunners) {
            while (nChurning.load() != 0) {
                lWrong += qxEvalExpHndlToNum(ullPlain) != 7.0;
                lWrong += qxEvalExpHndlToNum(ullCalling) != 6.0;
            }
        } else if (nThread < kRunners + kChurners) {
            for (long i = 0; i < kRounds; ++i) {
                lWrong += qxEvalExpStrToNum("cb() + 1") != 2.0;
                QXHandle ullParsed = qxParseExp("cb() * 3");
                lWrong += qxEvalExpHndlToNum(ullParsed) != 3.0;
                qxDeleteExp(ullParsed);
                aullDeleted[nThread - kRunners].store(ullParsed, std::memory_order_release);
            }
            --nChurning;
        } else {
            while (nChurning.load() != 0)
                for (const std::atomic<QXHandle>& rDeleted : aullDeleted)
                    if (QXHandle ullDeleted = rDeleted.load(std::memory_order_acquire))
                        lWrong += qxEvalExpHndlToNum(ullDeleted) != 0.0;
        }
        qxDeleteExp(ullPlain);
        qxDeleteExp(ullCalling);
    });
    EXPECT_EQ(lWrong.load(), 0);
    qxDeleteOp('C', "cb");
    qxReset();
}

}  // namespace
