// The mode keywords through a context: each sets its setting when it runs, for the
// statements after it in the same run and for every later evaluation; precision
// takes its operand truncated and refuses a negative one; what a run chose before
// the keyword ran stays chosen.

#include "LogicHarness.h"
#include "QXModeOperators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using ContextStep = std::function<void(CQXExecutor&)>;
using ContextTest = std::function<bool(const CQXExecutor&)>;

// 'pszKeyword' run in a context that 'prepare' set otherwise gives the setting
// 'holds' tests, as text and parsed; the setting lasts for the next evaluation.
TEST(ModeOperators, EachKeywordSetsItsSettingForLaterEvaluations)
{
    struct Case {
        const char* pszKeyword;
        ContextStep prepare;
        ContextTest holds;
    };
    auto angle = [](char c) { return [c](const CQXExecutor& x) { return x.GetAngleUnit() == c; }; };
    auto form = [](char c) { return [c](const CQXExecutor& x) { return x.GetCoordinateFormat() == c; }; };
    auto base = [](char c) { return [c](const CQXExecutor& x) { return x.GetNumberBase() == c; }; };
    auto complexity = [](bool bAllow, bool bForce) {
        return [=](const CQXExecutor& x) {
            return x.GetAllowComplexResults() == bAllow && x.GetForceComplexResults() == bForce;
        };
    };
    const ContextStep kDegrees = [](CQXExecutor& x) { x.SetAngleUnit('D'); };
    const ContextStep kRadians = [](CQXExecutor& x) { x.SetAngleUnit('R'); };
    const ContextStep kPolar = [](CQXExecutor& x) { x.SetCoordinateFormat('P'); };
    const ContextStep kRect = [](CQXExecutor& x) { x.SetCoordinateFormat('R'); };
    const ContextStep kHex = [](CQXExecutor& x) { x.SetNumberBase('H'); };
    const ContextStep kDecimal = [](CQXExecutor& x) { x.SetNumberBase('D'); };
    const ContextStep kForce = [](CQXExecutor& x) { x.SetForceComplexResults(true); };
    const ContextStep kAllow = [](CQXExecutor& x) { x.SetAllowComplexResults(true); };
    const Case kCases[] = {
        {"radians", kDegrees, angle('R')},    {"degrees", kRadians, angle('D')},
        {"grads", kDegrees, angle('G')},      {"millicles", kDegrees, angle('M')},
        {"polar", kRect, form('P')},          {"rect", kPolar, form('R')},
        {"hex", kDecimal, base('H')},         {"duodec", kDecimal, base('T')},
        {"decimal", kHex, base('D')},         {"octal", kDecimal, base('O')},
        {"binary", kDecimal, base('B')},      {"realonly", kAllow, complexity(false, false)},
        {"realonly", kForce, complexity(false, false)},
        {"allowcomplex", kForce, complexity(true, false)},
        {"forcecomplex", kAllow, complexity(false, true)},
    };
    for (const Case& c : kCases) {
        for (bool bParsed : {false, true}) {
            SCOPED_TRACE(std::string(c.pszKeyword) + (bParsed ? ", parsed" : ", text"));
            CTestContext context;
            c.prepare(*context);
            ASSERT_FALSE(c.holds(*context));
            std::string sScript = std::string(c.pszKeyword) + "; 1 + 1";
            if (bParsed) {
                CQXExpression* pParsed = context.Parse(sScript.c_str());
                ASSERT_NE(pParsed, nullptr);
                EXPECT_EQ(context->EvaluateToNumber(pParsed), 2.0);
                context->DeleteExpression(pParsed);
            } else {
                EXPECT_EQ(context->EvaluateToNumber(sScript.c_str()), 2.0);
            }
            EXPECT_EQ(context->GetLastErrorID(), 0);
            EXPECT_EQ(context->EvaluateToNumber("1 + 2"), 3.0);
            EXPECT_TRUE(c.holds(*context));
        }
    }
}

