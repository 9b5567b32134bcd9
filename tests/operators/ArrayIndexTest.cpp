// The array index operator through a context: arrays dimensioned by a declaration
// and arrays of the host, elements read and written, indices checked against each
// dimension (NaN, infinities and huge values included), the context's array base and
// index inversion, and the element reference a declaration leaves.

#include "ContextHarness.h"
#include "QXArrayIndexOperator.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// One expression text and the number its evaluation must give.
struct NumberCase {
    const char* pszText;
    double dExpected;
};

// Each test gets a fresh context holding these variables, so writes made by one test never reach
// another.
class ArrayIndexTest : public ::testing::Test {
protected:
    // "ga", 2 x 3 numbers in the context's table; "nan", "inf" and "big" numbers.
    ArrayIndexTest()
    {
        // The valid indices of "ga" are 0 to 1 for the first dimension and 0 to 2 for the second.
        const long alSizes[] = {2, 3};
        m_context->CrtNumericArray('G', "ga", 2, alSizes);
        // These values are used as indices to test indices with no long to truncate to.
        m_context->CrtNumericVariable('G', "nan", std::numeric_limits<double>::quiet_NaN());
        m_context->CrtNumericVariable('G', "inf", std::numeric_limits<double>::infinity());
        m_context->CrtNumericVariable('G', "big", 1E300);
    }

    CTestContext m_context;
};

// A declared array stays an array, so a parsed declaration runs once here.
TEST_F(ArrayIndexTest, ElementsOfDeclaredArraysAreReadAndWritten)
{
    // Elements never written read as 0: a[3] + a[9] is 5 + 0. Fractional indices truncate toward
    // zero, so a[1.9] is a[1] and a[-0.5] is a[0]. The last row uses six indices, one array
    // operand plus six making the operator's maximum of seven.
    const NumberCase kCases[] = {
        {"number a[10]; a[3] = 5; a[3] + a[9]", 5.0},
        {"number m[2, 3]; m[1, 2] = 7; m[1, 2] * 2", 14.0},
        {"number a[3]; a[0] = 1; a[1] = 2; a[2] = 3; a[0] + a[1] * a[2]", 7.0},
        {"number a[3]; a[1.9] = 4; a[1] + 0", 4.0},
        {"number a[3]; a[-0.5] = 4; a[0] + 0", 4.0},
        {"number a[4]; i = 2; a[i + 1] = 6; a[3] + 0", 6.0},
        {"number s[1, 1, 1, 1, 2, 3]; s[0, 0, 0, 0, 1, 2] = 3; s[0, 0, 0, 0, 1, 2] + s[0, 0, 0, 0, 0, 0]", 3.0},
    };
    for (const NumberCase& c : kCases)
        ExpectNumberOnEveryPath(m_context, c.pszText, c.dExpected, 1);
}

TEST_F(ArrayIndexTest, ElementsOfTheHostsArraysAreReadAndWritten)
{
    // A write made through an expression is visible to the host, which reads element [1, 2] back
    // as 9.
    ExpectNumberOnEveryPath(m_context, "ga[1, 2] = 9; ga[1, 2] + ga[0, 0]", 9.0);
    const long alIndices[] = {1, 2};
    EXPECT_EQ(m_context->GetNumericArrayElement('G', "ga", 2, alIndices), 9.0);

    const long alSizes[] = {3};
    ASSERT_NE(m_context->CrtStringArray('G', "sa", 5, 1, alSizes), 0u);
    // The assignment's value is the whole string. The element, made with the length 5, keeps only
    // its first four characters, "abcd".
    EXPECT_STREQ(m_context->EvaluateToString("sa[1] = \"abcdefgh\""), "abcdefgh");
    const long alIndex[] = {1};
    EXPECT_STREQ(m_context->GetStringArrayElement('G', "sa", 1, alIndex), "abcd");
}

