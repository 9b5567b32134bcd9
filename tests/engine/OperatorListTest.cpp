// Operator lists: the standard dialect's rows, order, masks, flags and precedences;
// the letter rule under implied multiplication on and off; the local dialect; the
// loading rules and limits, changes by ID, lookups, lookups that follow rows added
// and removed, and destroying a list.

#include "QXErrorID.h"
#include "QXOperatorList.h"
#include "QXTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// A list that frees itself with its records.
class CListHolder {
public:
    // Takes the list that CreateOperatorList returns, and the holder owns it until its own
    // destruction.
    CListHolder()
        : m_pList(CreateOperatorList())
    {
    }
    // Copying is removed so that two holders never destroy the same list.
    CListHolder(const CListHolder&) = delete;
    CListHolder& operator=(const CListHolder&) = delete;
    // DestroyOperatorList frees the list together with every record still in it, so records a test
    // loads need no separate freeing.
    ~CListHolder() { DestroyOperatorList(m_pList); }
    CQXOperatorList* Get() const { return m_pList; }

private:
    CQXOperatorList* m_pList;
};

// Reads the record pointer held in the info column at a 1-based position of the selected index,
// copying the pointer's bytes out of the cell. An empty cell gives null.
CQXOpInfo* RecordAt(CQXOperatorList* pList, long lPosition)
{
    const void* pCell = pList->GetValueByRowNumber(kOperatorInfoColumn, lPosition);
    CQXOpInfo* pInfo = nullptr;
    if (pCell)
        std::memcpy(&pInfo, pCell, sizeof pInfo);
    return pInfo;
}

// Every record in loading order.
std::vector<CQXOpInfo*> RowsInLoadingOrder(CQXOperatorList* pList)
{
    std::vector<CQXOpInfo*> rows;
    // A null index selects loading order, so positions 1 through GetRowCount run over the records
    // as they were added.
    pList->SelectIndex(nullptr);
    for (long lPosition = 1; lPosition <= pList->GetRowCount(); ++lPosition)
        rows.push_back(RecordAt(pList, lPosition));
    return rows;
}

// The IDs of a token's rows in the order selection meets them.
std::vector<long> IDsOfToken(CQXOperatorList* pList, const char* pszToken)
{
    std::vector<long> ids;
    // Under the token index, SetCurrentRowByKey gives the first matching position and
    // GetNextEqualRow gives each following one. A position of zero or less ends the walk, so an
    // absent token gives an empty vector.
    pList->SelectIndex(kOperatorTokenIndex);
    for (long lPosition = pList->SetCurrentRowByKey(pszToken); lPosition > 0; lPosition = pList->GetNextEqualRow())
        ids.push_back(RecordAt(pList, lPosition)->m_lOperatorID);
    return ids;
}

// Loads the standard dialect twice, with implied multiplication on and off, so that tests can
// compare the two lists row by row.
class StandardDialectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp means Google Test skips the test body, so no test reads a list
        // that failed to load.
        ASSERT_NE(m_impliedOn.Get(), nullptr);
        ASSERT_EQ(LoadStandardDialect(m_impliedOn.Get(), true), 0);
        ASSERT_EQ(LoadStandardDialect(m_impliedOff.Get(), false), 0);
    }

    CListHolder m_impliedOn;
    CListHolder m_impliedOff;
};

// 176 rows over 166 tokens leaves 10 extra rows for shared tokens. "-", "+" and "!" carry 3 rows
// each and "not", "~", "++" and "--" carry 2 each, giving 2 + 2 + 2 + 1 + 1 + 1 + 1 = 10.
TEST_F(StandardDialectTest, Has176RowsWith166DistinctTokensAndUniqueIDs)
{
    std::vector<CQXOpInfo*> rows = RowsInLoadingOrder(m_impliedOn.Get());
    ASSERT_EQ(rows.size(), 176u);
    std::set<std::string> tokens;
    std::set<long> ids;
    for (const CQXOpInfo* pInfo : rows) {
        tokens.insert(pInfo->GetToken());
        ids.insert(pInfo->m_lOperatorID);
        EXPECT_FALSE(pInfo->m_bUserDefined) << pInfo->GetToken();
    }
    EXPECT_EQ(tokens.size(), 166u);
    EXPECT_EQ(ids.size(), 176u);
    EXPECT_EQ(rows.front()->m_lOperatorID, 2801);
    // Positions 0 to 129 hold the 130 operator rows, and positions 130 to 175 hold the 46 keyword
    // rows.
    EXPECT_EQ(rows[129]->m_lOperatorID, 51) << "the operators end with the complex constructors";
    EXPECT_EQ(rows[130]->m_lOperatorID, 5201) << "the keywords follow them";
    EXPECT_EQ(rows.back()->m_lOperatorID, 4033);
}

