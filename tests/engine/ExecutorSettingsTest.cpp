// Context settings: defaults, letter sets, the three complex states, the precision
// limit, the angle factors, and the creation-time settings that freeze when the
// context is initialised.

#include "QXExecutor.h"
#include "QXPostFixer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace {

// Twelve fraction digits match the default precision limit checked below, so the angle results are
// compared at the precision the executor formats by default.
std::string Format12(double dValue)
{
    char szText[64];
    std::snprintf(szText, sizeof szText, "%.12f", dValue);
    return szText;
}

TEST(ExecutorSettings, NewContextHasTheDefaults)
{
    CQXExecutor executor;
    // A new executor is not initialised, so it has no post-fixer or symbol table yet, and every
    // last-result field reads as empty or zero.
    EXPECT_STREQ(executor.GetObjectTag(), "__OLOE__");
    EXPECT_FALSE(executor.IsInitialized());
    EXPECT_EQ(executor.GetNumberBase(), 'D');
    EXPECT_EQ(executor.GetAngleUnit(), 'D');
    EXPECT_EQ(executor.GetFormattedResultPrecisionLimit(), 12);
    EXPECT_EQ(executor.GetDefaultVariableScope(), 'L');
    EXPECT_EQ(executor.GetRadixMark(), 'P');
    EXPECT_EQ(executor.GetQuoteMark(), '2');
    EXPECT_EQ(executor.GetBooleanTrue(), 'C');
    EXPECT_TRUE(executor.GetAllowImpliedMult());
    EXPECT_FALSE(executor.GetAllowComplexResults());
    EXPECT_FALSE(executor.GetForceComplexResults());
    EXPECT_EQ(executor.GetCoordinateFormat(), 'R');
    EXPECT_EQ(executor.GetLastResultType(), 'X');
    EXPECT_TRUE(executor.GetCaseSensitive());
    EXPECT_TRUE(executor.GetHierarchical());
    EXPECT_EQ(executor.GetArrayBase(), 0);
    EXPECT_FALSE(executor.GetInvertArrayIndices());
    EXPECT_EQ(executor.GetErrorFunction(), nullptr);
    EXPECT_EQ(executor.GetLastErrorID(), 0);
    EXPECT_EQ(executor.GetLastParseIndex(), 0);
    EXPECT_EQ(executor.GetLastRealResult(), 0.0);
    EXPECT_EQ(executor.GetLastImagResult(), 0.0);
    EXPECT_FALSE(executor.GetLastBooleanResult());
    EXPECT_STREQ(executor.GetLastStringResult(), "");
    EXPECT_EQ(executor.GetPostFixer(), nullptr);
    EXPECT_EQ(executor.GetSymbolTable(), nullptr);
}

TEST(ExecutorSettings, BuffersStartAs1024ZeroBytes)
{
    CQXExecutor executor;
    // The result and part buffers have fixed capacities that may exceed 1024, hence EXPECT_GE. The
    // three sized buffers are pinned to exactly 1024 below.
    const std::pair<const char*, long> kBuffers[] = {
        {executor.GetConversionBuffer(), executor.GetConversionBufferSize()},
        {executor.GetAnnotationBuffer(), executor.GetAnnotationBufferSize()},
        {executor.GetRevertBuffer(), executor.GetRevertBufferSize()},
        {executor.GetLastStringResult(), static_cast<long>(CQXExecutor::kResultTextCapacity)},
        {executor.GetPartBuffer(), static_cast<long>(CQXExecutor::kPartBufferCapacity)},
    };
    for (const auto& [pszBuffer, lSize] : kBuffers) {
        ASSERT_NE(pszBuffer, nullptr);
        EXPECT_GE(lSize, 1024);
        for (long i = 0; i < lSize; ++i)
            ASSERT_EQ(pszBuffer[i], '\0') << "byte " << i;
    }
    EXPECT_EQ(executor.GetConversionBufferSize(), 1024);
    EXPECT_EQ(executor.GetAnnotationBufferSize(), 1024);
    EXPECT_EQ(executor.GetRevertBufferSize(), 1024);
}