TEST_F(ArrayIndexTest, AnIndexOutsideItsDimensionFails)
{
    // Out of bounds covers an index past its dimension, a negative index, and the wrong number of
    // indices: one or three for "ga", or two for the one-dimensional a. a[10] is one past the last
    // element of a[10].
    for (const char* pszText : {"ga[2, 0]", "ga[0, 3]", "ga[-1, 0]", "ga[0, -1]", "ga[1]", "ga[1, 1, 1]",
                                "ga[1, 2] = ga[2, 1]", "number a[10]; a[10]", "number a[10]; a[1, 2]"})
        ExpectErrorOnEveryPath(m_context, pszText, kErrorIndexOutOfBounds);
}

// Indices are doubles truncated toward zero; one with no long to truncate to fails
// before any cast.
TEST_F(ArrayIndexTest, NaNInfiniteAndHugeIndicesFail)
{
    // These two texts are read as doubles at or beyond the int64 range, so they fail like "big"
    // does.
    for (const char* pszText : {"ga[nan, 0]", "ga[0, inf]", "ga[-inf, 0]", "ga[0, big]", "ga[-big, 0]",
                                "ga[9223372036854775807, 0]", "ga[0, -9223372036854775808]"})
        ExpectErrorOnEveryPath(m_context, pszText, kErrorIndexOutOfBounds);
}

TEST_F(ArrayIndexTest, IndicesMustBeDefinedNumbers)
{
    struct Case {
        const char* pszText;
        long lError;
    };
    // A boolean variable, used below to show that a defined value of the wrong type fails with
    // kErrorNotANumber.
    ASSERT_NE(m_context->CrtBooleanVariable('G', "t", true), 0u);
    // Seven dimensions need eight operands, one more than the maximum of seven.
    const Case kCases[] = {
        {"ga[\"x\", 0]", kErrorNotANumber},
        {"ga[t, 0]", kErrorNotANumber},
        {"ga[y, 0]", kErrorNotDefined},
        {"number a[1, 1, 1, 1, 1, 1, 1]", kErrorTooManyOperands},
        {"a[3] = 5", kErrorNotLValue},  // the reference to an untyped name
        {"a.b", kErrorUnimplementedOperator},
    };
    for (const Case& c : kCases)
        ExpectErrorOnEveryPath(m_context, c.pszText, c.lError);
}

// Nothing declared the name, so there is no type to make elements of.
TEST_F(ArrayIndexTest, IndexingANameNothingDeclaredFailsWith3060)
{
    ExpectErrorOnEveryPath(m_context, "a[3]", kErrorNotDefined);
    // A declaration after the use does not help: the index runs first and finds no type.
    ExpectErrorOnEveryPath(m_context, "a[3]; number a", kErrorNotDefined);
}

TEST_F(ArrayIndexTest, TheDeclarationsReferenceViewsTheLastElement)
{
    // The expression is built and resolved but never run, so the operator shows what the
    // declaration alone left.
    auto pExpression = m_context.Build(m_context.Convert("number m[2, 3]").c_str());
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    ASSERT_EQ(pExpression->Resolve(), 0);
    CQXOperator* pIndex = pExpression->GetOperatorByIndex(0);
    ASSERT_EQ(pIndex->GetOperatorID(), kOpArrayIndex);
    CQXDatum* pReference = pIndex->GetResultOperand();
    EXPECT_TRUE(pReference->IsProxy());
    EXPECT_EQ(pReference->GetProxyTarget(), pExpression->GetSymbol("m"));
    // m has 2 x 3 = 6 elements, and the last one, [1, 2], sits at flat position 1*3 + 2 = 5.
    EXPECT_EQ(pReference->GetCurrentElement(), 5);
    EXPECT_EQ(pExpression->GetResultValue()->GetDataType(), eQXTypeNumber) << "the statement's own value";
}

TEST_F(ArrayIndexTest, IndexingADefinedScalarMakesItAnArray)
{
    // The scalar's value does not carry over: after x[3], element 0 reads 0, not 5, and no error
    // is raised.
    ASSERT_NE(m_context->CrtNumericVariable('G', "x", 5.0), 0u);
    EXPECT_EQ(m_context->EvaluateToNumber("x[3]"), 0.0);
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_TRUE(m_context->IsArray('G', "x"));
    const long alIndex[] = {0};
    EXPECT_EQ(m_context->GetNumericArrayElement('G', "x", 1, alIndex), 0.0);
}