// Rows that share a token come back in the order they were loaded. "pi" has no row in the standard
// dialect, so it gives an empty list.
TEST_F(StandardDialectTest, RowsOfOneTokenKeepTheirLoadingOrder)
{
    struct Case { const char* pszToken; std::vector<long> vIDs; };
    const Case kCases[] = {
        {"-", {2501, 1501, 1102}}, {"+", {2502, 1502, 1101}}, {"!", {2503, 1503, 1305}},
        {"not", {2504, 1504}},     {"~", {2505, 1505}},       {"++", {2601, 2602}},
        {"--", {2603, 2604}},      {"sin", {2001}},           {"\\\\", {301}},
        {"|_", {50}},              {"|/", {51}},              {"pi", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszToken);
        EXPECT_EQ(IDsOfToken(m_impliedOn.Get(), c.pszToken), c.vIDs);
    }
}

// Integer division drops the ID's last two digits. For example, 1401 gives 600 + 14 = 614 and 50
// gives 600 + 0 = 600. Rows at 4000 and above, such as keywords at 1205, are left out.
TEST_F(StandardDialectTest, PrecedenceBelow4000IsSixHundredAndTheHundredsOfTheID)
{
    for (const CQXOpInfo* pInfo : RowsInLoadingOrder(m_impliedOn.Get())) {
        if (pInfo->m_lOperatorID < 4000) {
            EXPECT_EQ(pInfo->m_lPrecedence, 600 + pInfo->m_lOperatorID / 100) << pInfo->GetToken();
        }
    }
}

TEST_F(StandardDialectTest, RowsCarryTheirFixOperandsPrecedenceAndAssociativity)
{
    struct Case { long lID; const char* pszToken; long lFix, lMin, lMax, lPrecedence; bool bRight; };
    // The cases span the precedences from 628 down to 600 and the keyword rows above 1200, each
    // with its operand counts; "max" takes 1 to 32 operands and "[" takes 2 to 6.
    const Case kCases[] = {
        {2801, "true", FIX_NOFIX, 0, 0, 628, false},      {2701, "[", FIX_INFIX, 2, 6, 627, false},
        {2702, ".", FIX_INFIX, 2, 2, 627, false},         {2601, "++", FIX_PREFIX, 1, 1, 626, true},
        {2602, "++", FIX_POSTFIX, 1, 1, 626, false},      {2504, "not", FIX_PREFIX, 1, 1, 625, true},
        {2201, "comb", FIX_PREFIX, 2, 2, 622, false},     {2117, "max", FIX_PREFIX, 1, 32, 621, false},
        {2122, "randrange", FIX_PREFIX, 2, 2, 621, false}, {2139, "roll", FIX_PREFIX, 1, 2, 621, false},
        {2036, "arccsch", FIX_PREFIX, 1, 1, 620, true},   {2061, "log", FIX_PREFIX, 1, 1, 620, false},
        {1902, "replace", FIX_PREFIX, 3, 4, 619, false},  {1401, "^", FIX_INFIX, 2, 2, 614, true},
        {1304, "%", FIX_INFIX, 2, 2, 613, false},         {1305, "!", FIX_POSTFIX, 1, 1, 613, false},
        {1203, "mid", FIX_PREFIX, 3, 3, 612, false},      {1103, "$+", FIX_INFIX, 2, 2, 611, false},
        {903, "<>", FIX_INFIX, 2, 2, 609, false},         {701, "\\", FIX_INFIX, 2, 2, 607, false},
        {601, "|", FIX_INFIX, 2, 2, 606, false},          {502, "<->", FIX_INFIX, 2, 2, 605, false},
        {201, "||", FIX_INFIX, 2, 2, 602, false},         {108, "<=>", FIX_INFIX, 2, 2, 601, true},
        {50, "|_", FIX_INFIX, 2, 2, 600, false},          {5204, "complex", FIX_KEYWORD, 0, 0, 1206, false},
        {5213, "boolean", FIX_PREFIX, 1, 1, 626, false},  {4030, "precision", FIX_PREFIX, 1, 1, 610, true},
        {5001, "if", FIX_PREFIX, 1, 1, 1205, false},      {5013, "always", FIX_BLOCK, 0, 0, 1205, false},
        {5014, "do", FIX_BLOCK, 1, 1, 1205, true},        {5032, "label", FIX_PREFIX, 1, 1, 1226, false},
        {5043, "default", FIX_KEYWORD, 0, 0, 1205, false}, {5072, "clearerror", FIX_KEYWORD, 0, 0, 1205, false},
        {4004, "millicles", FIX_KEYWORD, 0, 0, 1204, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lID);
        const CQXOpInfo* pInfo = FindOperatorRowByID(m_impliedOn.Get(), c.lID);
        ASSERT_NE(pInfo, nullptr);
        EXPECT_STREQ(pInfo->GetToken(), c.pszToken);
        EXPECT_EQ(pInfo->m_lFixType, c.lFix);
        EXPECT_EQ(pInfo->m_lMinOperands, c.lMin);
        EXPECT_EQ(pInfo->m_lMaxOperands, c.lMax);
        EXPECT_EQ(pInfo->m_lPrecedence, c.lPrecedence);
        EXPECT_EQ(pInfo->m_bRightAssociative, c.bRight);
    }
}

