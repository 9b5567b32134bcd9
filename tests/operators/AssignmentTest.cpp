// The assignment operators through a context: "=", the compound forms and the
// exchange on numbers, complex numbers, strings and booleans; new targets declared
// in the default variable scope; the operand checks and their errors; and host
// variables written by expressions.

#include "ContextHarness.h"
#include "OperatorHarness.h"
#include "QXAssignmentOperators.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// One test text and the number that ExpectNumberOnEveryPath must get from it.
struct NumberCase {
    const char* pszText;
    double dExpected;
};

// One test text and the error ID that ExpectErrorOnEveryPath must get from it.
struct ErrorCase {
    const char* pszText;
    long lError;
};

// Each TEST_F gets a new fixture, so variables created in one test are gone in the next, except
// those in the cosmic scope.
class AssignmentTest : public ::testing::Test {
protected:
    // The complex parts of 'pszText' evaluated once.
    void ExpectComplex(const char* pszText, double dReal, double dImaginary)
    {
        SCOPED_TRACE(pszText);
        // Starting at NaN means a call that never writes the imaginary part fails the comparison,
        // because NaN equals nothing.
        double dImag = NAN;
        // The real part comes back as the return value; the imaginary part comes back through the
        // pointer.
        EXPECT_DOUBLE_EQ(m_context->EvaluateToComplex(pszText, &dImag), dReal);
        EXPECT_EQ(m_context->GetLastErrorID(), 0);
        EXPECT_DOUBLE_EQ(dImag, dImaginary);
    }

    // Checks the two stored parts of a complex variable in the global scope ('G') after an
    // evaluation.
    void ExpectGlobalComplex(const char* pszName, double dReal, double dImaginary)
    {
        SCOPED_TRACE(pszName);
        double dStoredReal = NAN;
        double dStoredImag = NAN;
        // A name that is missing or not complex makes the getter return false; the NaN starting
        // values then keep both part checks from passing by chance.
        EXPECT_TRUE(m_context->GetComplexVariableValue('G', pszName, &dStoredReal, &dStoredImag));
        EXPECT_DOUBLE_EQ(dStoredReal, dReal);
        EXPECT_DOUBLE_EQ(dStoredImag, dImaginary);
    }

    // The executor's own calls go through "->"; the harness's Convert, Build and Parse go through
    // ".".
    CTestContext m_context;
};

TEST_F(AssignmentTest, AssignmentsGiveTheTargetsNewValue)
{
    // The expected values pin down several rules. Assignment chains right to left, so "a = b = 5"
    // sets both and 5 + 5 = 10. "%=" works on the truncated integers, so 7.9 and 3.2 give 7 % 3 =
    // 1, and the sign follows the dividend (-7 % 3 = -1). The least int64 % -1 gives 0 rather than
    // overflowing. Overflow gives infinity, not an error. "<=>" returns the left target's new
    // value, so after x=2, y=3 it gives 3, and x * 10 + y = 3 * 10 + 2 = 32.
    const NumberCase kCases[] = {
        {"x = 3", 3.0},
        {"a = b = 5; a + b", 10.0},
        {"(a = 5) + 1", 6.0},
        {"x = 2; x += 3", 5.0},
        {"x = 2; x -= 3", -1.0},
        {"x = 2; x *= 3", 6.0},
        {"x = 7; x /= 2", 3.5},
        {"x = 7.9; x %= 3.2", 1.0},
        {"x = -7; x %= 3", -1.0},
        {"x = 7; x %= -3", 1.0},
        {"x = -9223372036854775808; x %= -1", 0.0},
        {"x = 4; (x += 1) * 2", 10.0},
        {"x = 4; y = (x /= 2); x + y", 4.0},
        {"x = 1; x += 1; x += 1; x * 1", 3.0},
        {"x = 1E308; x *= 10", INFINITY},
        {"x = 2; y = 3; x <=> y", 3.0},
        {"x = 2; y = 3; x <=> y; x * 10 + y", 32.0},
        {"x = 2; x <=> x", 2.0},
    };
    for (const NumberCase& c : kCases)
        ExpectNumberOnEveryPath(m_context, c.pszText, c.dExpected);
}