// The host's memory holds one value; it never grows into an array of more.
TEST_F(ArrayIndexTest, ALinkedScalarIsNeverMadeAnArray)
{
    // Two doubles are linked as a scalar. hd[2] fails, and adHost[1] keeps 77 because nothing
    // writes past the first value.
    double adHost[2] = {5.0, 77.0};
    ASSERT_TRUE(m_context->LinkNumericVariable('G', "hd", adHost));
    ExpectErrorOnEveryPath(m_context, "hd[2]", kErrorIndexOutOfBounds);
    EXPECT_FALSE(m_context->IsArray('G', "hd"));
    EXPECT_EQ(adHost[1], 77.0);
    EXPECT_EQ(m_context->EvaluateToNumber("hd = 6"), 6.0);
    EXPECT_EQ(adHost[0], 6.0);

    // The 8-byte string link is kept after the failed index, so the later assignment still writes
    // into acHost.
    char acHost[8] = "abc";
    ASSERT_TRUE(m_context->LinkStringVariable('G', "hs", acHost, 8));
    ExpectErrorOnEveryPath(m_context, "hs[40]", kErrorIndexOutOfBounds);
    m_context->Evaluate("hs = \"xy\"");
    EXPECT_STREQ(acHost, "xy") << "the link still holds";
}

TEST(ArrayIndex, TheContextsArrayBaseIsTheLowestIndex)
{
    // The setup sets the array base on the executor. Valid indices for a[3] are then 1 to 3, so
    // both a[0] and a[4] fail.
    CTestContext context([](CQXExecutor& executor) { executor.SetArrayBase(1); });
    ASSERT_TRUE(context.IsReady());
    EXPECT_EQ(context->GetOperatorFactory()->GetArrayBase(), 1);
    ExpectNumberOnEveryPath(context, "number a[3]; a[1] = 5; a[3] = 6; a[1] + a[3]", 11.0, 1);
    ExpectErrorOnEveryPath(context, "number a[3]; a[0]", kErrorIndexOutOfBounds);
    ExpectErrorOnEveryPath(context, "number a[3]; a[4]", kErrorIndexOutOfBounds);
}

// Inversion reaches arrays linked to host memory: the first index varies fastest.
TEST(ArrayIndex, AnInvertingContextIndexesLinkedArraysFirstIndexFastest)
{
    // With inversion the flat position is first index + second index * 2. la[1, 0] lands at 1, and
    // la[1, 2] lands at 1 + 2*2 = 5.
    CTestContext context([](CQXExecutor& executor) { executor.SetInvertArrayIndices(true); });
    ASSERT_TRUE(context.IsReady());
    double adHost[6] = {};
    const long alSizes[] = {2, 3};
    ASSERT_TRUE(context->LinkNumericArray('G', "la", adHost, 2, alSizes));
    EXPECT_EQ(context->EvaluateToNumber("la[1, 0] = 5; la[1, 2] = 7"), 7.0);
    EXPECT_EQ(adHost[1], 5.0);
    EXPECT_EQ(adHost[5], 7.0);
    ExpectErrorOnEveryPath(context, "la[2, 0]", kErrorIndexOutOfBounds);
}

TEST(ArrayIndexOperator, TagCountsAndBuildTimeVerification)
{
    // The operator needs an array and at least one index, 2 operands. With six indices at most, it
    // can take 7.
    std::unique_ptr<CQXOperator> pOperator = MakeOperator(kOpArrayIndex);
    ASSERT_NE(pOperator, nullptr);
    EXPECT_STREQ(pOperator->GetObjectTag(), "__OLOAIO__");
    EXPECT_EQ(pOperator->GetOperandsNeeded(), 2);
    EXPECT_EQ(pOperator->GetOperandsMaximum(), 7);
    EXPECT_TRUE(pOperator->VerifiesOnBuild());
    EXPECT_EQ(MakeOperator(2702), nullptr) << "the member operator has no class";
}

}  // namespace
