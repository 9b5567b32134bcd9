// Public and private contexts: what each takes from its creator, the reserved name,
// the search that selects them, destroying them, their names, and the context lock.

#include "ApiHarness.h"

#include <numbers>
#include <string>

namespace {

using ContextCreation = ApiTest;
using ContextSearch = ApiTest;
using ContextDestruction = ApiTest;
using ContextNames = ApiTest;
using ContextLock = ApiTest;

TEST_F(ContextCreation, PublicAndPrivateContextsTakeTheSettingsOfTheirKind)
{
    // Both contexts are created from the same altered mirror; ExpectCopiedSettings checks each
    // against its own column of SCopiedSetting, bPublic or bPrivate.
    SetMirrorAwayFromDefaults();
    CQXExecutor* pPublic = ContextOf(qxCreatePublicContext("Public"));
    CQXExecutor* pPrivate = ContextOf(qxCreatePrivateContext("Private"));
    ASSERT_NE(pPublic, nullptr);
    ASSERT_NE(pPrivate, nullptr);
    {
        SCOPED_TRACE("public");
        ExpectCopiedSettings(*pPublic, &SCopiedSetting::bPublic);
    }
    {
        SCOPED_TRACE("private");
        ExpectCopiedSettings(*pPrivate, &SCopiedSetting::bPrivate);
    }
    EXPECT_TRUE(pPublic->IsInitialized());
    EXPECT_TRUE(pPrivate->IsInitialized());
    EXPECT_EQ(qxGetCurrentContextHandle(), 0u) << "creating selects nothing";
}

TEST_F(ContextCreation, APublicContextTakesItsCreatorsCurrentContextSettings)
{
    // With no current context, radix mark C and inverted indices go only to the mirror, from which
    // Comma is created; scope G is then set while Comma is selected.
    qxClearContext();
    qxSetRadixMark('C');
    qxSetInvertArrayIndices(true);
    qxCreatePrivateContext("Comma");
    ASSERT_NE(qxSetContext("Comma", false), 0u);
    qxSetDefaultVariableScope('G');
    // The mirror now says period again, the current context still comma.
    CQXExecutor* pPublic = ContextOf(qxCreatePublicContext("Public"));
    ASSERT_NE(pPublic, nullptr);
    // The public context shows the comma but neither inverted indices nor scope G, so it takes
    // only some of its creator's current settings.
    EXPECT_EQ(pPublic->GetRadixMark(), 'C');
    EXPECT_FALSE(pPublic->GetInvertArrayIndices());
    EXPECT_EQ(pPublic->GetDefaultVariableScope(), 'L');
}

TEST_F(ContextCreation, APrivateContextFromAMirrorWithBothComplexFlagsForces)
{
    qxClearContext();
    // Both complex flags are set on the mirror with no current context selected: the private
    // context keeps forcing and drops allowing, the public one the reverse.
    qxSetForceComplexResults();
    qxSetAllowComplexResults(true);
    CQXExecutor* pPrivate = ContextOf(qxCreatePrivateContext("Forcing"));
    ASSERT_NE(pPrivate, nullptr);
    EXPECT_TRUE(pPrivate->GetForceComplexResults());
    EXPECT_FALSE(pPrivate->GetAllowComplexResults());
    // Forcing is never copied into a public context.
    CQXExecutor* pPublic = ContextOf(qxCreatePublicContext("Allowing"));
    ASSERT_NE(pPublic, nullptr);
    EXPECT_FALSE(pPublic->GetForceComplexResults());
    EXPECT_TRUE(pPublic->GetAllowComplexResults());
}

TEST_F(ContextCreation, EveryNewContextHasTheFactorsOfItsAngleUnit)
{
    // Degrees is created while the primary context is current; Millicles is created from a cleared
    // mirror with angle unit M.
    CQXExecutor* pPrimary = ContextOf(qxGetContextHandle("Kovra"));
    CQXExecutor* pPublic = ContextOf(qxCreatePublicContext("Degrees"));
    qxClearContext();
    qxSetAngleUnit('M');
    CQXExecutor* pPrivate = ContextOf(qxCreatePrivateContext("Millicles"));
    ASSERT_NE(pPrimary, nullptr);
    ASSERT_NE(pPublic, nullptr);
    ASSERT_NE(pPrivate, nullptr);
    for (CQXExecutor* pDegrees : {pPrimary, pPublic}) {
        // Degree factors: π/180 radians per degree one way, 180/π the other.
        EXPECT_DOUBLE_EQ(pDegrees->GetAngleToRadiansFactor(), std::numbers::pi / 180.0);
        EXPECT_DOUBLE_EQ(pDegrees->GetRadiansToAngleFactor(), 180.0 / std::numbers::pi);
    }
    // π/500 radians per unit means a full turn of 2π radians is 1000 units.
    EXPECT_DOUBLE_EQ(pPrivate->GetAngleToRadiansFactor(), std::numbers::pi / 500.0);
}

TEST_F(ContextCreation, TheReservedNameAndNullAreRefused)
{
    // Kovra, exactly as written, is kept for the primary context; null is refused too.
    EXPECT_EQ(qxCreatePublicContext("Kovra"), 0u);
    EXPECT_EQ(qxCreatePrivateContext("Kovra"), 0u);
    EXPECT_EQ(qxCreatePublicContext(nullptr), 0u);
    EXPECT_EQ(qxCreatePrivateContext(nullptr), 0u);
    // A name that only resembles it is a name like any other.
    EXPECT_NE(qxCreatePublicContext("kovra"), 0u);
    EXPECT_NE(qxCreatePrivateContext("Kovra "), 0u);
}

TEST_F(ContextCreation, CreatingANameAgainGivesTheSameContextUntouched)
{
    QXHandle ullPublic = qxCreatePublicContext("Twice");
    QXHandle ullPrivate = qxCreatePrivateContext("Twice");
    ASSERT_NE(ullPublic, 0u);
    ASSERT_NE(ullPrivate, 0u);
    EXPECT_NE(ullPublic, ullPrivate);
    // After the mirror changes, creating the same names again returns the earlier handles and
    // leaves their number base at 'D'.
    SetMirrorAwayFromDefaults();
    EXPECT_EQ(qxCreatePublicContext("Twice"), ullPublic);
    EXPECT_EQ(qxCreatePrivateContext("Twice"), ullPrivate);
    EXPECT_EQ(ContextOf(ullPublic)->GetNumberBase(), 'D');
    EXPECT_EQ(ContextOf(ullPrivate)->GetNumberBase(), 'D');
}

TEST_F(ContextSearch, APrivateContextHidesAPublicOneForItsThreadOnly)
{
    // With both kinds named A, lookup and selection on this thread find the private one; a new
    // thread finds only the public one.
    QXHandle ullPublic = qxCreatePublicContext("A");
    QXHandle ullPrivate = qxCreatePrivateContext("A");
    EXPECT_EQ(qxGetContextHandle("A"), ullPrivate);
    EXPECT_EQ(qxSetContext("A", false), ullPrivate);
    EXPECT_EQ(qxGetCurrentContextHandle(), ullPrivate);
    RunOnNewThread([&] {
        EXPECT_EQ(qxGetContextHandle("A"), ullPublic);
        EXPECT_EQ(qxSetContext("A", false), ullPublic);
    });
    // The default is never a private context.
    EXPECT_TRUE(qxSetDefaultContext("A"));
    RunOnNewThread([&] {
        // A new thread that attaches starts in the default, here the public A.
        AttachThread();
        EXPECT_EQ(qxGetCurrentContextHandle(), ullPublic);
    });
}

TEST_F(ContextSearch, AnUnknownNameChangesNothing)
{
    // Each call below fails, for an unknown name or for null, and the current context stays as it
    // was.
    QXHandle ullCurrent = qxGetCurrentContextHandle();
    ASSERT_NE(ullCurrent, 0u);
    EXPECT_EQ(qxSetContext("Nowhere", false), 0u);
    EXPECT_EQ(qxSetContext(nullptr, true), 0u);
    EXPECT_EQ(qxGetContextHandle("Nowhere"), 0u);
    EXPECT_FALSE(qxSetDefaultContext("Nowhere"));
    EXPECT_FALSE(qxSetDefaultContext(nullptr));
    EXPECT_EQ(qxGetCurrentContextHandle(), ullCurrent);
}

TEST_F(ContextSearch, SelectingCopiesTheContextsSettingsIntoTheMirror)
{
    // Hex is created from the mirror with output base H and comma; clearing sets the mirror's
    // output base back to D, and selecting Hex copies H and C into it.
    qxClearContext();
    qxSetOutputBase('H');
    qxSetRadixMark('C');
    qxCreatePrivateContext("Hex");
    qxClearContext();
    EXPECT_EQ(qxGetOutputBase(), 'D');
    ASSERT_NE(qxSetContext("Hex", false), 0u);
    EXPECT_EQ(qxGetOutputBase(), 'H');
    EXPECT_EQ(uGetThreadInfo(false)->GetMirror().cRadixMark, 'C');
}

TEST_F(ContextSearch, TheDefaultReachesThreadsThatAttachLater)
{
    QXHandle ullPrimary = qxGetContextHandle("Kovra");
    QXHandle ullPublic = qxCreatePublicContext("Default");
    EXPECT_TRUE(qxSetDefaultContext("Default"));
    // Setting the default does not move this thread; only after clearing and attaching does it
    // start in Default, and after the reset a new thread starts in the primary context.
    EXPECT_EQ(qxGetCurrentContextHandle(), ullPrimary) << "a thread keeps its current context";
    qxClearContext();
    AttachThread();
    EXPECT_EQ(qxGetCurrentContextHandle(), ullPublic);
    EXPECT_TRUE(qxResetDefaultContext());
    RunOnNewThread([&] {
        AttachThread();
        EXPECT_EQ(qxGetCurrentContextHandle(), ullPrimary);
    });
}

TEST_F(ContextDestruction, DestroyingTheCurrentContextClearsItsThreads)
{
    qxCreatePublicContext("Shared");
    ASSERT_NE(qxSetContext("Shared", false), 0u);
    qxSetOutputBase('H');
    // The two flags order the threads: the other thread selects Shared before it is destroyed and
    // reads its current context only after.
    std::atomic<bool> bAttached{false};
    std::atomic<bool> bDestroyed{false};
    std::thread other([&] {
        qxSetContext("Shared", false);
        bAttached = true;
        while (!bDestroyed)
            std::this_thread::yield();
        EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
    });
    while (!bAttached)
        std::this_thread::yield();
    // Destroying clears the current context of both threads that had Shared selected, and this
    // thread's mirror returns to its defaults.
    EXPECT_TRUE(qxDestroyPublicContext("Shared"));
    bDestroyed = true;
    other.join();
    EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
    EXPECT_EQ(qxGetOutputBase(), 'D') << "settings back to the defaults";
    EXPECT_FALSE(qxDestroyPublicContext("Shared"));

    // The same for a private context: destroying clears the selection, turns output base B back to
    // D, and the handle no longer resolves to an object.
    QXHandle ullPrivate = qxCreatePrivateContext("Mine");
    ASSERT_NE(qxSetContext("Mine", false), 0u);
    qxSetOutputBase('B');
    EXPECT_TRUE(qxDestroyPrivateContext("Mine"));
    EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
    EXPECT_EQ(qxGetOutputBase(), 'D');
    EXPECT_EQ(CQXLinkedObject::GetObject(ullPrivate), nullptr);
    EXPECT_FALSE(qxDestroyPrivateContext("Mine"));
    EXPECT_FALSE(qxDestroyPrivateContext(nullptr));
    EXPECT_FALSE(qxDestroyPublicContext(nullptr));
}

TEST_F(ContextDestruction, DestroyingTheDefaultMakesThePrimaryContextTheDefault)
{
    qxCreatePublicContext("Default");
    ASSERT_TRUE(qxSetDefaultContext("Default"));
    EXPECT_TRUE(qxDestroyPublicContext("Default"));
    // With Default destroyed, a new thread that attaches starts in Kovra.
    RunOnNewThread([] {
        AttachThread();
        EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    });
}

TEST_F(ContextDestruction, APrivateContextOfTheSameNameSurvivesThePublicOne)
{
    qxCreatePublicContext("Both");
    QXHandle ullPrivate = qxCreatePrivateContext("Both");
    // Destroying the public Both leaves the private Both, which the lookup then finds; a second
    // public destroy fails because none is left.
    EXPECT_TRUE(qxDestroyPublicContext("Both"));
    EXPECT_EQ(qxGetContextHandle("Both"), ullPrivate);
    EXPECT_FALSE(qxDestroyPublicContext("Both"));
}

TEST_F(ContextNames, NamesOfTheCurrentContextAndByHandle)
{
    EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    EXPECT_STREQ(qxGetContextName(qxGetContextHandle("Kovra")), "Kovra");
    QXHandle ullPublic = qxCreatePublicContext("Public");
    QXHandle ullPrivate = qxCreatePrivateContext("Private");
    EXPECT_STREQ(qxGetContextName(ullPublic), "Public");
    EXPECT_STREQ(qxGetContextName(ullPrivate), "Private");
    qxClearContext();
    // With no current context the name is the empty string.
    EXPECT_STREQ(qxGetCurrentContextName(), "");

    QXHandle ullOtherPrivate = 0;
    RunOnNewThread([&] {
        ullOtherPrivate = qxCreatePrivateContext("Theirs");
        EXPECT_STREQ(qxGetContextName(ullOtherPrivate), "Theirs");
        // A private context is named by its handle only on its own thread, so ullPrivate reads
        // empty here.
        EXPECT_STREQ(qxGetContextName(ullPrivate), "") << "another thread's private context";
    });
    CQXLinkedObject notAContext;
    // Zero, a linked object that is not a context, another thread's private context and all bits
    // set: each gives an empty string, never null.
    const QXHandle kNothingNamed[] = {0, notAContext.GetObjectHandle(), ullOtherPrivate, 0xFFFFFFFFFFFFFFFFull};
    for (QXHandle ullHandle : kNothingNamed) {
        SCOPED_TRACE(ullHandle);
        char* pszName = qxGetContextName(ullHandle);
        ASSERT_NE(pszName, nullptr);
        EXPECT_STREQ(pszName, "");
    }
}

TEST_F(ContextNames, ALongNameIsCutAt127Characters)
{
    // A 300-character name is kept as its first 127 characters, and selecting with the full
    // 300-character name still finds the context.
    const std::string strName(300, 'n');
    QXHandle ullHandle = qxCreatePublicContext(strName.c_str());
    ASSERT_NE(ullHandle, 0u);
    EXPECT_EQ(std::string(qxGetContextName(ullHandle)), strName.substr(0, 127));
    ASSERT_EQ(qxSetContext(strName.c_str(), false), ullHandle);
    EXPECT_EQ(std::string(qxGetCurrentContextName()), strName.substr(0, 127));
}

TEST_F(ContextNames, EachThreadHasItsOwnNameBuffers)
{
    // Each thread has one buffer per name function, so the pointers differ across threads and
    // between the two functions.
    char* pszMine = qxGetCurrentContextName();
    char* pszMineByHandle = qxGetContextName(qxGetCurrentContextHandle());
    char* pszTheirs = nullptr;
    char* pszTheirsByHandle = nullptr;
    RunOnNewThread([&] {
        qxCreatePrivateContext("Theirs");
        qxSetContext("Theirs", false);
        pszTheirs = qxGetCurrentContextName();
        pszTheirsByHandle = qxGetContextName(qxGetCurrentContextHandle());
    });
    EXPECT_NE(pszMine, pszTheirs);
    EXPECT_NE(pszMineByHandle, pszTheirsByHandle);
    EXPECT_NE(pszMine, pszMineByHandle) << "the two functions have a buffer each";
    EXPECT_STREQ(pszMine, "Kovra");
    // Within a thread, the next call of the same function overwrites the text.
    qxCreatePublicContext("Next");
    qxSetContext("Next", false);
    // The same pointer now holds "Next", so a caller must copy the text before the next call.
    EXPECT_EQ(qxGetCurrentContextName(), pszMine);
    EXPECT_STREQ(pszMine, "Next");
}

TEST_F(ContextLock, ThePrimaryContextIsNeverLocked)
{
    // The primary context can be neither locked nor released; selecting it with the lock flag
    // returns it without holding a lock, and with no context selected both calls fail too.
    EXPECT_FALSE(qxLockContext());
    EXPECT_FALSE(qxReleaseContext());
    QXHandle ullPrimary = qxGetContextHandle("Kovra");
    EXPECT_EQ(qxSetContext("Kovra", true), ullPrimary);
    EXPECT_FALSE(uGetThreadInfo(false)->IsLocked());
    EXPECT_FALSE(qxReleaseContext());
    EXPECT_TRUE(IsLockFree("Kovra"));
    qxClearContext();
    EXPECT_FALSE(qxLockContext()) << "no current context";
    EXPECT_FALSE(qxReleaseContext());
}

TEST_F(ContextLock, LockingTwiceWaitsOnceAndReleasingUnheldSucceeds)
{
    qxCreatePublicContext("Lockable");
    ASSERT_NE(qxSetContext("Lockable", false), 0u);
    // Releasing with nothing held succeeds; locking again while holding the lock returns at once
    // instead of waiting on itself.
    EXPECT_TRUE(qxReleaseContext()) << "nothing held";
    EXPECT_TRUE(qxLockContext());
    EXPECT_TRUE(qxLockContext()) << "would wait for ever if it asked again";
    // IsLockFree waits up to 100 ms; false means the lock is still held.
    EXPECT_FALSE(IsLockFree("Lockable", std::chrono::milliseconds(100)));
    EXPECT_TRUE(qxReleaseContext());
    EXPECT_TRUE(IsLockFree("Lockable"));
}

TEST_F(ContextLock, SelectingWithTheLockHeldKeepsIt)
{
    qxCreatePublicContext("Lockable");
    // Selecting again with the lock, then without it, neither waits nor drops the lock, so one
    // release frees it.
    ASSERT_NE(qxSetContext("Lockable", true), 0u);
    ASSERT_NE(qxSetContext("Lockable", true), 0u) << "asked again: no second wait";
    ASSERT_NE(qxSetContext("Lockable", false), 0u);
    EXPECT_TRUE(uGetThreadInfo(false)->IsLocked());
    EXPECT_TRUE(qxReleaseContext());
    EXPECT_TRUE(IsLockFree("Lockable"));
}

TEST_F(ContextLock, ALockHeldWhileSwitchingContextsIsReleased)
{
    qxCreatePublicContext("Held");
    qxCreatePublicContext("Other");
    qxCreatePrivateContext("Mine");
    // To another public context, a private one and the primary one.
    const char* const kNext[] = {"Other", "Mine", "Kovra"};
    for (const char* pszNext : kNext) {
        SCOPED_TRACE(pszNext);
        ASSERT_NE(qxSetContext("Held", true), 0u);
        ASSERT_NE(qxSetContext(pszNext, false), 0u);
        // Selecting the next context without the lock drops the lock held on Held.
        EXPECT_FALSE(uGetThreadInfo(false)->IsLocked());
        EXPECT_TRUE(IsLockFree("Held"));
    }
    // Locking the next context while holding one gives the first one back.
    ASSERT_NE(qxSetContext("Held", true), 0u);
    // Locking Other while holding Held gives Held back and holds Other until the release below.
    ASSERT_NE(qxSetContext("Other", true), 0u);
    EXPECT_TRUE(IsLockFree("Held"));
    EXPECT_FALSE(IsLockFree("Other", std::chrono::milliseconds(100)));
    EXPECT_TRUE(qxReleaseContext());
}

TEST_F(ContextLock, ClearingAndDestroyingReleaseTheLock)
{
    qxCreatePublicContext("Lockable");
    ASSERT_NE(qxSetContext("Lockable", true), 0u);
    // Clearing, or destroying a public or private current context, gives up the lock it holds.
    EXPECT_TRUE(qxClearContext());
    EXPECT_TRUE(IsLockFree("Lockable"));

    ASSERT_NE(qxSetContext("Lockable", true), 0u);
    EXPECT_TRUE(qxDestroyPublicContext("Lockable"));
    EXPECT_FALSE(uGetThreadInfo(false)->IsLocked());

    qxCreatePrivateContext("Mine");
    ASSERT_NE(qxSetContext("Mine", true), 0u);
    EXPECT_TRUE(uGetThreadInfo(false)->IsLocked());
    EXPECT_TRUE(qxDestroyPrivateContext("Mine"));
    EXPECT_FALSE(uGetThreadInfo(false)->IsLocked());
}

// A host may cancel a thread that waits for a lock: the wait is a cancellation
// point, and the unwinding goes on through the library.
TEST_F(ContextLock, AThreadCancelledWhileWaitingForTheLockEnds)
{
    // This thread holds Held, so the thread started by CancelWhileWaitingForLock raises the flag
    // it is handed and then blocks in qxSetContext("Held", true).
    qxCreatePublicContext("Held");
    ASSERT_NE(qxSetContext("Held", true), 0u);
    CancelWhileWaitingForLock([](void* pWaiting) -> void* {
        static_cast<std::atomic<bool>*>(pWaiting)->store(true);
        qxSetContext("Held", true);
        return nullptr;
    });
    // Only this thread's lock is left to release, and afterwards Held is free.
    EXPECT_TRUE(qxReleaseContext());
    EXPECT_TRUE(IsLockFree("Held")) << "the cancelled waiter took nothing";
}

}  // namespace