TEST_F(AssignmentTest, OperandChecksRefuseTargetsAndValues)
{
    // g starts at 3 so the check at the end of each case proves that no refused operation,
    // division by zero included, changed it.
    ASSERT_NE(m_context->CrtNumericVariable('G', "g", 3.0), 0u);
    // The divisors 0.5 and -0.9 truncate to 0 and count as zero. An undefined right side of "<=>"
    // reports a type mismatch, while an undefined name in the value of "=" reports
    // kErrorNotDefined.
    const ErrorCase kCases[] = {
        {"5 = x", kErrorNotLValue},
        {"\"abc\" = x", kErrorNotLValue},
        {"5 += 1", kErrorNotLValue},
        {"x = 2; x <=> 5", kErrorNotLValue},
        {"x = 2; 5 <=> x", kErrorNotLValue},
        {"x += 1", kErrorNotANumber},  // compound forms declare nothing
        {"x -= 1", kErrorNotANumber},
        {"x = 1; x += y", kErrorNotANumber},
        {"x = 1; x *= \"a\"", kErrorNotANumber},
        {"b = true; b += 1", kErrorNotANumber},
        {"s = \"a\"; s -= 1", kErrorNotANumber},
        {"x = 2; s = \"a\"; x <=> s", kErrorTypeMismatch},
        {"x = 2; x <=> y", kErrorTypeMismatch},
        {"x = y + 1", kErrorNotDefined},
        {"g /= 0", kErrorDivisionByZero},
        {"g /= -0.0", kErrorDivisionByZero},
        {"g %= 0.5", kErrorDivisionByZero},
        {"g %= -0.9", kErrorDivisionByZero},
    };
    for (const ErrorCase& c : kCases) {
        ExpectErrorOnEveryPath(m_context, c.pszText, c.lError);
        EXPECT_EQ(m_context->GetNumericVariableValue('G', "g"), 3.0) << c.pszText;
    }
}

// A value goes only to a target of its own kind: no text is read from the bytes of a
// number or a boolean, and no text stores a silent 0 into a number.
TEST_F(AssignmentTest, AssignmentToATargetOfAnotherKindIsRefused)
{
    // One global of each kind. s has capacity 8, so "abc" fits whole.
    ASSERT_NE(m_context->CrtNumericVariable('G', "n", 1.0), 0u);
    ASSERT_NE(m_context->CrtStringVariable('G', "s", 8, "abc"), 0u);
    ASSERT_NE(m_context->CrtBooleanVariable('G', "b", true), 0u);
    // The six texts cover every pairing of the three kinds as target and value.
    for (const char* pszText : {"n = \"abc\"", "n = true", "s = 5", "s = true", "b = 1", "b = \"x\""})
        ExpectErrorOnEveryPath(m_context, pszText, kErrorTypeMismatch);
    // None of the refused assignments left a partial write.
    EXPECT_EQ(m_context->GetNumericVariableValue('G', "n"), 1.0);
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "s"), "abc");
    EXPECT_TRUE(m_context->GetBooleanVariableValue('G', "b"));
}

// Asking to verify again would only run the passes out (3290).
TEST_F(AssignmentTest, AssignmentFromANameNothingDefinesFailsWith3060)
{
    ExpectErrorOnEveryPath(m_context, "x = y", kErrorNotDefined);
}

TEST_F(AssignmentTest, AnUndefinedNameInTheValueFailsWhileTheTextIsBuilt)
{
    // Convert turns the infix text into postfix and Build builds from it; the undefined y shows up
    // in the built expression's error state.
    auto pExpression = m_context.Build(m_context.Convert("x = y + 1; 2 + 3").c_str());
    EXPECT_EQ(pExpression->GetErrorState(), kErrorNotDefined);
    EXPECT_EQ(pExpression->GetOperatorCount(), 2) << "the build stops at the assignment";
}

