// A host that creates and deletes variables without end: every stale handle names
// nothing, and the memory in use comes back to where it was, the handle slots aside.

#include "ApiVariableFixture.h"

#include "AddressSanitizer.h"
#include "QXHandleList.h"

#include <malloc.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using VariableChurnTest = ApiVariableTest;

// The heap in use, as the C library counts it.
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// What 'lCycles' handles cost: whole blocks of slots, never given back.
std::size_t HandleSlotBytes(long lCycles)
{
    std::size_t cBlocks = static_cast<std::size_t>(lCycles) / CQXHandleList::kSlotsPerBlock + 1;
    return cBlocks * CQXHandleList::kSlotsPerBlock * sizeof(void*);
}

// The most a long loop may keep besides its handle slots: a chunk of a column and
// the last allocations' rounding.
constexpr std::size_t kChurnSlack = 128 * 1024;

TEST_F(VariableChurnTest, AStaleHandleNeverNamesALaterVariable)
{
    constexpr long kCycles = 1000000;
    QXHandle ullFirst = qxCreateNumVar('G', "x", 1.0);
    ASSERT_NE(ullFirst, 0u);
    ASSERT_EQ(qxDeleteVar('G', "x"), 0);
    QXHandle ullPrevious = ullFirst;
    for (long i = 0; i < kCycles; ++i) {
        QXHandle ullHandle = qxCreateNumVar('G', "x", static_cast<double>(i));
        ASSERT_NE(ullHandle, 0u) << i;
        ASSERT_NE(ullHandle, ullPrevious) << i;
        if (i % 4096 == 0) {
            ASSERT_EQ(qxGetVarTypeByHandle(ullPrevious), 'X') << i;
            ASSERT_EQ(qxGetNumVarValueByHandle(ullHandle), static_cast<double>(i));
        }
        ASSERT_EQ(qxDeleteVar('G', "x"), 0) << i;
        ullPrevious = ullHandle;
    }
    QXHandle ullLast = qxCreateNumVar('G', "x", 7.0);
    EXPECT_EQ(qxGetVarTypeByHandle(ullFirst), 'X');
    EXPECT_FALSE(qxSetNumVarByHandle(ullFirst, 2.0));
    EXPECT_EQ(qxGetVarTypeByHandle(ullPrevious), 'X');
    EXPECT_EQ(qxGetNumVarValueByHandle(ullLast), 7.0);
}

// Each way of making a variable, created and deleted again and again.
TEST_F(VariableChurnTest, CreateDeleteCyclesGiveTheirMemoryBack)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer keeps its own heap, which mallinfo2 does not see";
#endif
    struct Case {
        const char* pszKind;
        bool bTakesHandle;
        std::function<bool()> fnCycle;  // one create and delete; false when either fails
    };
    const Case kCases[] = {
        {"number", true,
         [] { return qxCreateNumVar('G', "n", 1.0) != 0 && qxDeleteVar('G', "n") == 0; }},
        {"cosmic number", true,
         [] { return qxCreateNumVar('C', "cosmos", 1.0) != 0 && qxDeleteVar('C', "cosmos") == 0; }},
        {"string", true,
         [] { return qxCreateStrVar('G', "s", 64, "text") != 0 && qxDeleteVar('G', "s") == 0; }},
        {"number array", true,
         [] { return qxCreateNumArray('G', "a", 2, 4, 5, 0, 0, 0, 0) != 0 && qxDeleteVar('G', "a") == 0; }},
        {"declared in the language", false,
         [] {
             qxEvalExpStrToNum("global number g[3]; g[1] = 2");
             return qxGetLastErrorID() == 0 && qxDeleteVar('G', "g") == 0;
         }},
    };
    constexpr long kWarmUp = 2000;
    constexpr long kCycles = 100000;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszKind);
        for (long i = 0; i < kWarmUp; ++i)
            ASSERT_TRUE(c.fnCycle());
        std::size_t cbStart = HeapInUse();
        for (long i = 0; i < kCycles; ++i)
            ASSERT_TRUE(c.fnCycle()) << i;
        std::size_t cbEnd = HeapInUse();
        std::size_t cbAllowed = (c.bTakesHandle ? HandleSlotBytes(kCycles) : 0) + kChurnSlack;
        EXPECT_LE(cbEnd, cbStart + cbAllowed) << "kept " << (cbEnd - cbStart) / kCycles << " bytes a cycle";
    }
}

// Many variables at once, then none: the tables give back what the rows held.
TEST_F(VariableChurnTest, DeletingEveryVariableGivesTheirMemoryBack)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer keeps its own heap, which mallinfo2 does not see";
#endif
    constexpr long kVariables = 50000;
    std::vector<std::string> names;
    for (long i = 0; i < kVariables; ++i)
        names.push_back("v" + std::to_string(i));
    auto fnFillAndEmpty = [&names] {
        for (const std::string& strName : names)
            ASSERT_NE(qxCreateNumVar('G', strName.c_str(), 1.0), 0u);
        // In another order than they came, so that rows go from every part of the table.
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(qxDeleteVar('G', names[(i * 7919) % names.size()].c_str()), 0);
    };
    fnFillAndEmpty();
    std::size_t cbStart = HeapInUse();
    fnFillAndEmpty();
    std::size_t cbEnd = HeapInUse();
    EXPECT_LE(cbEnd, cbStart + HandleSlotBytes(kVariables) + kChurnSlack)
        << "kept " << (cbEnd - cbStart) / kVariables << " bytes a variable";
}

}  // namespace