// Explicit masks replace every default bit, the letter rule's included, whatever the
// implied-multiplication setting.
TEST_F(StandardDialectTest, ExplicitMasksReplaceTheDefaults)
{
    struct Case { long lID; unsigned char ucPreceding, ucFollowing; };
    const Case kCases[] = {
        {2801, 0x35, 0x29}, {2802, 0x35, 0x29}, {2501, 0x35, 0x02}, {2502, 0x35, 0x02}, {2503, 0x35, 0x02},
        {2504, 0x35, 0x02}, {2505, 0x35, 0x02}, {1501, 0x35, 0xF4}, {1502, 0x35, 0xF4}, {1503, 0x35, 0xF4},
        {1504, 0x35, 0xF4}, {1505, 0x35, 0xF4}, {101, 0x0A, 0x76},  {102, 0x0A, 0x76},  {103, 0x0A, 0x76},
        {104, 0x0A, 0x76},  {105, 0x0A, 0x76},  {106, 0x0A, 0x76},  {107, 0xCA, 0x76},  {108, 0x0A, 0x76},
        {4030, 0xFF, 0x76}, {5001, 0xFF, 0x76}, {5002, 0xFF, 0x76}, {5031, 0xFF, 0x76}, {5032, 0xFF, 0x76},
        {5041, 0xFF, 0x76}, {5042, 0xFF, 0x76}, {5044, 0xFF, 0x76}, {5045, 0xFF, 0x76}, {5061, 0xFF, 0x76},
        {5071, 0xFF, 0x76},
    };
    // Both lists are checked against the same expected masks, so the implied-multiplication
    // setting must leave these rows unchanged.
    for (CQXOperatorList* pList : {m_impliedOn.Get(), m_impliedOff.Get()}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.lID);
            const CQXOpInfo* pInfo = FindOperatorRowByID(pList, c.lID);
            ASSERT_NE(pInfo, nullptr);
            EXPECT_EQ(pInfo->m_ucPrecedingMask, c.ucPreceding);
            EXPECT_EQ(pInfo->m_ucFollowingMask, c.ucFollowing);
        }
    }
}