TEST_F(AssignmentTest, ANameAssignedAndThenReadIsOneLocalDatum)
{
    // The postfix form is pinned exactly, so the built and the parsed expression start from known
    // text.
    const std::string strPostfix = m_context.Convert("x = 1; x + 1");
    ASSERT_EQ(strPostfix, "@x#d1!101.2;@x#d1!1101.2;");
    auto pBuilt = m_context.Build(strPostfix.c_str());
    CQXExpression* pParsed = m_context.Parse("x = 1; x + 1");
    ASSERT_NE(pParsed, nullptr);
    // The built and the parsed expression must agree on the same structure.
    for (CQXExpression* pExpression : {pBuilt.get(), pParsed}) {
        ASSERT_EQ(pExpression->GetErrorState(), 0);
        CQXDatum* pX = pExpression->GetSymbol("x");
        ASSERT_NE(pX, nullptr);
        // Operand 0, the assignment's target, and operand 2, the later read, are the same datum
        // object, not two copies of x.
        EXPECT_EQ(pExpression->GetOperandByIndex(0), pX);
        EXPECT_EQ(pExpression->GetOperandByIndex(2), pX);
        EXPECT_EQ(pX->GetScope(), 'L');
    }
    // The built expression runs through Resolve and its own result. The parsed one runs twice
    // through the context, and it gives 2 both times because x is assigned again on each run.
    EXPECT_EQ(pBuilt->Resolve(), 0);
    EXPECT_EQ(ResultNumber(*pBuilt), 2.0);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 2.0);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 2.0);
    // The local x never shows up as a global.
    EXPECT_FALSE(m_context->IsVariable('G', "x"));
}

TEST_F(AssignmentTest, NewTargetsAreLocalToTheirExpressionByDefault)
{
    EXPECT_EQ(m_context->EvaluateToNumber("x = 3"), 3.0);
    EXPECT_FALSE(m_context->IsVariable('G', "x"));
    EXPECT_FALSE(m_context->IsVariable('C', "x"));
    // Since x is local to each expression, the earlier "x = 3" has no effect here: 4 * 2 = 8.
    EXPECT_EQ(m_context->EvaluateToNumber("x = 4; x * 2"), 8.0) << "a new x each time";
}

TEST_F(AssignmentTest, NewTargetsTakeTheValuesTypeInTheGlobalDefaultScope)
{
    // With the default scope set to global, new targets outlive their expression, so "x = x + 1"
    // reads the 3 left by the first evaluation and stores 4.
    m_context->SetDefaultVariableScope('G');
    EXPECT_EQ(m_context->EvaluateToNumber("x = 3"), 3.0);
    EXPECT_EQ(m_context->GetVariableType('G', "x"), 'N');
    EXPECT_EQ(m_context->EvaluateToNumber("x = x + 1"), 4.0);
    EXPECT_EQ(m_context->GetNumericVariableValue('G', "x"), 4.0);

    EXPECT_STREQ(m_context->EvaluateToString("s = \"abc\""), "abc");
    EXPECT_EQ(m_context->GetVariableType('G', "s"), 'S');
    ASSERT_NE(GlobalVariable(m_context, "s"), nullptr);
    // A string target created by assignment gets the default capacity, not the length of its
    // value.
    EXPECT_EQ(GlobalVariable(m_context, "s")->GetAtomSize(), CQXDatum::kDefaultStringCapacity);

    // Evaluate returns the letter of the result's type.
    EXPECT_EQ(m_context->Evaluate("b = true"), 'B');
    EXPECT_EQ(m_context->GetVariableType('G', "b"), 'B');
    EXPECT_TRUE(m_context->GetBooleanVariableValue('G', "b"));

    // The 300-character literal is stored as 255 characters.
    const std::string strLong = "l = \"" + std::string(300, 'a') + "\"";
    m_context->Evaluate(strLong.c_str());
    EXPECT_EQ(std::strlen(m_context->GetStringVariableValue('G', "l")), 255u);
}

TEST_F(AssignmentTest, NewTargetsInTheCosmicDefaultScopeAreSeenByEveryContext)
{
    // A cosmic target is visible to a second context. It is deleted at the end, with status 0
    // expected, because cosmic variables outlive this test's context.
    m_context->SetDefaultVariableScope('C');
    EXPECT_EQ(m_context->EvaluateToNumber("cx = 3"), 3.0);
    EXPECT_EQ(m_context->GetNumericVariableValue('C', "cx"), 3.0);
    {
        CTestContext other;
        EXPECT_EQ(other->EvaluateToNumber("cx + 1"), 4.0);
    }
    EXPECT_EQ(m_context->DeleteVariable('C', "cx"), 0);
}

