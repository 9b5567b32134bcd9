// The setting functions: run-time settings reach the current context, creation-time
// ones only the mirror of a thread without a context, letters outside a set and
// negative precisions are ignored, and the complex pair keeps its three states.

#include "ApiHarness.h"

namespace {

using Settings = ApiTest;

// One letter setting: its setter and getter, its default letter, a letter of its set other than
// the default, and a letter outside the set, which each test expects to leave the valid letter in
// place.
struct SLetterSetting {
    const char* pszSetting;
    void (*pfnSet)(char);
    char (*pfnGet)();
    char cDefault;
    char cValid;
    char cInvalid;
};

// The run-time letter settings, with one letter of each set besides the default and
// one outside it.
const SLetterSetting kRunTimeLetters[] = {
    {"output base", qxSetOutputBase, qxGetOutputBase, 'D', 'H', 'X'},
    {"angle unit", qxSetAngleUnit, qxGetAngleUnit, 'D', 'R', 'Q'},
    {"coordinate format", qxSetCoordinateFormat, qxGetCoordinateFormat, 'R', 'P', 'r'},
};

// Letters that only change while the thread has no current context.
const SLetterSetting kCreationTimeLetters[] = {
    {"radix mark", qxSetRadixMark, qxGetRadixMark, 'P', 'C', 'X'},
    {"quote mark", qxSetQuoteMark, qxGetQuoteMark, '2', '1', '3'},
    {"boolean true", qxSetBooleanTrue, qxGetBooleanTrue, 'C', 'N', 'c'},
};

TEST_F(Settings, RunTimeSettingsReachTheCurrentContextAndTheMirror)
{
    CQXExecutor* pContext = CurrentContext();
    ASSERT_NE(pContext, nullptr);
    for (const SLetterSetting& s : kRunTimeLetters) {
        SCOPED_TRACE(s.pszSetting);
        // Starting from the defaults relies on the fixture's fresh context.
        EXPECT_EQ(s.pfnGet(), s.cDefault);
        s.pfnSet(s.cValid);
        EXPECT_EQ(s.pfnGet(), s.cValid);
        s.pfnSet(s.cInvalid);
        EXPECT_EQ(s.pfnGet(), s.cValid) << "ignored";
    }
    // The context's own getters show that the calls reached it; with radians as the angle unit the
    // factor to radians is 1.
    EXPECT_EQ(pContext->GetNumberBase(), 'H');
    EXPECT_EQ(pContext->GetAngleUnit(), 'R');
    EXPECT_EQ(pContext->GetAngleToRadiansFactor(), 1.0);
    EXPECT_EQ(pContext->GetCoordinateFormat(), 'P');
    // The thread's mirror follows the run-time settings too.
    const SQXSettingsMirror& tMirror = uGetThreadInfo(false)->GetMirror();
    EXPECT_EQ(tMirror.cNumberBase, 'H');
    EXPECT_EQ(tMirror.cAngleUnit, 'R');
    EXPECT_EQ(tMirror.cCoordinateFormat, 'P');

    qxSetDefaultVariableScope('G');
    EXPECT_EQ(pContext->GetDefaultVariableScope(), 'G');
    // Unlike the letter settings above, an unknown scope letter is not ignored but taken as local.
    qxSetDefaultVariableScope('X');
    EXPECT_EQ(qxGetDefaultVariableScope(), 'L') << "any other letter means local";
    EXPECT_EQ(pContext->GetDefaultVariableScope(), 'L');
    // Zero is a valid precision; only negative values are passed over.
    qxSetFormattedResultPrecisionLimit(0);
    EXPECT_EQ(pContext->GetFormattedResultPrecisionLimit(), 0);
    EXPECT_EQ(qxGetFormattedResultPrecisionLimit(), 0);
}

TEST_F(Settings, GettersShowWhatTheContextItselfChanged)
{
    // As a mode keyword does while an expression runs.
    CurrentContext()->SetNumberBase('B');
    // A change made on the context itself shows in the getter but leaves the mirror at 'D'.
    EXPECT_EQ(qxGetOutputBase(), 'B');
    EXPECT_EQ(uGetThreadInfo(false)->GetMirror().cNumberBase, 'D');
}

TEST_F(Settings, CreationTimeSettingsChangeOnlyWithoutACurrentContext)
{
    for (const SLetterSetting& s : kCreationTimeLetters) {
        SCOPED_TRACE(s.pszSetting);
        s.pfnSet(s.cValid);
        // While a context is current, the setter leaves the getter at the context's default.
        EXPECT_EQ(s.pfnGet(), s.cDefault) << "the context's own is frozen";
    }
    qxSetAllowImpliedMult(false);
    qxSetInvertArrayIndices(true);
    // The two flags set just above stay at their creation values.
    EXPECT_TRUE(qxGetAllowImpliedMult());
    EXPECT_FALSE(qxGetInvertArrayIndices());
    EXPECT_EQ(uGetThreadInfo(false)->GetMirror().cRadixMark, 'P') << "nor does the mirror change";

    // Without a current context, the setters and getters work on the mirror.
    qxClearContext();
    for (const SLetterSetting& s : kCreationTimeLetters) {
        SCOPED_TRACE(s.pszSetting);
        s.pfnSet(s.cValid);
        EXPECT_EQ(s.pfnGet(), s.cValid);
        s.pfnSet(s.cInvalid);
        EXPECT_EQ(s.pfnGet(), s.cValid) << "ignored";
    }
    qxSetAllowImpliedMult(false);
    qxSetInvertArrayIndices(true);
    EXPECT_FALSE(qxGetAllowImpliedMult());
    EXPECT_TRUE(qxGetInvertArrayIndices());
}

TEST_F(Settings, ANegativePrecisionPassesTheStoredValueOn)
{
    qxSetFormattedResultPrecisionLimit(7);
    CQXExecutor* pContext = CurrentContext();
    // The context is changed directly to 3, so that the check below shows whether the stored 7 is
    // passed on to it.
    pContext->SetFormattedResultPrecisionLimit(3);
    // A negative precision stores nothing new and passes the stored 7 on to the context,
    // overwriting its 3.
    qxSetFormattedResultPrecisionLimit(-1);
    EXPECT_EQ(pContext->GetFormattedResultPrecisionLimit(), 7);
    EXPECT_EQ(qxGetFormattedResultPrecisionLimit(), 7);

    qxClearContext();
    // After clearing, the value passed on is 12, what the mirror then holds.
    qxSetFormattedResultPrecisionLimit(-3);
    EXPECT_EQ(qxGetFormattedResultPrecisionLimit(), 12);
}

TEST_F(Settings, ForcingAndAllowingComplexResultsOnAContext)
{
    // Forcing complex results turns allowing off, and allowing them turns forcing off, so on a
    // context the pair has three states: forced, allowed or neither.
    qxSetForceComplexResults();
    EXPECT_TRUE(qxGetForceComplexResults());
    EXPECT_FALSE(qxGetAllowComplexResults());
    qxSetAllowComplexResults(true);
    EXPECT_FALSE(qxGetForceComplexResults());
    EXPECT_TRUE(qxGetAllowComplexResults());
    qxSetAllowComplexResults(false);
    EXPECT_FALSE(qxGetAllowComplexResults());
}

TEST_F(Settings, WithoutAContextTheMirrorKeepsBothComplexFlags)
{
    qxClearContext();
    // Without a context both flags can be on together.
    qxSetForceComplexResults();
    qxSetAllowComplexResults(true);
    EXPECT_TRUE(qxGetForceComplexResults());
    EXPECT_TRUE(qxGetAllowComplexResults());
    qxClearContext();
    EXPECT_FALSE(qxGetForceComplexResults()) << "clearing puts the mirror back";
}

TEST_F(Settings, SettingCallsNeverAttachAThread)
{
    // A thread that has never attached: reads give the defaults, setting the output base reaches
    // only the mirror, and afterwards the thread still has no current context, with handle 0 and
    // an empty name.
    RunOnNewThread([] {
        EXPECT_EQ(qxGetRadixMark(), 'P');
        EXPECT_FALSE(qxGetForceComplexResults());
        qxSetOutputBase('H');
        EXPECT_EQ(qxGetOutputBase(), 'H');
        EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
        EXPECT_STREQ(qxGetCurrentContextName(), "");
    });
}

}  // namespace
