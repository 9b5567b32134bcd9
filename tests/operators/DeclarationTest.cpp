// The declarations through a context: the scope keywords and the table each places
// the next name in, complex numbers, number, string and boolean variables and arrays
// declared with their sizes, the checks of the sizes, and the operand checks.

#include "AddressSanitizer.h"
#include "ContextHarness.h"
#include "QXDeclarationOperators.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Fixture giving each test its own CTestContext; gtest builds a new fixture for every TEST_F, so
// names declared in one test are gone in the next. The cosmic test is the exception: it deletes
// its variable itself, because other contexts see cosmic names.
class DeclarationTest : public ::testing::Test {
protected:
    CTestContext m_context;
};

TEST_F(DeclarationTest, DeclaredNamesAreAssignedLikeAnyVariable)
{
    // The declaration runs inside the expression, so x exists when it is assigned, and 5 + 1 gives
    // 6.
    ExpectNumberOnEveryPath(m_context, "number x; x = 5; x + 1", 6.0);
    // A declared number that was never assigned reads as 0, so x + 1 gives 1.
    ExpectNumberOnEveryPath(m_context, "number x; x + 1", 1.0);
    EXPECT_FALSE(m_context->IsVariable('G', "x")) << "the default scope is the expression's";
}

TEST_F(DeclarationTest, AGlobalDeclarationOutlivesItsExpression)
{
    // The global keyword puts x in the 'G' table, so it outlives this Evaluate call and the later
    // calls below read it.
    m_context->Evaluate("global number x");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->GetVariableType('G', "x"), 'N');
    // An assignment yields the assigned value, and the next call reads the stored 5 back: 5 * 2
    // gives 10.
    EXPECT_EQ(m_context->EvaluateToNumber("x = 5"), 5.0);
    EXPECT_EQ(m_context->EvaluateToNumber("x * 2"), 10.0);
    EXPECT_EQ(m_context->GetNumericVariableValue('G', "x"), 5.0);

    m_context->Evaluate("global number a[3]");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_TRUE(m_context->IsArray('G', "a"));
    // a[0] was never assigned and reads 0, so the sum is 0 + 4. Index 2 is the last of three
    // elements, counting from 0.
    EXPECT_EQ(m_context->EvaluateToNumber("a[2] = 4; a[0] + a[2]"), 4.0);
    // One index for a one-dimensional array; the 1 passed with it is the number of indices.
    const long alIndex[] = {2};
    EXPECT_EQ(m_context->GetNumericArrayElement('G', "a", 1, alIndex), 4.0);
}

TEST_F(DeclarationTest, ACosmicDeclarationIsSeenByEveryContext)
{
    // The cosmic keyword puts cy in the 'C' table, which is separate from the global one, as the
    // next check shows.
    m_context->Evaluate("cosmic number cy; cy = 7");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->GetNumericVariableValue('C', "cy"), 7.0);
    EXPECT_FALSE(m_context->IsVariable('G', "cy"));
    {
        // A second, separate context still reads cy from the cosmic table: 7 + 1 gives 8.
        CTestContext other;
        EXPECT_EQ(other->EvaluateToNumber("cy + 1"), 8.0);
    }
    // Removes cy so that the cosmic name, which every context sees, does not leak into later
    // tests.
    EXPECT_EQ(m_context->DeleteVariable('C', "cy"), 0);
}

// A scope keyword places only the next name confirmed; the next goes by the default.
TEST_F(DeclarationTest, AScopeKeywordPlacesOnlyTheNextName)
{
    // With default 'G', the local keyword applies only to l. Then g falls back to the default and
    // becomes global.
    m_context->SetDefaultVariableScope('G');
    m_context->Evaluate("local number l; number g; l = 1; g = 2");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_FALSE(m_context->IsVariable('G', "l"));
    EXPECT_EQ(m_context->GetNumericVariableValue('G', "g"), 2.0);
    // The reverse case: with default 'L', global applies only to h, and k falls back to the local
    // default.
    m_context->SetDefaultVariableScope('L');
    m_context->Evaluate("global number h; number k");
    EXPECT_TRUE(m_context->IsVariable('G', "h"));
    EXPECT_FALSE(m_context->IsVariable('G', "k"));
}