// The circular functions after the keyword, in the same run and in later ones, in
// real mode (the optimized resolver's inline sine) and in complex mode (the class).
TEST(ModeOperators, AngleUnitReachesTheCircularFunctionsAfterIt)
{
    CTestContext real;
    CTestContext forcing([](CQXExecutor& c) { c.SetForceComplexResults(true); });
    for (CTestContext* pContext : {&real, &forcing}) {
        CTestContext& context = *pContext;
        SCOPED_TRACE(pContext == &real ? "real" : "forced complex");
        context->SetAngleUnit('D');
        EXPECT_NEAR(context->EvaluateToNumber("radians; sin(pi/2)"), 1.0, 1e-15);
        EXPECT_NEAR(context->EvaluateToNumber("sin(pi/2)"), 1.0, 1e-15);
        EXPECT_NEAR(context->EvaluateToNumber("degrees; sin(90)"), 1.0, 1e-15);
        EXPECT_NEAR(context->EvaluateToNumber("grads; a = sin(100); degrees; a + sin(90)"), 2.0, 1e-15);
        EXPECT_EQ(context->GetLastErrorID(), 0);
    }
}

TEST(ModeOperators, AngleUnitSetsBothFactors)
{
    CTestContext context;
    context->EvaluateToNumber("radians; 0 + 0");
    EXPECT_EQ(context->GetAngleToRadiansFactor(), 1.0);
    context->EvaluateToNumber("grads; 0 + 0");
    EXPECT_DOUBLE_EQ(context->GetAngleToRadiansFactor(), M_PI / 200.0);
    context->EvaluateToNumber("degrees; 0 + 0");
    EXPECT_DOUBLE_EQ(context->GetAngleToRadiansFactor(), M_PI / 180.0);
}

// The number base reaches the result text of this run and of the next ones, until
// decimal runs. A keyword's own result, a number that is never written, is the
// value of a script it ends, so formatting is tested on a sum.
TEST(ModeOperators, NumberBaseAndFormLastUntilChangedAgain)
{
    CTestContext context;
    EXPECT_STREQ(context->EvaluateToString("hex; 255 + 0"), "0xFF.0");
    EXPECT_STREQ(context->EvaluateToString("16 + 0"), "0x10.0");
    EXPECT_STREQ(context->EvaluateToString("binary; 5 + 0"), "0b101.0");
    EXPECT_STREQ(context->EvaluateToString("octal; 8 + 0"), "0o10.0");
    EXPECT_STREQ(context->EvaluateToString("duodec; 12 + 0"), "0t10.0");
    EXPECT_STREQ(context->EvaluateToString("decimal; 255 + 0"), "255.000000000000");
    EXPECT_EQ(context->EvaluateToNumber("hex; 255"), 0.0);
    EXPECT_EQ(context->GetLastErrorID(), 0);
    context->SetNumberBase('D');
    context->SetAllowComplexResults(true);
    EXPECT_STREQ(context->EvaluateToString("precision 2; polar; (-4)^0.5"), "( 2.00 |/ 90.00 )");
    EXPECT_STREQ(context->EvaluateToString("rect; (-4)^0.5"), "( 0.00 |_ 2.00 )");
}

// Allowing or forbidding complex results acts on a switch to complex mode later in
// the same run; forcing them does not give a run the complex resolver it did not
// start with, and forcing clears allowing.
TEST(ModeOperators, ComplexModeKeywordsActOnTheRestOfTheRun)
{
    CTestContext context;
    for (int nRun = 0; nRun < 2; ++nRun) {
        double dImaginary = 0.0;
        EXPECT_NEAR(context->EvaluateToComplex("allowcomplex; (-4)^0.5", &dImaginary), 0.0, 1e-15);
        EXPECT_EQ(context->GetLastErrorID(), 0);
        EXPECT_DOUBLE_EQ(dImaginary, 2.0);
        EXPECT_NEAR(context->EvaluateToComplex("allowcomplex; sqrt(-4)", &dImaginary), 0.0, 1e-15);
        EXPECT_EQ(context->GetLastErrorID(), 0);
        EXPECT_DOUBLE_EQ(dImaginary, 2.0);
        context->EvaluateToNumber("realonly; (-4)^0.5");
        EXPECT_EQ(context->GetLastErrorID(), kErrorResultIsComplex);
        context->EvaluateToNumber("allowcomplex; realonly; sqrt(-4)");
        EXPECT_EQ(context->GetLastErrorID(), kErrorResultIsComplex);
        context->SetAllowComplexResults(true);
        context->EvaluateToNumber("forcecomplex; (-4)^0.5");
        EXPECT_EQ(context->GetLastErrorID(), kErrorResultIsComplex);
        EXPECT_TRUE(context->GetForceComplexResults());
        context->EvaluateToNumber("forcecomplex; allowcomplex; 1 + 1");
        EXPECT_TRUE(context->GetAllowComplexResults());
        EXPECT_FALSE(context->GetForceComplexResults());
        context->SetAllowComplexResults(false);
    }
}