// Member-function pointers let one loop drive every letter setting. pszAccepted lists the letters
// the setter stores, and cDefault is what a rejected letter must leave behind.
struct LetterSetting {
    const char* pszName;
    void (CQXExecutor::*pfnSet)(char);
    char (CQXExecutor::*pfnGet)() const;
    const char* pszAccepted;
    char cDefault;
};

const LetterSetting kLetterSettings[] = {
    {"radix mark", &CQXExecutor::SetRadixMark, &CQXExecutor::GetRadixMark, "PC", 'P'},
    {"quote mark", &CQXExecutor::SetQuoteMark, &CQXExecutor::GetQuoteMark, "12", '2'},
    {"boolean true", &CQXExecutor::SetBooleanTrue, &CQXExecutor::GetBooleanTrue, "CN", 'C'},
    {"number base", &CQXExecutor::SetNumberBase, &CQXExecutor::GetNumberBase, "BODTH", 'D'},
    {"angle unit", &CQXExecutor::SetAngleUnit, &CQXExecutor::GetAngleUnit, "DGMR", 'D'},
    {"coordinate format", &CQXExecutor::SetCoordinateFormat, &CQXExecutor::GetCoordinateFormat, "RP", 'R'},
};

TEST(ExecutorSettings, LettersOutsideASettingsSetAreIgnored)
{
    for (const LetterSetting& setting : kLetterSettings) {
        // Every char value is tried, including negative ones where char is signed. A new executor
        // for each letter keeps an earlier accepted letter from becoming the expected value.
        for (int c = CHAR_MIN; c <= CHAR_MAX; ++c) {
            char cLetter = static_cast<char>(c);
            SCOPED_TRACE(std::string(setting.pszName) + " " + std::to_string(c));
            CQXExecutor executor;
            (executor.*setting.pfnSet)(cLetter);
            // '\0' is excluded by hand because strchr finds the terminator and would count it as
            // accepted.
            bool bAccepted = cLetter != '\0' && std::strchr(setting.pszAccepted, cLetter) != nullptr;
            EXPECT_EQ((executor.*setting.pfnGet)(), bAccepted ? cLetter : setting.cDefault);
        }
    }
}

// A rejected letter leaves the last accepted one in place rather than the default. 'r' fails
// because the letters are case-sensitive.
TEST(ExecutorSettings, AnInvalidLetterKeepsTheLastValidOne)
{
    CQXExecutor executor;
    executor.SetNumberBase('H');
    executor.SetNumberBase('X');
    executor.SetAngleUnit('G');
    executor.SetAngleUnit('Z');
    executor.SetCoordinateFormat('P');
    executor.SetCoordinateFormat('r');
    EXPECT_EQ(executor.GetNumberBase(), 'H');
    EXPECT_EQ(executor.GetAngleUnit(), 'G');
    // Exact equality requires the gradian factor to be computed as pi / 200 in double precision,
    // not rounded or read from a shorter constant.
    EXPECT_EQ(executor.GetAngleToRadiansFactor(), std::numbers::pi / 200.0);
    EXPECT_EQ(executor.GetRadiansToAngleFactor(), 200.0 / std::numbers::pi);
    EXPECT_EQ(executor.GetCoordinateFormat(), 'P');
}

// Unlike the letter settings, this setter does not ignore a bad letter. Each case first stores
// 'G', and any letter other than 'C', 'G' or 'L' then replaces it with 'L'.
TEST(ExecutorSettings, DefaultScopeStoresLForAnyOtherLetter)
{
    struct Case { char cLetter; char cExpected; };
    const Case kCases[] = {{'C', 'C'}, {'G', 'G'}, {'L', 'L'}, {'D', 'L'}, {'c', 'L'}, {'X', 'L'}, {'\0', 'L'}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cLetter);
        CQXExecutor executor;
        executor.SetDefaultVariableScope('G');
        executor.SetDefaultVariableScope(c.cLetter);
        EXPECT_EQ(executor.GetDefaultVariableScope(), c.cExpected);
    }
}