// A prefix word of the cosmic list is written as a call, and with implied
// multiplication it may also follow an operand or a close.
TEST_F(StandardDialectTest, LetterRuleFollowsImpliedMultiplication)
{
    // Among these cases, only the letter-word prefix rows "sin", "max", "mid" and "number" differ
    // between the lists: 0x3F with implied multiplication on and 0x35 with it off. The following
    // mask is checked on the on list only, and m_bEnclose must match in both lists.
    struct Case { long lID; unsigned char ucOn, ucOff, ucFollowing; bool bEnclose; };
    const Case kCases[] = {
        {2001, 0x3F, 0x35, 0x76, true},   // "sin"
        {2117, 0x3F, 0x35, 0x76, true},   // "max"
        {1203, 0x3F, 0x35, 0x76, true},   // "mid"
        {5211, 0x3F, 0x35, 0x76, false},  // "number": enclose cleared
        {5002, 0xFF, 0xFF, 0x76, true},   // "unless": explicit masks, enclose kept
        {2504, 0x35, 0x35, 0x02, true},   // "not" never follows an operand
        {2601, 0x35, 0x35, 0x76, false},  // "++" is no word
        {2501, 0x35, 0x35, 0x02, false},  // "-"
        {1301, 0xCA, 0xCA, 0x76, false},  // "*": infix
        {402, 0xCA, 0xCA, 0x76, false},   // "and": an infix word
        {1305, 0x4A, 0x4A, 0x79, false},  // "!": postfix
        {2801, 0x35, 0x35, 0x29, false},  // "true": nofix
        {5003, 0xFF, 0xFF, 0xFF, false},  // "then": block keyword
        {5201, 0xFF, 0xFF, 0xFF, false},  // "cosmic": stand-alone keyword
        {5001, 0xFF, 0xFF, 0x76, false},  // "if": enclose cleared
        {4030, 0xFF, 0xFF, 0x76, false},  // "precision": enclose cleared
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lID);
        const CQXOpInfo* pOn = FindOperatorRowByID(m_impliedOn.Get(), c.lID);
        const CQXOpInfo* pOff = FindOperatorRowByID(m_impliedOff.Get(), c.lID);
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pOff, nullptr);
        EXPECT_EQ(pOn->m_ucPrecedingMask, c.ucOn);
        EXPECT_EQ(pOff->m_ucPrecedingMask, c.ucOff);
        EXPECT_EQ(pOn->m_ucFollowingMask, c.ucFollowing);
        EXPECT_EQ(pOn->m_bEnclose, c.bEnclose);
        EXPECT_EQ(pOff->m_bEnclose, c.bEnclose);
    }
}

TEST(LocalDialect, ConstantsAndImpliedMultiplicationOperator)
{
    struct Case { bool bImpliedMult; unsigned char ucFollowing; std::vector<long> vIDs; };
    // The local dialect loads constants and, only with implied multiplication on, the 1302 row
    // last. Its nofix rows get the following mask 0x2B with the setting on and 0x29 with it off.
    const Case kCases[] = {{true, 0x2B, {3001, 2805, 2804, 2803, 1302}}, {false, 0x29, {3001, 2805, 2804, 2803}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bImpliedMult);
        CListHolder list;
        ASSERT_EQ(LoadLocalDialect(list.Get(), c.bImpliedMult), 0);
        std::vector<long> ids;
        for (const CQXOpInfo* pInfo : RowsInLoadingOrder(list.Get())) {
            ids.push_back(pInfo->m_lOperatorID);
            EXPECT_FALSE(pInfo->m_bEnclose);
            if (pInfo->m_lFixType == FIX_NOFIX) {
                EXPECT_EQ(pInfo->m_ucPrecedingMask, 0x35) << pInfo->GetToken();
                EXPECT_EQ(pInfo->m_ucFollowingMask, c.ucFollowing) << pInfo->GetToken();
                // Row 3001 sits at 630, two above the 628 of the other nofix rows.
                EXPECT_EQ(pInfo->m_lPrecedence, pInfo->m_lOperatorID == 3001 ? 630 : 628);
            }
        }
        EXPECT_EQ(ids, c.vIDs);
        const CQXOpInfo* pPi = FindOperatorRowByToken(list.Get(), "pi");
        ASSERT_NE(pPi, nullptr);
        EXPECT_EQ(pPi->m_lOperatorID, 2803);
    }
    // Rebuilt here, because each loop iteration's list is destroyed when that iteration ends.
    CListHolder list;
    LoadLocalDialect(list.Get(), true);
    // The dialect is its operators; a context has no keywords of its own.
    CListHolder operatorsOnly;
    ASSERT_EQ(LoadLocalOperators(operatorsOnly.Get(), true), 0);
    EXPECT_EQ(operatorsOnly.Get()->GetRowCount(), list.Get()->GetRowCount());
    // LoadLocalKeywords returns 0 but adds no rows, so the row count still matches the whole
    // dialect.
    EXPECT_EQ(LoadLocalKeywords(operatorsOnly.Get()), 0);
    EXPECT_EQ(operatorsOnly.Get()->GetRowCount(), list.Get()->GetRowCount());
    const CQXOpInfo* pProduct = FindOperatorRowByToken(list.Get(), kImpliedMultOp);
    ASSERT_NE(pProduct, nullptr);
    EXPECT_EQ(pProduct->m_lOperatorID, 1302);
    EXPECT_EQ(pProduct->m_lFixType, FIX_INFIX);
    EXPECT_EQ(pProduct->m_lMinOperands, 2);
    EXPECT_EQ(pProduct->m_lMaxOperands, 2);
    // 613 agrees with the precedence rule 600 + 1302 / 100.
    EXPECT_EQ(pProduct->m_lPrecedence, 613);
    EXPECT_EQ(pProduct->m_ucPrecedingMask, 0xCA);
    EXPECT_EQ(pProduct->m_ucFollowingMask, 0x76);
}