TEST_F(DeclarationTest, ComplexMakesTheNextNumberComplex)
{
    // zc is a global complex 1 + 2i, used only as a source value. A nonzero return is required
    // before the test goes on.
    ASSERT_NE(m_context->CrtComplexVariable('G', "zc", 1.0, 2.0), 0u);
    m_context->Evaluate("global complex number z; global number r");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->GetVariableType('G', "z"), 'C');
    EXPECT_EQ(m_context->GetVariableType('G', "r"), 'N') << "the complexity is used up";
    // NaN at the start proves that each call writes the imaginary part.
    double dImaginary = NAN;
    // A real 5 stored in a complex variable reads back as 5 + 0i.
    EXPECT_EQ(m_context->EvaluateToComplex("z = 5", &dImaginary), 5.0);
    EXPECT_EQ(dImaginary, 0.0);
    EXPECT_EQ(m_context->EvaluateToComplex("z = zc", &dImaginary), 1.0);
    EXPECT_EQ(dImaginary, 2.0);
    // A string declaration leaves the complexity to the number after it.
    m_context->Evaluate("complex global string s; global number n");
    EXPECT_EQ(m_context->GetVariableType('G', "s"), 'S');
    EXPECT_EQ(m_context->GetVariableType('G', "n"), 'C');
}

TEST_F(DeclarationTest, ComplexArraysHoldComplexElements)
{
    ASSERT_NE(m_context->CrtComplexVariable('G', "zc", 1.0, 2.0), 0u);
    m_context->Evaluate("global complex number w[3]");
    ASSERT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->GetVariableType('G', "w"), 'C');
    EXPECT_TRUE(m_context->IsArray('G', "w"));
    double dImaginary = NAN;
    // w[2] was never assigned and reads 0, so the sum is just zc: 1 + 2i.
    EXPECT_EQ(m_context->EvaluateToComplex("w[1] = zc; w[1] + w[2]", &dImaginary), 1.0);
    EXPECT_EQ(dImaginary, 2.0);
}

TEST_F(DeclarationTest, StringsTakeTheirCapacityFromTheLastSize)
{
    // Three forms: no size gives the default capacity; one size on a string is its capacity, not
    // an array length; with two sizes, all but the last are array dimensions and the last is the
    // capacity.
    m_context->Evaluate("global string s; global string s40[40]; global string t[5, 21]");
    ASSERT_EQ(m_context->GetLastErrorID(), 0);
    ASSERT_NE(GlobalVariable(m_context, "s"), nullptr);
    EXPECT_EQ(GlobalVariable(m_context, "s")->GetAtomSize(), CQXDatum::kDefaultStringCapacity);
    CQXDatum* pS40 = GlobalVariable(m_context, "s40");
    ASSERT_NE(pS40, nullptr);
    EXPECT_FALSE(pS40->IsArray());
    EXPECT_EQ(pS40->GetAtomSize(), 40);
    CQXDatum* pT = GlobalVariable(m_context, "t");
    ASSERT_NE(pT, nullptr);
    // Two sizes give only one dimension, because the last size went to the capacity.
    EXPECT_EQ(pT->GetDimensionCount(), 1);
    EXPECT_EQ(pT->GetArrayDim(1), 5);
    EXPECT_EQ(pT->GetAtomSize(), 21);
    // A 30-character text is stored in the last of the five elements, whose capacity is 21.
    const std::string strLong(30, 'q');
    m_context->Evaluate(("t[4] = \"" + strLong + "\"").c_str());
    const long alIndex[] = {4};
    // A capacity of 21 keeps 20 characters, so the 30 q's are cut to 20.
    EXPECT_EQ(std::string(m_context->GetStringArrayElement('G', "t", 1, alIndex)), std::string(20, 'q'));
}

TEST_F(DeclarationTest, BooleansAndBooleanArrays)
{
    m_context->Evaluate("global boolean f; global boolean fa[3]; fa[2] = true; f = fa[2]");
    ASSERT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->GetVariableType('G', "f"), 'B');
    EXPECT_TRUE(m_context->GetBooleanVariableValue('G', "f"));
    const long alIndex[] = {2};
    EXPECT_TRUE(m_context->GetBooleanArrayElement('G', "fa", 1, alIndex));
}

// A name that is already defined keeps its type and its table.
TEST_F(DeclarationTest, ADefinedNameKeepsItsTypeAndPlace)
{
    // s already exists as a string of capacity 8 holding "abc".
    ASSERT_NE(m_context->CrtStringVariable('G', "s", 8, "abc"), 0u);
    m_context->Evaluate("number s");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->GetVariableType('G', "s"), 'S');
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "s"), "abc");
}

// Sizes are doubles truncated toward zero; those with no long to truncate to, and
// negative ones, are refused before any cast.
TEST_F(DeclarationTest, DeclaredSizesAreRangeCheckedBeforeTruncation)
{
    // Variables supply NaN and +infinity as sizes. -inf is written as the negation of inf.
    ASSERT_NE(m_context->CrtNumericVariable('G', "nan", std::numeric_limits<double>::quiet_NaN()), 0u);
    ASSERT_NE(m_context->CrtNumericVariable('G', "inf", std::numeric_limits<double>::infinity()), 0u);
    // Refused: NaN, both infinities, 1E300 (beyond any long), negative sizes (in the first or the
    // second place), and a string capacity of 0 or NaN.
    for (const char* pszText : {"number a[nan]", "number a[inf]", "number a[-inf]", "number a[1E300]",
                                "number a[-1]", "number a[2, -1]", "string s[0]", "string s[nan]"})
        ExpectErrorOnEveryPath(m_context, pszText, kErrorIndexOutOfBounds);
    // The size 2.9 truncates to 2, so a[1] is the last element: 4 + 1 gives 5.
    ExpectNumberOnEveryPath(m_context, "number a[2.9]; a[1] = 4; a[1] + 1", 5.0, 1);
}