// Allow and force never hold together, so the executor is in one of three states: neither, allow
// only, or force only. Setting force clears allow, and setting allow clears force.
TEST(ExecutorSettings, AllowAndForceComplexFormThreeStates)
{
    CQXExecutor executor;
    executor.SetAllowComplexResults(true);
    executor.SetForceComplexResults(true);
    EXPECT_TRUE(executor.GetForceComplexResults());
    EXPECT_FALSE(executor.GetAllowComplexResults());
    executor.SetAllowComplexResults(true);
    EXPECT_TRUE(executor.GetAllowComplexResults());
    EXPECT_FALSE(executor.GetForceComplexResults());
    // Unforcing leaves allow as it is; disallowing clears force.
    executor.SetForceComplexResults(false);
    EXPECT_TRUE(executor.GetAllowComplexResults());
    executor.SetForceComplexResults(true);
    executor.SetAllowComplexResults(false);
    EXPECT_FALSE(executor.GetAllowComplexResults());
    EXPECT_FALSE(executor.GetForceComplexResults());
}

TEST(ExecutorSettings, PrecisionLimitTakesZeroOrMore)
{
    struct Case { int nPrecision; int nExpected; };
    // Negative values are ignored and keep the earlier 5. Zero and anything positive is stored
    // unclamped, even past kMaxFormattedFractionDigits.
    const Case kCases[] = {{0, 0}, {1, 1}, {-1, 5}, {INT_MIN, 5}, {1023, 1023}, {1024, 1024}, {INT_MAX, INT_MAX}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.nPrecision);
        CQXExecutor executor;
        executor.SetFormattedResultPrecisionLimit(5);
        executor.SetFormattedResultPrecisionLimit(c.nPrecision);
        EXPECT_EQ(executor.GetFormattedResultPrecisionLimit(), c.nExpected);
    }
    EXPECT_EQ(kMaxFormattedFractionDigits, 1023);
}

// Full-precision factors give the exact results at the default 12 digits.
TEST(ExecutorSettings, AngleFactorsAreFullPrecision)
{
    struct Case { char cUnit; double dThirtyDegrees; const char* pszArctanOne; };
    // dThirtyDegrees is 30 degrees in each unit, and pszArctanOne is 45 degrees in it: 100/3 and
    // 50 in 'G', 250/3 and 125 in 'M'. Both conversions must round to the exact decimal at 12
    // digits.
    const Case kCases[] = {
        {'D', 30.0, "45.000000000000"},
        {'G', 100.0 / 3.0, "50.000000000000"},
        {'M', 250.0 / 3.0, "125.000000000000"},
        {'R', std::numbers::pi / 6.0, "0.785398163397"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cUnit);
        CQXExecutor executor;
        executor.SetAngleUnit(c.cUnit);
        EXPECT_EQ(Format12(std::sin(c.dThirtyDegrees * executor.GetAngleToRadiansFactor())), "0.500000000000");
        EXPECT_EQ(Format12(std::atan(1.0) * executor.GetRadiansToAngleFactor()), c.pszArctanOne);
        // The two factors are reciprocals, so their product must stay within 1e-15 of 1.
        EXPECT_NEAR(executor.GetAngleToRadiansFactor() * executor.GetRadiansToAngleFactor(), 1.0, 1e-15);
    }
}

TEST(ExecutorSettings, ErrorFunctionIsStoredAndCleared)
{
    CQXExecutor executor;
    // A lambda without captures converts to a plain function pointer, so it can be stored and
    // compared by address.
    QXErrorFunction pfnCallback = [](long) {};
    executor.SetErrorFunction(pfnCallback);
    EXPECT_EQ(executor.GetErrorFunction(), pfnCallback);
    executor.SetErrorFunction(nullptr);
    EXPECT_EQ(executor.GetErrorFunction(), nullptr);
}

