// The context's operator-list members: lookups by scope, token and ID (the
// context's list first), and rows loaded into either list with their masks.

#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXOpInfo.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own executor, initialised before the test body runs; the last test shows that
// an executor that has not been initialised finds no operators.
class ExecutorOperatorListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_executor.Initialize()); }

    CQXExecutor m_executor;
};

TEST_F(ExecutorOperatorListTest, IsOperatorSearchesTheListsOfTheScope)
{
    struct Case { char cScope; const char* pszToken; bool bExpected; };
    // From these rows, 'C' finds "sin" but not "pi" or "_*", and 'G' finds "pi" and "_*" but not
    // "sin". 'L' and 'X' find tokens from either list. Matching is case-sensitive, so "Sin"
    // misses, and an empty or null token is never an operator.
    const Case kCases[] = {
        {'C', "sin", true},  {'G', "sin", false}, {'L', "sin", true},
        {'C', "pi", false},  {'G', "pi", true},   {'X', "pi", true},
        {'C', "_*", false},  {'G', "_*", true},   {'L', "Sin", false},
        {'L', "", false},    {'L', nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cScope << " " << (c.pszToken ? c.pszToken : "(null)"));
        EXPECT_EQ(m_executor.IsOperator(c.cScope, c.pszToken), c.bExpected);
    }
}

TEST_F(ExecutorOperatorListTest, GetOpInfoByNameFindsTheFirstRowOfTheScope)
{
    struct Case { char cScope; const char* pszToken; long lExpectedID; };
    // An expected ID of 0 marks a miss. Where a token has several rows, the ID shows which row the
    // lookup returned.
    const Case kCases[] = {
        {'C', "-", 2501},  // the first "-" row loaded
        {'C', "sin", 2001},
        {'G', "last", 3001},
        {'G', "sin", 0},
        {'C', "pi", 0},
        {'L', "sin", 0},  // only 'C' and 'G' search
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cScope << " " << c.pszToken);
        CQXOpInfo* pOpInfo = nullptr;
        long lResult = m_executor.GetOpInfoByName(c.cScope, c.pszToken, &pOpInfo);
        // On a miss, the call must report kErrorObjectNotFound and also leave the out pointer
        // null.
        if (c.lExpectedID == 0) {
            EXPECT_EQ(lResult, kErrorObjectNotFound);
            EXPECT_EQ(pOpInfo, nullptr);
        } else {
            ASSERT_EQ(lResult, 0);
            ASSERT_NE(pOpInfo, nullptr);
            EXPECT_EQ(pOpInfo->m_lOperatorID, c.lExpectedID);
        }
    }
}

TEST_F(ExecutorOperatorListTest, GetOpInfoByIDLooksInTheContextsListFirst)
{
    // Loading a context row with ID 2001, the same ID as the cosmic "sin" row, makes the first
    // case prove the order of lookup: GetOpInfoByID(2001) returns "mine", so the context's list is
    // searched before the cosmic one.
    ASSERT_EQ(m_executor.LoadGlobalOperator("mine", 2001, FIX_PREFIX, 1, 1, 621, true, false), 0);
    struct Case { long lOperatorID; const char* pszToken; };
    // A null token marks an ID that neither list holds, including 0.
    const Case kCases[] = {{2001, "mine"}, {2803, "pi"}, {1101, "+"}, {2702, "."}, {0, nullptr}, {99999, nullptr}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lOperatorID);
        CQXOpInfo* pOpInfo = nullptr;
        long lResult = m_executor.GetOpInfoByID(c.lOperatorID, &pOpInfo);
        if (!c.pszToken) {
            EXPECT_EQ(lResult, kErrorObjectNotFound);
            continue;
        }
        ASSERT_EQ(lResult, 0);
        EXPECT_STREQ(pOpInfo->GetToken(), c.pszToken);
    }
}