// The assignment places its new target in the default scope, whatever a scope
// keyword before it left pending, and the pending scope is used up.
TEST_F(AssignmentTest, APendingScopeKeywordDoesNotPlaceAnAssignedName)
{
    // x + y = 3 with x = 3 means y reads as 0. Neither name became global, so "number y" did not
    // get the global scope either.
    EXPECT_EQ(m_context->EvaluateToNumber("global; x = 3; number y; x + y"), 3.0);
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_FALSE(m_context->IsVariable('G', "x"));
    EXPECT_FALSE(m_context->IsVariable('G', "y"));
}

TEST_F(AssignmentTest, CompoundAssignmentsRunInForcedComplexMode)
{
    // The same compound forms must give the same real results when every result is forced complex.
    m_context->SetForceComplexResults(true);
    const NumberCase kCases[] = {
        {"x = 2; x += 3", 5.0}, {"x = 2; x -= 3", -1.0},      {"x = 2; x *= 3", 6.0},
        {"x = 2; x /= 4", 0.5}, {"x = 7.5; x %= 2", 1.0},     {"x = 2; y = 3; x <=> y", 3.0},
    };
    for (const NumberCase& c : kCases)
        ExpectNumberOnEveryPath(m_context, c.pszText, c.dExpected);
}

TEST_F(AssignmentTest, AComplexValueMakesItsTargetComplex)
{
    // z is 0 + 1i. So 2 * z = 0 + 2i and 2 / z = -2i, as the cases expect.
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 0.0, 1.0), 0u);
    ExpectComplex("x = z", 0.0, 1.0);
    ExpectComplex("x = 1; x += z", 1.0, 1.0);
    ExpectComplex("x = 2; x -= z", 2.0, -1.0);
    ExpectComplex("x = 2; x *= z", 0.0, 2.0);
    ExpectComplex("x = 2; x /= z", 0.0, -2.0);
    // A real value assigned to a target that held a complex one sets the imaginary part to 0.
    ExpectComplex("x = z; x = 3", 3.0, 0.0);
    ExpectComplex("x = z; x += 1", 1.0, 1.0);

    // An existing numeric global changes its type to 'C' when it is assigned a complex value.
    ASSERT_NE(m_context->CrtNumericVariable('G', "g", 2.0), 0u);
    ExpectComplex("g = z", 0.0, 1.0);
    EXPECT_EQ(m_context->GetVariableType('G', "g"), 'C');
}

TEST_F(AssignmentTest, ComplexDivisionByZeroChangesNothing)
{
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 1.0, 2.0), 0u);
    // "z - z" is only zero when the expression runs, so the zero check must also work on a
    // computed divisor.
    for (const char* pszText : {"z /= 0", "z /= (z - z)", "z %= 0"}) {
        ExpectErrorOnEveryPath(m_context, pszText, kErrorDivisionByZero);
        ExpectGlobalComplex("z", 1.0, 2.0);
    }
}

TEST_F(AssignmentTest, RemainderOfAComplexTargetWorksOnTheRealParts)
{
    ASSERT_NE(m_context->CrtComplexVariable('G', "w", 7.0, 2.0), 0u);
    // For w = 7 + 2i, the result is 7 % 3 = 1 with imaginary part 0, yet the stored w keeps its
    // imaginary part 2.
    ExpectComplex("w %= 3", 1.0, 0.0);
    ExpectGlobalComplex("w", 1.0, 2.0);
}

TEST_F(AssignmentTest, ExchangeSwapsComplexValuesAndRefusesMixedTypes)
{
    ASSERT_NE(m_context->CrtComplexVariable('G', "p", 1.0, 2.0), 0u);
    ASSERT_NE(m_context->CrtComplexVariable('G', "q", 3.0, 4.0), 0u);
    ASSERT_NE(m_context->CrtNumericVariable('G', "g", 5.0), 0u);
    // The result is p's new value. The two checks after it confirm that the values were fully
    // swapped.
    ExpectComplex("p <=> q", 3.0, 4.0);
    ExpectGlobalComplex("p", 3.0, 4.0);
    ExpectGlobalComplex("q", 1.0, 2.0);
    // A real number and a complex one are different kinds for "<=>".
    ExpectErrorOnEveryPath(m_context, "g <=> p", kErrorTypeMismatch);
}

