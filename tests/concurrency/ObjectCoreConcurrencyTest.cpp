// Several threads build and destroy linked objects, request and resolve handles and
// grow regions at once, from a process with no linked object at all.

#include "QXDataSpaceRegion.h"
#include "QXLinkedObject.h"
#include "ThreadHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 200;
constexpr int kObjectsPerRound = 40;

TEST(ObjectCoreConcurrency, ServicesSerialsAndHandlesStaySound)
{
    ASSERT_EQ(CQXObject::GetLiveObjectCount(), 0);
    std::vector<std::vector<long>> serials(kThreads);
    std::atomic<int> nBadLookups{0};

    auto work = [&](int nThread) {
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            std::vector<std::unique_ptr<CQXLinkedObject>> objects;
            std::vector<unsigned long long> handles;
            for (int i = 0; i < kObjectsPerRound; ++i) {
                objects.push_back(std::make_unique<CQXLinkedObject>());
                serials[nThread].push_back(objects.back()->GetSerialNumber());
                handles.push_back(objects.back()->GetObjectHandle());
            }
            {
                CQXDataSpaceRegion region(16, nullptr);
                for (int i = 0; i < 1500; ++i) {
                    long lAtom = region.AppendAtom();
                    *region.GetAtomPtr(lAtom) = static_cast<unsigned char>(i);
                }
            }
            for (int i = 0; i < kObjectsPerRound; ++i)
                if (CQXLinkedObject::GetObject(handles[i]) != objects[i].get())
                    ++nBadLookups;
            // A destroyed object's handle names nothing; the keeper holds the
            // services while the thread looks. Between rounds the thread holds
            // nothing, so the count may reach 0 and the services go and come back.
            CQXLinkedObject keeper;
            objects.clear();
            for (unsigned long long ullHandle : handles)
                if (CQXLinkedObject::GetObject(ullHandle) != nullptr)
                    ++nBadLookups;
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(work, i);
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(nBadLookups.load(), 0);
    std::vector<long> all;
    for (auto& v : serials)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a serial was given twice";
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), 0);
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);
}

// Each thread hands what it makes to the next one, which ends it: every object is
// counted out on a thread that did not count it in, and the count still reaches 0,
// and the services go, only when the last object of all is gone. More threads than
// the count has stripes share stripes.
TEST(ObjectCoreConcurrency, ObjectsEndedOnAnotherThreadAreCountedOut)
{
    ASSERT_EQ(CQXObject::GetLiveObjectCount(), 0);
    constexpr int kHandingThreads = CQXLiveCount::kStripeCount + 4;
    constexpr int kHandingRounds = 20;
    constexpr int kObjectsPerHand = 8;
    std::vector<std::vector<std::unique_ptr<CQXLinkedObject>>> hands(kHandingThreads);
    std::vector<std::mutex> handMutexes(kHandingThreads);
    std::atomic<int> nMissingServices{0};

    RunThreads(kHandingThreads, [&](int nThread, auto& sync) {
        int nNext = (nThread + 1) % kHandingThreads;
        for (int nRound = 0; nRound < kHandingRounds; ++nRound) {
            std::vector<std::unique_ptr<CQXLinkedObject>> made;
            for (int i = 0; i < kObjectsPerHand; ++i)
                made.push_back(std::make_unique<CQXLinkedObject>());
            {
                std::lock_guard<std::mutex> tGuard(handMutexes[nNext]);
                for (auto& pObject : made)
                    hands[nNext].push_back(std::move(pObject));
            }
            sync.arrive_and_wait();
            std::vector<std::unique_ptr<CQXLinkedObject>> received;
            {
                std::lock_guard<std::mutex> tGuard(handMutexes[nThread]);
                received.swap(hands[nThread]);
            }
            if (!received.empty() && (!CQXLinkedObject::GetDataSpace() || !CQXLinkedObject::GetHandleList()))
                ++nMissingServices;
            received.clear();
            sync.arrive_and_wait();
        }
    });

    EXPECT_EQ(nMissingServices.load(), 0) << "the services went while objects lived";
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), 0);
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);
}

// One thread keeps a single object while the others make and end objects of their
// own: the services stay for the kept one, whoever ends the others.
TEST(ObjectCoreConcurrency, TheLastObjectOfOneThreadKeepsTheServicesForAll)
{
    ASSERT_EQ(CQXObject::GetLiveObjectCount(), 0);
    auto pKept = std::make_unique<CQXLinkedObject>();
    std::atomic<int> nMissingServices{0};
    RunThreads(kThreads, [&](int, auto&) {
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            { CQXLinkedObject passing; }
            if (!CQXLinkedObject::GetDataSpace() || !CQXLinkedObject::GetHandleList())
                ++nMissingServices;
        }
    });
    EXPECT_EQ(nMissingServices.load(), 0);
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), 1);
    // Ended on another thread than the one that made it: the last object of all.
    std::thread([&] { pKept.reset(); }).join();
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), 0);
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);
}

TEST(ObjectCoreConcurrency, OneObjectGetsOneHandle)
{
    CQXLinkedObject keeper;
    for (int nRound = 0; nRound < 50; ++nRound) {
        CQXLinkedObject shared;
        std::vector<unsigned long long> handles(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] { handles[i] = shared.GetObjectHandle(); });
        for (auto& t : threads)
            t.join();
        for (unsigned long long ullHandle : handles)
            EXPECT_EQ(ullHandle, handles[0]);
        EXPECT_EQ(CQXLinkedObject::GetObject(handles[0]), &shared);
    }
}

}  // namespace