TEST_F(DeclarationTest, DeclaredSizesWhoseProductOverflowsAreRefused)
{
    // Each factor fits, but 1E10 * 1E10 = 1E20 passes the largest signed 64-bit value, about
    // 9.22E18. In the second case, 3037000500 squared is about 9.2233720368E18, just past that
    // value.
    ExpectErrorOnEveryPath(m_context, "number a[1E10, 1E10]", kErrorIndexOutOfBounds);
    ExpectErrorOnEveryPath(m_context, "number a[3037000500, 3037000500]", kErrorIndexOutOfBounds);
    // The three-way product 1E19 already passes 9.22E18.
    ExpectErrorOnEveryPath(m_context, "complex number a[1E9, 1E9, 10]", kErrorIndexOutOfBounds);
}

TEST_F(DeclarationTest, AnArrayWithoutMemoryIsRefused)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#endif
    // 1E9 * 1E9 = 1E18 elements passes the size checks, so the failure comes from the allocation
    // and the error is out-of-memory, not out-of-bounds.
    ExpectErrorOnEveryPath(m_context, "number a[1E9, 1E9]", kErrorOutOfMemory);
}

// A dimension of size 0 leaves no element to view.
TEST_F(DeclarationTest, AnArrayOfSizeZeroFails)
{
    ExpectErrorOnEveryPath(m_context, "number a[0]", kErrorIndexOutOfBounds);
}

TEST_F(DeclarationTest, OperandListsOfTheWrongSizeOrKindAreRefused)
{
    // Each row pairs an encoded expression with the error its build must end in; the last row
    // expects no error.
    ExpectBuildStates(m_context, {
        {"!5211.0;", kErrorTooFewOperands},
        {"@x@y!5212.2;", kErrorTooManyOperands},
        {"@x!5201.1;", kErrorTooManyOperands},
        {"!5202.0!5213.1;", kErrorNotDefined},  // the keyword's value has type none
        {"#d5!5211.1;", 0},  // a defined operand is left as it is
    });
}

TEST(DeclarationOperators, TagsCountsAndTypes)
{
    struct Case {
        long lOperatorID;
        const char* pszTag;
        long lOperands;
        EQXDataType eReturnType, eReturnClass;
    };
    // The scope keywords and complex take no operand and return type none. number, string and
    // boolean take exactly one operand and return their own type.
    const Case kCases[] = {
        {kOpCosmic, "__OLOCOH__", 0, eQXTypeNone, eQXTypeNone},
        {kOpGlobal, "__OLOGOG__", 0, eQXTypeNone, eQXTypeNone},
        {kOpLocal, "__OLOLOF__", 0, eQXTypeNone, eQXTypeNone},
        {kOpComplex, "__OLOCOA__", 0, eQXTypeNone, eQXTypeNone},
        {kOpNumber, "__OLONOF__", 1, eQXTypeNumber, eQXTypeNumeric},
        {kOpString, "__OLOSOH__", 1, eQXTypeString, eQXTypeString},
        {kOpBoolean, "__OLOBOC__", 1, eQXTypeBoolean, eQXTypeBoolean},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszTag);
        std::unique_ptr<CQXOperator> pOperator = MakeOperator(c.lOperatorID);
        ASSERT_NE(pOperator, nullptr);
        EXPECT_STREQ(pOperator->GetObjectTag(), c.pszTag);
        EXPECT_EQ(pOperator->GetOperandsNeeded(), c.lOperands);
        // Needed equals maximum for every row, so each operand count is exact.
        EXPECT_EQ(pOperator->GetOperandsMaximum(), c.lOperands);
        EXPECT_EQ(pOperator->GetReturnType(), c.eReturnType);
        EXPECT_EQ(pOperator->GetReturnClass(), c.eReturnClass);
        EXPECT_TRUE(pOperator->VerifiesOnBuild());
        // DoOperation returns 0 and moves the program counter on by one: 4 becomes 5. The start
        // value 4 is arbitrary.
        long pc = 4;
        EXPECT_EQ(pOperator->DoOperation(pc), 0);
        EXPECT_EQ(pc, 5) << "the run only moves on";
    }
}

}  // namespace