// Each fix value from 0 to 9, and 12, gets its own row under the token "op" with ID 10000 plus the
// fix value. This reads the masks that loading assigns when none are given.
TEST(OperatorRowLoading, DefaultMasksByFixType)
{
    struct Case { unsigned long ulFix; unsigned char ucPreceding, ucFollowing; };
    const Case kCases[] = {
        {0, 0xFF, 0xFF}, {1, 0x35, 0x76}, {2, 0xCA, 0x76}, {3, 0x4A, 0x79}, {4, 0x01, 0x01},  {5, 0xFF, 0xFF},
        {6, 0xFF, 0xFF}, {7, 0xFF, 0xFF}, {8, 0x35, 0x76}, {9, 0x4A, 0x79}, {12, 0xFF, 0xFF},
    };
    CListHolder list;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ulFix);
        unsigned long ulID = 10000 + c.ulFix;
        // The cosmic flag is false here, so even with implied multiplication on, the fix 1 row
        // keeps 0x35 as its preceding mask. Rows loaded this way come out user-defined and not
        // enclosing.
        ASSERT_EQ(LoadOperatorRow(list.Get(), "op", ulID, c.ulFix, 1, 2, 621, true, false, false, true), 0);
        const CQXOpInfo* pInfo = FindOperatorRowByID(list.Get(), static_cast<long>(ulID));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->m_ucPrecedingMask, c.ucPreceding);
        EXPECT_EQ(pInfo->m_ucFollowingMask, c.ucFollowing);
        EXPECT_EQ(pInfo->m_lMinOperands, 1);
        EXPECT_EQ(pInfo->m_lMaxOperands, 2);
        EXPECT_TRUE(pInfo->m_bUserDefined);
        EXPECT_FALSE(pInfo->m_bEnclose);
    }
    // Eleven rows load under one token, so a token may repeat across rows.
    EXPECT_EQ(IDsOfToken(list.Get(), "op").size(), std::size(kCases));
}

TEST(OperatorRowLoading, LetterRuleOnlyForCosmicPrefixWords)
{
    struct Case { const char* pszToken; unsigned long ulFix; bool bCosmic, bImpliedMult; unsigned char ucPreceding;
                  bool bEnclose; };
    // Only the first case, a cosmic prefix word of letters with implied multiplication on, gets
    // 0x3F. A digit, an underscore or symbols in the token, a context row or an infix row each
    // keep the default mask. m_bEnclose is set only on cosmic prefix words of letters, whatever
    // the implied setting.
    const Case kCases[] = {
        {"twice", FIX_PREFIX, true, true, 0x3F, true},   {"twice", FIX_PREFIX, true, false, 0x35, true},
        {"twice", FIX_PREFIX, false, true, 0x35, false}, {"two2", FIX_PREFIX, true, true, 0x35, false},
        {"tw_o", FIX_PREFIX, true, true, 0x35, false},   {"##", FIX_PREFIX, true, true, 0x35, false},
        {"twice", FIX_INFIX, true, true, 0xCA, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pszToken) + (c.bCosmic ? " cosmic" : " context") + (c.bImpliedMult ? " on" : ""));
        CListHolder list;
        ASSERT_EQ(LoadOperatorRow(list.Get(), c.pszToken, 10000, c.ulFix, 1, 1, 621, true, true, c.bCosmic,
                                  c.bImpliedMult),
                  0);
        const CQXOpInfo* pInfo = FindOperatorRowByToken(list.Get(), c.pszToken);
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->m_ucPrecedingMask, c.ucPreceding);
        EXPECT_EQ(pInfo->m_bEnclose, c.bEnclose);
        EXPECT_TRUE(pInfo->m_bRightAssociative);
    }
}