TEST_F(AssignmentTest, StringsAreCutToTheResultAndToTheTarget)
{
    m_context->SetDefaultVariableScope('G');
    // Capacity 4 holds three characters and the terminator.
    ASSERT_NE(m_context->CrtStringVariable('G', "s4", 4, "abc"), 0u);
    const std::string strLong(399, 'x');
    ASSERT_NE(m_context->CrtStringVariable('G', "long", 400, strLong.c_str()), 0u);

    // The result keeps the whole text, but the target stores only what fits: "abc".
    EXPECT_STREQ(m_context->EvaluateToString("s4 = \"abcdefgh\""), "abcdefgh");
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "s4"), "abc");
    // The source holds 399 characters; the result and the new target both stop at 255.
    EXPECT_EQ(std::string(m_context->EvaluateToString("t = long")), std::string(255, 'x'));
    EXPECT_EQ(std::strlen(m_context->GetStringVariableValue('G', "t")), 255u);
    // a and b are new globals because the default scope was set to 'G' above.
    EXPECT_STREQ(m_context->EvaluateToString("a = b = \"xy\""), "xy");
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "a"), "xy");
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "b"), "xy");
}

TEST_F(AssignmentTest, ExchangeSwapsTextsCutToEachCapacityAndBooleans)
{
    ASSERT_NE(m_context->CrtStringVariable('G', "s4", 4, "abc"), 0u);
    ASSERT_NE(m_context->CrtStringVariable('G', "s10", 10, "123456789"), 0u);
    // s4 receives "123456789" cut to its three characters, s10 receives "abc", and the result is
    // s4's new value.
    EXPECT_STREQ(m_context->EvaluateToString("s4 <=> s10"), "123");
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "s4"), "123");
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "s10"), "abc");
    // Swapping back gives s10 "123" (its new value, and the result) and gives s4 "abc" again.
    EXPECT_STREQ(m_context->EvaluateToString("s10 <=> s4"), "123");
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "s4"), "abc");

    ASSERT_NE(m_context->CrtBooleanVariable('G', "t", true), 0u);
    ASSERT_NE(m_context->CrtBooleanVariable('G', "f", false), 0u);
    // The result is t's new value, false.
    EXPECT_FALSE(m_context->EvaluateToBoolean("t <=> f"));
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_FALSE(m_context->GetBooleanVariableValue('G', "t"));
    EXPECT_TRUE(m_context->GetBooleanVariableValue('G', "f"));
}

TEST_F(AssignmentTest, LinkedHostVariablesAreWrittenInPlace)
{
    double dHost = 1.0;
    // A linked variable reads and writes the host's double directly.
    ASSERT_TRUE(m_context->LinkNumericVariable('G', "hd", &dHost));
    EXPECT_EQ(m_context->EvaluateToNumber("hd = 5"), 5.0);
    EXPECT_EQ(dHost, 5.0);
    // 5 + 2 = 7, then 7 % 4 = 3, and both steps are written to dHost.
    EXPECT_EQ(m_context->EvaluateToNumber("hd += 2; hd %= 4"), 3.0);
    EXPECT_EQ(dHost, 3.0);

    // The linked pair holds the real part, then the imaginary part.
    double adPair[2] = {1.0, 1.0};
    ASSERT_TRUE(m_context->LinkComplexVariable('G', "hc", adPair));
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 1.0, 2.0), 0u);
    ExpectComplex("hc = 3", 3.0, 0.0);
    EXPECT_EQ(adPair[0], 3.0);
    EXPECT_EQ(adPair[1], 0.0);
    // hc becomes 1 + 2i, then (1 + 2i)^2 = 1 + 4i - 4 = -3 + 4i.
    ExpectComplex("hc = z; hc *= z", -3.0, 4.0);
    EXPECT_EQ(adPair[0], -3.0);
    EXPECT_EQ(adPair[1], 4.0);

    bool bHost = false;
    ASSERT_TRUE(m_context->LinkBooleanVariable('G', "hb", &bHost));
    m_context->Evaluate("hb = true");
    EXPECT_TRUE(bHost);
    m_context->Evaluate("hb = false");
    EXPECT_FALSE(bHost);

    // The 16 bytes are filled with '#' so any write past the 6 linked bytes would show.
    char acGuarded[16];
    std::memset(acGuarded, '#', sizeof(acGuarded));
    ASSERT_TRUE(m_context->LinkStringVariable('G', "hs", acGuarded, 6));
    // The result is the whole text, while the host gets five characters and the terminator.
    EXPECT_STREQ(m_context->EvaluateToString("hs = \"abcdefgh\""), "abcdefgh");
    EXPECT_STREQ(acGuarded, "abcde");
    EXPECT_EQ(std::string(acGuarded + 6, 10), std::string(10, '#')) << "nothing written past the host's 6 bytes";

    // Only four elements are linked; the fifth, 99, is a guard. Indices start at 0, so ha[1] +=
    // ha[2] gives 0 + 7 = 7.
    double adArray[5] = {0.0, 0.0, 0.0, 0.0, 99.0};
    const long alSizes[] = {4};
    ASSERT_TRUE(m_context->LinkNumericArray('G', "ha", adArray, 1, alSizes));
    EXPECT_EQ(m_context->EvaluateToNumber("ha[2] = 7; ha[1] += ha[2]"), 7.0);
    EXPECT_EQ(adArray[1], 7.0);
    EXPECT_EQ(adArray[2], 7.0);
    // Index 4 is one past the four linked elements, and the guard stays 99.
    ExpectErrorOnEveryPath(m_context, "ha[4] = 1", kErrorIndexOutOfBounds);
    EXPECT_EQ(adArray[4], 99.0);
}