TEST(ExecutorSettings, CreationTimeSettingsFreezeAtInitialize)
{
    CQXExecutor executor;
    ASSERT_TRUE(executor.Initialize());
    // Every one of these setters is called after Initialize and must be ignored; each getter below
    // still returns its default.
    executor.SetCaseSensitive(false);
    executor.SetHierarchical(false);
    executor.SetArrayBase(1);
    executor.SetInvertArrayIndices(true);
    executor.SetAllowImpliedMult(false);
    executor.SetRadixMark('C');
    executor.SetQuoteMark('1');
    executor.SetBooleanTrue('N');
    EXPECT_TRUE(executor.GetCaseSensitive());
    EXPECT_TRUE(executor.GetHierarchical());
    EXPECT_EQ(executor.GetArrayBase(), 0);
    EXPECT_FALSE(executor.GetInvertArrayIndices());
    EXPECT_TRUE(executor.GetAllowImpliedMult());
    EXPECT_EQ(executor.GetRadixMark(), 'P');
    EXPECT_EQ(executor.GetQuoteMark(), '2');
    EXPECT_EQ(executor.GetBooleanTrue(), 'C');
    // Run-time settings still act.
    executor.SetNumberBase('H');
    executor.SetAngleUnit('R');
    executor.SetFormattedResultPrecisionLimit(3);
    EXPECT_EQ(executor.GetNumberBase(), 'H');
    EXPECT_EQ(executor.GetAngleUnit(), 'R');
    EXPECT_EQ(executor.GetFormattedResultPrecisionLimit(), 3);
}

TEST(ExecutorSettings, CreationTimeSettingsBeforeInitializeAreKept)
{
    CQXExecutor executor;
    // Values set before Initialize survive it, so initialisation reads these settings rather than
    // resetting them.
    executor.SetInvertArrayIndices(true);
    executor.SetAllowImpliedMult(false);
    executor.SetQuoteMark('1');
    executor.SetBooleanTrue('N');
    ASSERT_TRUE(executor.Initialize());
    EXPECT_TRUE(executor.GetInvertArrayIndices());
    EXPECT_FALSE(executor.GetAllowImpliedMult());
    EXPECT_EQ(executor.GetQuoteMark(), '1');
    EXPECT_EQ(executor.GetBooleanTrue(), 'N');
}

TEST(ExecutorSettings, ConverterTakesTheCreationTimeSettings)
{
    struct Case {
        char cRadix, cQuote;
        bool bImplied, bCaseSensitive, bHierarchical;
        char cMark, cArgument, cStatement, cQuoteChar;
    };
    const Case kCases[] = {
        {'P', '2', true, true, true, '.', ',', ';', '"'},
        {'C', '2', false, true, false, ',', ';', ':', '"'},
        {'P', '1', true, false, true, '.', ',', ';', '\''},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cRadix << c.cQuote);
        CQXExecutor executor;
        executor.SetRadixMark(c.cRadix);
        executor.SetQuoteMark(c.cQuote);
        executor.SetAllowImpliedMult(c.bImplied);
        executor.SetCaseSensitive(c.bCaseSensitive);
        executor.SetHierarchical(c.bHierarchical);
        ASSERT_TRUE(executor.Initialize());
        const CQXPostFixer* pPostFixer = executor.GetPostFixer();
        ASSERT_NE(pPostFixer, nullptr);
        EXPECT_EQ(pPostFixer->GetRadixMark(), c.cMark);
        EXPECT_EQ(pPostFixer->GetArgumentSeparator(), c.cArgument);
        EXPECT_EQ(pPostFixer->GetStatementSeparator(), c.cStatement);
        EXPECT_EQ(pPostFixer->GetQuoteMark(), c.cQuoteChar);
        EXPECT_EQ(pPostFixer->IsImpliedMult(), c.bImplied);
        EXPECT_EQ(pPostFixer->IsCaseSensitive(), c.bCaseSensitive);
        EXPECT_EQ(pPostFixer->IsHierarchical(), c.bHierarchical);
        // Frozen from here on.
        executor.SetRadixMark(c.cRadix == 'C' ? 'P' : 'C');
        EXPECT_EQ(executor.GetRadixMark(), c.cRadix);
    }
}

}  // namespace