TEST(OperatorRowLoading, TokenLimitsAndMissingList)
{
    CListHolder list;
    // The longest accepted token is kMaxOperatorTokenLength characters long, and one character
    // more is refused.
    std::string strLongest(kMaxOperatorTokenLength, 'w');
    std::string strTooLong(kMaxOperatorTokenLength + 1, 'w');
    EXPECT_EQ(LoadOperatorRow(list.Get(), strLongest.c_str(), 10000, 1, 1, 1, 621, true, true, false, false), 0);
    EXPECT_EQ(LoadOperatorRow(list.Get(), strTooLong.c_str(), 10001, 1, 1, 1, 621, true, true, false, false),
              kErrorOperatorNameTooLong);
    // An empty token and a null token both count as no name, and a null list counts as no object.
    // None of the refused calls adds a row, hence the row count of 1.
    EXPECT_EQ(LoadOperatorRow(list.Get(), "", 10002, 1, 1, 1, 621, true, true, false, false), kErrorNoOperatorName);
    EXPECT_EQ(LoadOperatorRow(list.Get(), nullptr, 10003, 1, 1, 1, 621, true, true, false, false),
              kErrorNoOperatorName);
    EXPECT_EQ(LoadOperatorRow(nullptr, "x", 10004, 1, 1, 1, 621, true, true, false, false), kErrorObjectNotFound);
    EXPECT_EQ(list.Get()->GetRowCount(), 1);
    const CQXOpInfo* pInfo = FindOperatorRowByToken(list.Get(), strLongest.c_str());
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_lOperatorID, 10000);
    // A longer token finds nothing, even when the stored one is its start.
    EXPECT_EQ(FindOperatorRowByToken(list.Get(), strTooLong.c_str()), nullptr);
}

TEST(OperatorRowChanges, MasksAndEncloseByID)
{
    CListHolder list;
    LoadOperatorRow(list.Get(), "f", 10000, FIX_PREFIX, 1, 1, 621, true, false, false, false);
    // pInfo points at the list's own record, so each change made below shows through it without a
    // second lookup.
    const CQXOpInfo* pInfo = FindOperatorRowByID(list.Get(), 10000);
    ASSERT_NE(pInfo, nullptr);

    // Set replaces both masks outright.
    SetOperatorContext(list.Get(), 10000, 0x01, 0x02);
    EXPECT_EQ(pInfo->m_ucPrecedingMask, 0x01);
    EXPECT_EQ(pInfo->m_ucFollowingMask, 0x02);
    // Add ORs into the current masks: 0x01 | 0x08 = 0x09 and 0x02 | 0x40 = 0x42.
    AddOperatorContext(list.Get(), 10000, 0x08, 0x40);
    EXPECT_EQ(pInfo->m_ucPrecedingMask, 0x09);
    EXPECT_EQ(pInfo->m_ucFollowingMask, 0x42);
    SetOperatorEnclose(list.Get(), 10000, true);
    EXPECT_TRUE(pInfo->m_bEnclose);

    // An absent ID changes nothing.
    SetOperatorContext(list.Get(), 10001, 0xFF, 0xFF);
    AddOperatorContext(list.Get(), 10001, 0xFF, 0xFF);
    SetOperatorEnclose(list.Get(), 10001, false);
    EXPECT_EQ(pInfo->m_ucPrecedingMask, 0x09);
    EXPECT_EQ(pInfo->m_ucFollowingMask, 0x42);
    EXPECT_TRUE(pInfo->m_bEnclose);
}