TEST(ModeOperators, PrecisionTakesItsOperandTruncated)
{
    CTestContext context;
    context->CrtNumericVariable('G', "nan", NAN);
    EXPECT_STREQ(context->EvaluateToString("precision 3; pi"), "3.142");
    EXPECT_STREQ(context->EvaluateToString("pi"), "3.142");
    context->EvaluateToNumber("precision 2.9; 0 + 0");
    EXPECT_EQ(context->GetFormattedResultPrecisionLimit(), 2);
    context->EvaluateToNumber("precision 0; 0 + 0");
    EXPECT_EQ(context->GetFormattedResultPrecisionLimit(), 0);
    // The int range at its end; result text caps what it hands to printf.
    context->EvaluateToNumber("precision 2147483647; 0 + 0");
    EXPECT_EQ(context->GetLastErrorID(), 0);
    EXPECT_EQ(context->GetFormattedResultPrecisionLimit(), INT_MAX);
    const char* pszText = context->EvaluateToString("pi");
    EXPECT_EQ(std::strncmp(pszText, "3.14159265358979", 16), 0);
    EXPECT_LT(std::strlen(pszText), CQXExecutor::kResultTextCapacity);
}

TEST(ModeOperators, PrecisionRefusesANegativeValueAndKeepsTheOldOne)
{
    CTestContext context;
    context->CrtNumericVariable('G', "nan", NAN);
    context->SetFormattedResultPrecisionLimit(5);
    ExpectErrorOnEveryPath(context, "precision -1; 0 + 0", kErrorNegativePrecision);
    ExpectErrorOnEveryPath(context, "precision 2147483648", kErrorNegativePrecision);  // one past the int range
    ExpectErrorOnEveryPath(context, "precision nan", kErrorNegativePrecision);
    ExpectErrorOnEveryPath(context, "precision (1E300*1E300)", kErrorNegativePrecision);
    EXPECT_EQ(context->GetFormattedResultPrecisionLimit(), 5);
    ExpectErrorOnEveryPath(context, "precision \"a\"", kErrorTypeMismatch);
    ExpectErrorOnEveryPath(context, "b = 1 < 2; precision b", kErrorTypeMismatch);
    ExpectErrorOnEveryPath(context, "precision q", kErrorNotDefined);
    EXPECT_EQ(context->GetFormattedResultPrecisionLimit(), 5);
}

TEST(ModeOperators, FactoryGivesEachIDItsClass)
{
    const SFactoryRow kRows[] = {
        {4001, IsA<CQXRadiansOperator>, "__OLOROC__"},      {4002, IsA<CQXDegreesOperator>, "__OLODOD__"},
        {4003, IsA<CQXGradsOperator>, "__OLOGOJ__"},        {4004, IsA<CQXMilliclesOperator>, "__OLOMOE__"},
        {4010, IsA<CQXPolarOperator>, "__OLOPOF__"},        {4011, IsA<CQXRectOperator>, "__OLOROG__"},
        {4020, IsA<CQXHexOperator>, "__OLOHOB__"},          {4021, IsA<CQXDuodecOperator>, "__OLODOH__"},
        {4022, IsA<CQXDecimalOperator>, "__OLODOB__"},      {4023, IsA<CQXOctalOperator>, "__OLOOOB__"},
        {4024, IsA<CQXBinaryOperator>, "__OLOBOB__"},       {4030, IsA<CQXPrecisionOperator>, "__OLOPRE__"},
        {4031, IsA<CQXRealOnlyOperator>, "__OLOROO__"},     {4032, IsA<CQXAllowComplexOperator>, "__OLOACO__"},
        {4033, IsA<CQXForceComplexOperator>, "__OLOFCO__"},
    };
    ExpectFactoryRows(kRows);
}

}  // namespace