TEST_F(ExecutorOperatorListTest, GlobalRowsTakeTheirMasksAndEnclose)
{
    const unsigned long kID = 10500;
    // The same load arguments are used for the cosmic rows in the next test, so the differences in
    // mask and enclose come from the list, not from the arguments.
    ASSERT_EQ(m_executor.LoadGlobalOperator("twice", kID, FIX_PREFIX, 1, 1, 621, true, false), 0);
    CQXOpInfo* pOpInfo = nullptr;
    ASSERT_EQ(m_executor.GetOpInfoByName('G', "twice", &pOpInfo), 0);
    // A context's rows get the default prefix masks only.
    EXPECT_EQ(pOpInfo->m_ucPrecedingMask, 0x35);
    EXPECT_EQ(pOpInfo->m_ucFollowingMask, 0x76);
    EXPECT_FALSE(pOpInfo->m_bEnclose);
    EXPECT_TRUE(pOpInfo->m_bUserDefined);
    // pOpInfo was fetched before these calls, so the checks below show that the setters change the
    // stored row in place. Set replaces both masks, and Add then ORs into them: after
    // Set(BOUNDARY, OPERAND) and Add(OPEN, CLOSE), preceding is BOUNDARY|OPEN.
    m_executor.SetGlobalOperatorContext(kID, CTX_BOUNDARY, CTX_OPERAND);
    m_executor.AddGlobalOperatorContext(kID, CTX_OPEN, CTX_CLOSE);
    m_executor.SetGlobalOperatorEnclose(kID, true);
    EXPECT_EQ(pOpInfo->m_ucPrecedingMask, CTX_BOUNDARY | CTX_OPEN);
    EXPECT_EQ(pOpInfo->m_ucFollowingMask, CTX_OPERAND | CTX_CLOSE);
    EXPECT_TRUE(pOpInfo->m_bEnclose);
    // An absent ID changes nothing.
    m_executor.SetGlobalOperatorContext(kID + 1, 0, 0);
    EXPECT_EQ(pOpInfo->m_ucPrecedingMask, CTX_BOUNDARY | CTX_OPEN);
}

// The letter rule of the cosmic list follows the context that loads the row.
TEST(ExecutorOperatorList, CosmicRowsFollowTheLoadingContextsImpliedMultiplication)
{
    CQXExecutor first;
    ASSERT_TRUE(first.Initialize());
    CQXExecutor withoutImplied;
    withoutImplied.SetAllowImpliedMult(false);
    // SetAllowImpliedMult must come before Initialize, because afterwards it is frozen (see the
    // settings tests).
    ASSERT_TRUE(withoutImplied.Initialize());

    struct Case { CQXExecutor* pExecutor; const char* pszToken; unsigned long ulID; unsigned char ucPreceding; };
    // The expected preceding mask depends on the executor that loads the row: the one allowing
    // implied multiplication adds 0x0A to the 0x35 base, and the other does not.
    const Case kCases[] = {
        {&first, "twice", 10600, 0x35 | 0x0A},
        {&withoutImplied, "thrice", 10601, 0x35},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszToken);
        ASSERT_EQ(c.pExecutor->LoadCosmicOperator(c.pszToken, c.ulID, FIX_PREFIX, 1, 1, 621, true, false), 0);
        CQXOpInfo* pOpInfo = nullptr;
        ASSERT_EQ(first.GetOpInfoByName('C', c.pszToken, &pOpInfo), 0);
        EXPECT_EQ(pOpInfo->m_ucPrecedingMask, c.ucPreceding);
        // Cosmic rows are loaded with enclose set, while the context row loaded with the same
        // arguments had it clear.
        EXPECT_TRUE(pOpInfo->m_bEnclose);
        EXPECT_TRUE(withoutImplied.IsOperator('C', c.pszToken));
    }
    // The changes are made through `first` and read back through `withoutImplied`. Add on 10601
    // ORs CLOSE into its 0x35 mask, and Set on 10600 replaces its masks outright.
    first.SetCosmicOperatorEnclose(10600, false);
    first.AddCosmicOperatorContext(10601, CTX_CLOSE, 0);
    first.SetCosmicOperatorContext(10600, CTX_BOUNDARY, CTX_OPERAND);
    CQXOpInfo* pTwice = nullptr;
    CQXOpInfo* pThrice = nullptr;
    ASSERT_EQ(withoutImplied.GetOpInfoByID(10600, &pTwice), 0);
    ASSERT_EQ(withoutImplied.GetOpInfoByID(10601, &pThrice), 0);
    EXPECT_FALSE(pTwice->m_bEnclose);
    EXPECT_EQ(pTwice->m_ucPrecedingMask, CTX_BOUNDARY);
    EXPECT_EQ(pTwice->m_ucFollowingMask, CTX_OPERAND);
    EXPECT_EQ(pThrice->m_ucPrecedingMask, 0x35 | CTX_CLOSE);
}

TEST(ExecutorOperatorList, LookupsBeforeInitializeFindNothing)
{
    CQXExecutor executor;
    CQXOpInfo* pOpInfo = nullptr;
    EXPECT_FALSE(executor.IsOperator('L', "sin"));
    EXPECT_EQ(executor.GetOpInfoByID(2001, &pOpInfo), kErrorObjectNotFound);
    EXPECT_EQ(executor.GetOpInfoByName('G', "pi", &pOpInfo), kErrorObjectNotFound);
    // Loading into the context list also fails before Initialize; any nonzero result counts as a
    // failure.
    EXPECT_NE(executor.LoadGlobalOperator("x", 10700, FIX_PREFIX, 1, 1, 621, true, false), 0);
}

}  // namespace