TEST_F(StandardDialectTest, LookupsByIDAndToken)
{
    CQXOperatorList* pList = m_impliedOn.Get();
    // The text form takes the ID as decimal text plus its length, here "101" with length 3.
    const CQXOpInfo* pAssign = FindOperatorRowByID(pList, "101", 3);
    ASSERT_NE(pAssign, nullptr);
    EXPECT_STREQ(pAssign->GetToken(), "=");
    // The ID text is a key of its own: only its exact decimal form is found.
    EXPECT_EQ(FindOperatorRowByID(pList, "0101", 4), nullptr);
    // Only the first 3 characters of "1012" are read, so this finds the row of 101.
    EXPECT_EQ(FindOperatorRowByID(pList, "1012", 3), pAssign) << "the length bounds the text";
    EXPECT_EQ(FindOperatorRowByID(pList, "12345678901234567", 17), nullptr);
    EXPECT_EQ(FindOperatorRowByID(pList, 9999), nullptr);
    EXPECT_EQ(FindOperatorRowByID(nullptr, 101), nullptr);

    const CQXOpInfo* pMinus = FindOperatorRowByToken(pList, "-");
    ASSERT_NE(pMinus, nullptr);
    EXPECT_EQ(pMinus->m_lOperatorID, 2501) << "the first row of the token";
    EXPECT_EQ(FindOperatorRowByToken(pList, "Sin"), nullptr) << "tokens are case-sensitive";
    EXPECT_EQ(FindOperatorRowByToken(pList, ""), nullptr);
    EXPECT_EQ(FindOperatorRowByToken(pList, nullptr), nullptr);

    CQXOpInfo* pFirst = nullptr;
    // CountOperatorRows returns how many rows share the token and puts the first of them in
    // pFirst. For "!" that is 3 rows starting with 2503; for an absent token it is 0, with pFirst
    // set back to null.
    EXPECT_EQ(CountOperatorRows(pList, "!", &pFirst), 3);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_lOperatorID, 2503);
    EXPECT_EQ(CountOperatorRows(pList, "pi", &pFirst), 0);
    EXPECT_EQ(pFirst, nullptr);

    // The first row, in loading order, whose masks fit both kinds.
    struct Case { const char* pszToken; unsigned char ucPreceding, ucFollowing; long lID; };
    // For one token "-", the two masks pick the 2501, 1501 or 1102 row. Masks that no row accepts
    // give null, written as 0 in lID.
    const Case kCases[] = {
        {"-", CTX_BOUNDARY, CTX_OPERAND, 2501}, {"-", CTX_BOUNDARY, CTX_OPEN, 1501},
        {"-", CTX_OPERAND, CTX_OPERAND, 1102},  {"!", CTX_OPERAND, CTX_BOUNDARY, 1305},
        {"-", CTX_OPERAND, CTX_BOUNDARY, 0},    {"-", 0, 0xFF, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pszToken) + " " + std::to_string(c.lID));
        const CQXOpInfo* pInfo = FindFittingOperatorRow(pList, c.pszToken, c.ucPreceding, c.ucFollowing);
        EXPECT_EQ(pInfo ? pInfo->m_lOperatorID : 0, c.lID);
    }
}

// A list's lookups by token and by ID against the rows the table itself holds, in
// the order its indexes give them, after every change.
void ExpectLookupsMatchTheTable(CQXOperatorList* pList, const std::vector<std::string>& vTokens,
                                const std::vector<long>& vIDs)
{
    for (const std::string& strToken : vTokens) {
        SCOPED_TRACE(strToken);
        std::vector<long> vInTable = IDsOfToken(pList, strToken.c_str());
        CQXOpInfo* pFirst = nullptr;
        ASSERT_EQ(CountOperatorRows(pList, strToken, &pFirst), static_cast<long>(vInTable.size()));
        EXPECT_EQ(pFirst ? pFirst->m_lOperatorID : 0, vInTable.empty() ? 0 : vInTable.front());
        // RowsOfToken may give null for a token with no rows, and that result is compared as an
        // empty list.
        const CQXOperatorList::SQXRows* pRows = pList->RowsOfToken(strToken);
        std::vector<long> vLookedUp;
        for (const CQXOpInfo* pInfo : pRows ? *pRows : CQXOperatorList::SQXRows{})
            vLookedUp.push_back(pInfo->m_lOperatorID);
        EXPECT_EQ(vLookedUp, vInTable);
    }
    // Keys in the ID index are the IDs' decimal texts, so each ID is looked up through
    // std::to_string.
    pList->SelectIndex(kOperatorIDIndex);
    for (long lID : vIDs) {
        SCOPED_TRACE(lID);
        std::string strID = std::to_string(lID);
        long lPosition = pList->SetCurrentRowByKey(strID.c_str());
        // An ID with no row gives a position of zero or less, and so an expected null.
        const CQXOpInfo* pInTable = lPosition > 0 ? RecordAt(pList, lPosition) : nullptr;
        EXPECT_EQ(FindOperatorRowByID(pList, lID), pInTable);
        EXPECT_EQ(FindOperatorRowByID(pList, strID.c_str(), static_cast<long>(strID.size())), pInTable);
    }
}