// Host storage need not terminate a text within its element.
TEST_F(AssignmentTest, StringValuesAreReadNoFurtherThanTheirElement)
{
    // The four linked bytes "wxyz" have no terminator; a terminator is found only past them.
    char acHost[8] = {'w', 'x', 'y', 'z', '#', '#', '#', '#'};
    ASSERT_TRUE(m_context->LinkStringVariable('G', "hu", acHost, 4));
    // The read stops after four bytes, so the '#' bytes are not part of the text.
    EXPECT_STREQ(m_context->EvaluateToString("t = hu"), "wxyz");
    ASSERT_NE(m_context->CrtStringVariable('G', "t4", 4, "ab"), 0u);
    // hu gets "ab" and t4 gets "wxyz" cut to "wxy". The result is hu's new value.
    EXPECT_STREQ(m_context->EvaluateToString("hu <=> t4"), "ab");
    EXPECT_STREQ(m_context->GetStringVariableValue('G', "t4"), "wxy");
    EXPECT_STREQ(acHost, "ab");
    // The exchange wrote inside the host's four bytes only.
    EXPECT_EQ(std::string(acHost + 4, 4), "####");
    // This restores four unterminated bytes before an exchange of hu with itself.
    std::memcpy(acHost, "wxyz", 4);
    EXPECT_STREQ(m_context->EvaluateToString("hu <=> hu"), "wxyz") << "a string exchanged with itself";
}

// The run writes the whole number: an imaginary part the target got since the parse
// does not survive the assignment.
TEST_F(AssignmentTest, RealAssignmentToATargetMadeComplexSinceTheParseClearsItsImaginaryPart)
{
    ASSERT_NE(m_context->CrtNumericVariable('G', "g", 1.0), 0u);
    // The expression is parsed while g is still a real number.
    CQXExpression* pParsed = m_context.Parse("g = 5");
    ASSERT_NE(pParsed, nullptr);
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 0.0, 3.0), 0u);
    ExpectComplex("g = z", 0.0, 3.0);
    // Running the earlier parse after "g = z" stores 5 with imaginary part 0, not 5 + 3i.
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 5.0);
    ExpectGlobalComplex("g", 5.0, 0.0);
    // An expression returned by Parse is released through the context.
    m_context->DeleteExpression(pParsed);
}

TEST_F(AssignmentTest, OperandListsOfTheWrongSizeAreRefused)
{
    // Each raw postfix text is built directly, and its build must end in the paired state; a short
    // operand list reports kErrorTooFewOperands and a long one kErrorTooManyOperands.
    ExpectBuildStates(m_context, {
        {"!101.0;", kErrorNotDefined},
        {"@x!101.1;", kErrorTooFewOperands},
        {"#d1#d2#d3!101.3;", kErrorTooManyOperands},
        {"@x!108.1;", kErrorTooFewOperands},
    });
}

