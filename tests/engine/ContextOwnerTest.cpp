// A context's owner word on one thread and then another: the thread that keeps
// entering alone is given the context, enters it again inside, and loses the gift to
// the next thread that comes. An entry that must not wait gives up instead, and a
// closed context is given to no thread.

#include "QXContextOwner.h"
#include "QXProcessBarrier.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// More entries in a row than a thread needs to be given the context.
constexpr int kEntriesAlone = 2000;

constexpr const char* kNoGifts = "without the process barrier no thread is given a context";

// Enters 'owner' alone that many times; whether the context is then given to the
// calling thread.
bool EnterAlone(CQXContextOwner& owner)
{
    for (int i = 0; i < kEntriesAlone; ++i)
        CQXContextEntry tEntry(owner);
    return owner.IsGivenToCallingThread();
}

TEST(ContextOwner, AThreadThatKeepsEnteringAloneIsGivenTheContextTillAnotherComes)
{
    CQXContextOwner owner;
    if (!HasProcessBarrier())
        GTEST_SKIP() << kNoGifts;
    ASSERT_TRUE(EnterAlone(owner));
    {
        CQXContextEntry tEntry(owner);
        EXPECT_TRUE(owner.IsHeldByCallingThread());
        {
            CQXContextEntry tAgain(owner);
            EXPECT_TRUE(owner.IsHeldByCallingThread());
        }
        EXPECT_TRUE(owner.IsHeldByCallingThread()) << "leaving the inner entry does not let go";
    }
    EXPECT_FALSE(owner.IsHeldByCallingThread());
    std::thread([&] {
        CQXContextEntry tOther(owner);
        EXPECT_TRUE(owner.IsHeldByCallingThread());
        EXPECT_FALSE(owner.IsGivenToCallingThread());
    }).join();
    EXPECT_FALSE(owner.IsGivenToCallingThread()) << "taken back";
    {
        CQXContextEntry tEntry(owner);
        EXPECT_TRUE(owner.IsHeldByCallingThread()) << "entered by the owner word";
    }
    EXPECT_TRUE(EnterAlone(owner)) << "earned again";
}

// A thread that was given the context and has it no more may still be on its way in
// through the gift; were another thread given the context, the first could overwrite
// the second's mark of being inside. So only the first thread is ever given it.
TEST(ContextOwner, OnlyTheFirstThreadGivenAContextIsEverGivenItAgain)
{
    CQXContextOwner owner;
    if (!HasProcessBarrier())
        GTEST_SKIP() << kNoGifts;
    ASSERT_TRUE(EnterAlone(owner));
    std::thread([&] { EXPECT_FALSE(EnterAlone(owner)); }).join();
    EXPECT_TRUE(EnterAlone(owner));
}

// TryEnter takes what it can have at once and leaves everything as it was when it
// cannot: another thread inside, or the context given to another thread (taking a
// gift back waits for the thread to leave).
TEST(ContextOwner, TryEnterGivesUpRatherThanWait)
{
    CQXContextOwner owner;
    {
        CQXContextEntry tInside(owner);
        std::thread([&] { EXPECT_EQ(owner.TryEnter(), CQXContextOwner::eNotEntered); }).join();
        EXPECT_EQ(owner.TryEnter(), CQXContextOwner::eEnteredAgain);
    }
    if (!HasProcessBarrier())
        GTEST_SKIP() << kNoGifts;
    ASSERT_TRUE(EnterAlone(owner));
    std::thread([&] {
        EXPECT_EQ(owner.TryEnter(), CQXContextOwner::eNotEntered);
        EXPECT_FALSE(owner.IsHeldByCallingThread());
    }).join();
    EXPECT_TRUE(owner.IsGivenToCallingThread()) << "the gift stays";
    CQXContextOwner::EEntry eEntry = owner.TryEnter();
    EXPECT_EQ(eEntry, CQXContextOwner::eEnteredGiven);
    owner.Leave(eEntry);
    std::thread([&] {
        CQXContextEntry tWaited(owner);
        EXPECT_TRUE(owner.IsHeldByCallingThread()) << "Enter takes the gift back";
    }).join();
}

// A destroyer closes the context from inside: no thread is given it any more, and
// an entry by the owner word after the closer's finds it closed; a thread that was
// inside before goes on.
TEST(ContextOwner, AClosedContextIsGivenToNoThreadAndClosedToLaterEntries)
{
    CQXContextOwner owner;
    {
        CQXContextEntry tInside(owner);
        EXPECT_FALSE(tInside.FoundClosed());
        owner.Close();
        CQXContextEntry tAgain(owner);
        EXPECT_FALSE(tAgain.FoundClosed());
    }
    EXPECT_FALSE(EnterAlone(owner));
    std::thread([&] {
        CQXContextEntry tLater(owner);
        EXPECT_TRUE(tLater.FoundClosed());
        EXPECT_FALSE(EnterAlone(owner));
    }).join();
}

}  // namespace