// Thousands of rows come and go, tokens and IDs shared by several rows among them.
TEST(OperatorRowRemoval, LookupsFollowEveryRowAddedAndRemoved)
{
    // Ten tokens and sixty IDs over 3000 steps make many rows share a token or an ID.
    const std::vector<std::string> vTokens = {"+", "-", "sin", "op", "<=>", "w1", "w2", "w3", "w4", "w5"};
    std::vector<long> vIDs;
    for (long lID = 10000; lID < 10060; ++lID)
        vIDs.push_back(lID);
    CListHolder list;
    std::vector<CQXOpInfo*> vLive;
    // A fixed seed keeps the sequence of additions and removals the same on every run.
    std::mt19937 generator(17);
    for (int nStep = 0; nStep < 3000; ++nStep) {
        // Adds whenever nothing is live, and otherwise with chance 3 in 5, taking remainders 0, 1
        // and 2 out of 0 to 4.
        bool bAdd = vLive.empty() || generator() % 5 < 3;
        if (bAdd) {
            const std::string& strToken = vTokens[generator() % vTokens.size()];
            long lID = vIDs[generator() % vIDs.size()];
            ASSERT_EQ(LoadOperatorRow(list.Get(), strToken.c_str(), static_cast<unsigned long>(lID), FIX_PREFIX, 1,
                                      1, 621, true, false, false, false),
                      0);
            // The record just loaded is taken to be the last of its ID's rows, and is kept so it
            // can be removed later.
            vLive.push_back(list.Get()->RowsOfID(lID)->back());
        } else {
            auto it = vLive.begin() + static_cast<long>(generator() % vLive.size());
            CQXOpInfo* pRemoved = *it;
            // Removal returns true only once. The test then deletes the record, while records
            // still live at the end are freed with the list.
            ASSERT_TRUE(list.Get()->RemoveRecord(pRemoved));
            EXPECT_FALSE(list.Get()->RemoveRecord(pRemoved)) << "a row goes once";
            delete pRemoved;
            vLive.erase(it);
        }
        ASSERT_EQ(list.Get()->GetRowCount(), static_cast<long>(vLive.size()));
        // On every 100th step, 30 times in all, the lookups are compared in full; the row count is
        // checked on every step.
        if (nStep % 100 == 0)
            ExpectLookupsMatchTheTable(list.Get(), vTokens, vIDs);
    }
    ExpectLookupsMatchTheTable(list.Get(), vTokens, vIDs);
    // Loading order must equal vLive, so additions go at the end and removals keep the remaining
    // rows in their order.
    EXPECT_EQ(RowsInLoadingOrder(list.Get()), vLive);
}

// A null record, a record of another list with the same token and ID, and a record in no list each
// return false and leave the one row in place.
TEST(OperatorRowRemoval, ARecordOfNoRowChangesNothing)
{
    CListHolder list;
    CListHolder other;
    ASSERT_EQ(LoadOperatorRow(list.Get(), "op", 10000, FIX_PREFIX, 1, 1, 621, true, false, false, false), 0);
    ASSERT_EQ(LoadOperatorRow(other.Get(), "op", 10000, FIX_PREFIX, 1, 1, 621, true, false, false, false), 0);
    EXPECT_FALSE(list.Get()->RemoveRecord(nullptr));
    EXPECT_FALSE(list.Get()->RemoveRecord(FindOperatorRowByID(other.Get(), 10000)));
    CQXOpInfo unlisted;
    EXPECT_FALSE(list.Get()->RemoveRecord(&unlisted));
    EXPECT_EQ(list.Get()->GetRowCount(), 1);
    EXPECT_NE(FindOperatorRowByToken(list.Get(), "op"), nullptr);
}

TEST(OperatorListLifetime, DestroyingAListFreesItsRecords)
{
    // Counts the live CQXObject instances first, so the test measures only what this list adds.
    long lLiveBefore = CQXObject::GetLiveObjectCount();
    CQXOperatorList* pList = CreateOperatorList();
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(LoadStandardDialect(pList, true), 0);
    // Loading must create more than 176 objects, at least one per row, and destroying the list
    // must bring the count back exactly to where it started.
    EXPECT_GT(CQXObject::GetLiveObjectCount(), lLiveBefore + 176);
    DestroyOperatorList(pList);
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLiveBefore);
    DestroyOperatorList(nullptr);
}

}  // namespace