TEST(AssignmentOperators, TagsCountsAndReturnTypes)
{
    struct Case {
        long lOperatorID;
        const char* pszTag;
        bool bVerifiesOnBuild;
    };
    // bVerifiesOnBuild is true only for "=" and "<=>".
    const Case kCases[] = {
        {kOpAssign, "__OLOAOT__", true},          {kOpAddAssign, "__OLOAAO__", false},
        {kOpSubtractAssign, "__OLOSAO__", false}, {kOpMultiplyAssign, "__OLOMAOC__", false},
        {kOpDivideAssign, "__OLODAO__", false},   {kOpModuloAssign, "__OLOMAOB__", false},
        {kOpExchange, "__OLOEAO__", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszTag);
        std::unique_ptr<CQXOperator> pOperator = MakeOperator(c.lOperatorID);
        ASSERT_NE(pOperator, nullptr);
        EXPECT_STREQ(pOperator->GetObjectTag(), c.pszTag);
        // Every assignment operator takes exactly two operands, no fewer and no more.
        EXPECT_EQ(pOperator->GetOperandsNeeded(), 2);
        EXPECT_EQ(pOperator->GetOperandsMaximum(), 2);
        EXPECT_EQ(pOperator->VerifiesOnBuild(), c.bVerifiesOnBuild);
        // Without a value "=" and "<=>" have no type yet; the compound forms give numbers.
        EXPECT_EQ(pOperator->GetReturnType(), c.bVerifiesOnBuild ? eQXTypeUndefined : eQXTypeNumber);
    }
    // kOpAppend is the ID that "+=" names as its substitute for strings.
    EXPECT_STREQ(MakeOperator(kOpAppend)->GetObjectTag(), "__OLOAOD__") << "the append operator of the strings";
}

TEST(AssignOperator, ReturnsTheValuesTypeAndRetypesItsResultToTheTarget)
{
    // With a numeric target and a string value, the operator's return type and its result's type
    // follow the value, yet verification still refuses the pair.
    CBoundOperator bound(Make<CQXAssignOperator>(), {Num(1.0), Text("abc")});
    EXPECT_EQ(bound.Operator().GetReturnType(), eQXTypeString);
    EXPECT_EQ(bound.Result()->GetDataType(), eQXTypeString);
    EXPECT_EQ(bound.Operator().VerifyOperands(), kErrorTypeMismatch);
    // A complex target with a real value is reported as kErrorComplexOperandFound, and the result
    // is typed complex.
    CBoundOperator complexTarget(Make<CQXAssignOperator>(), {Cplx(1.0, 1.0), Num(2.0)});
    EXPECT_EQ(complexTarget.Operator().VerifyOperands(), kErrorComplexOperandFound);
    EXPECT_EQ(complexTarget.Result()->GetDataType(), eQXTypeComplex);
}

TEST(AddAssignOperator, AStringValueAsksForTheAppendOperator)
{
    // "+=" on two strings hands the work to the append operator through the substitute ID. "-="
    // has no such substitute and refuses the strings as non-numbers.
    CBoundOperator bound(Make<CQXAddAssignOperator>(), {Text("abc"), Text("def")});
    EXPECT_EQ(bound.Operator().VerifyOperands(), kErrorUseSubstitute);
    EXPECT_EQ(bound.Operator().GetSubstituteID(), kOpAppend);
    CBoundOperator subtract(Make<CQXSubAssignOperator>(), {Text("abc"), Text("def")});
    EXPECT_EQ(subtract.Operator().VerifyOperands(), kErrorNotANumber);
}

// The cell an element reference views was made constant after the reference was
// made: the reference itself passes the first constant test, the cell does not.
TEST(AssignOperator, AConstantCellBehindAnElementReferenceIsRefusedWith3050)
{
    // The same constant check holds for both "=" and "<=>".
    for (OperatorMaker pfnMake : {Make<CQXAssignOperator>, Make<CQXExchangeAssignOperator>}) {
        CQXDatum cell;
        cell.SetDatumType(eQXTypeNumber);
        CQXDatum value;
        value.SetDatumType(eQXTypeNumber);
        CQXDatum reference(cell);
        cell.SetConstant(true);
        std::unique_ptr<CQXOperator> pOperator = pfnMake();
        // The operands are bound by hand, without a context, so only VerifyOperands is exercised;
        // there is no result operand.
        pOperator->CreateOperandList(2);
        pOperator->AssignOperand(&value);
        pOperator->AssignOperand(&reference);
        pOperator->SetResultOperand(nullptr);
        EXPECT_EQ(pOperator->VerifyOperands(), kErrorAssignToConstant);
    }
}

}  // namespace
