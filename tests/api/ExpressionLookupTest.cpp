// Calls by handle find their parsed expression through the lookups the thread kept:
// a kept lookup never outlives its expression or its handle list, and expressions
// evaluated in turn, more of them than the thread keeps, each give their own.

#include "ApiHarness.h"

#include "QXExpression.h"

#include <memory>

namespace {

// The primary context outlives the reset between tests, so the host variable x is
// unlinked before its storage goes.
class ExpressionLookup : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        ASSERT_TRUE(qxLinkNumVar('G', "x", &x));
    }
    void TearDown() override
    {
        qxDeleteVar('G', "x");
        ApiTest::TearDown();
    }

    double x = 0.0;
};

TEST_F(ExpressionLookup, AHandleEvaluatedBeforeItsExpressionWentNamesNothing)
{
    x = 2.0;
    QXHandle ullGone = qxParseExp("x + 1");
    ASSERT_EQ(qxEvalExpHndlToNum(ullGone), 3.0);
    qxDeleteExp(ullGone);
    EXPECT_EQ(qxEvalExpHndlToNum(ullGone), 0.0);
    EXPECT_EQ(qxEvalExpHndl(ullGone), 'X');
    // A new expression may live where the old one did; the old handle still names
    // nothing, and the new one names it.
    QXHandle ullNew = qxParseExp("x * 10");
    EXPECT_EQ(qxEvalExpHndlToNum(ullGone), 0.0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullNew), 20.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);
    qxDeleteExp(ullNew);
}

TEST_F(ExpressionLookup, ExpressionsEvaluatedInTurnEachGiveTheirOwn)
{
    const char* kTexts[] = {"x + 1", "x * 2", "x - 3", "x / 4", "-x", "x * x"};
    QXHandle aullParsed[std::size(kTexts)];
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        aullParsed[i] = qxParseExp(kTexts[i]);
    for (int nRound = 0; nRound < 3; ++nRound) {
        x = 8.0 + nRound;
        const double kExpected[] = {x + 1, x * 2, x - 3, x / 4, -x, x * x};
        for (std::size_t i = 0; i < std::size(kTexts); ++i) {
            SCOPED_TRACE(kTexts[i]);
            EXPECT_EQ(qxEvalExpHndlToNum(aullParsed[i]), kExpected[i]);
        }
    }
    for (QXHandle ullParsed : aullParsed)
        qxDeleteExp(ullParsed);
}

// Handles that name no parsed expression, made in a fixture's thread: every call by
// handle gives its neutral value for them, whatever lookups the thread kept.
struct SForeignHandle {
    const char* pszKind;
    QXHandle (*pfnMake)();
};

QXHandle DeletedExpression()
{
    QXHandle ullParsed = qxParseExp("1 + 2");
    qxEvalExpHndlToNum(ullParsed);
    qxDeleteExp(ullParsed);
    return ullParsed;
}

QXHandle ExpressionOfADestroyedContext()
{
    qxCreatePublicContext("Gone");
    qxSetContext("Gone", false);
    QXHandle ullParsed = qxParseExp("3 * 4");
    qxEvalExpHndlToNum(ullParsed);
    qxSetContext("Kovra", false);
    qxDestroyPublicContext("Gone");
    return ullParsed;
}

const SForeignHandle kForeignHandles[] = {
    {"0, what a failed parse returns", [] { return qxParseExp("(1 +"); }},
    {"a deleted expression", DeletedExpression},
    {"an expression of a destroyed context", ExpressionOfADestroyedContext},
    {"a variable", [] { return qxCreateNumVar('G', "v", 1.5); }},
    {"a context", [] { return qxCreatePublicContext("Other"); }},
    {"the current context", [] { return qxGetCurrentContextHandle(); }},
    {"a slot of block 0", [] { return 5ULL << 32; }},
    {"a slot past the end of a block", [] { return (5000ULL << 32) | 1; }},
    {"a block never handed out", [] { return 0xFFFFFFF0ULL; }},
    {"every bit set", [] { return ~0ULL; }},
};

// Evaluates 'ullKept' by handle, so that the thread keeps its lookup, then every
// foreign handle on every call by handle; the kept one still works afterwards.
void ExpectForeignHandlesNeutralAfterKeeping(QXHandle ullKept, double dKept)
{
    ASSERT_EQ(qxEvalExpHndlToNum(ullKept), dKept);
    for (const SForeignHandle& c : kForeignHandles) {
        SCOPED_TRACE(c.pszKind);
        QXHandle ullForeign = c.pfnMake();
        ASSERT_EQ(qxEvalExpHndlToNum(ullKept), dKept);
        ExpectNoParsedExpression(ullForeign);
    }
    EXPECT_EQ(qxEvalExpHndlToNum(ullKept), dKept);
    EXPECT_EQ(qxGetLastErrorID(), 0);
}

TEST_F(ExpressionLookup, HandlesThatNameNoParsedExpressionGiveNeutralResultsAfterAKeptLookup)
{
    QXHandle ullFirst = qxParseExp("2 * 5");
    QXHandle ullSecond = qxParseExp("2 * 6");
    ExpectForeignHandlesNeutralAfterKeeping(ullFirst, 10.0);
    // A fresh thread keeps one lookup at a time, so that the other place stays
    // empty, whichever place each handle takes.
    for (QXHandle ullKept : {ullFirst, ullSecond})
        RunOnNewThread([&] { ExpectForeignHandlesNeutralAfterKeeping(ullKept, ullKept == ullFirst ? 10.0 : 12.0); });
    qxDeleteExp(ullFirst);
    qxDeleteExp(ullSecond);
}

// When the last object goes the handle list goes with it, and a new list hands out
// the same handles again: a lookup kept from the old list must not stand for them.
TEST(ExpressionLookupLists, AHandleOfANewHandleListIsNotTakenForTheOldOne)
{
    auto pOld = std::make_unique<CQXExecutor>();
    ASSERT_TRUE(pOld->Initialize());
    QXHandle ullOld = pOld->ParseExpression("1 + 1");
    ASSERT_EQ(qxEvalExpHndlToNum(ullOld), 2.0);
    pOld.reset();
    if (CQXLinkedObject::GetHandleList())
        GTEST_SKIP() << "other objects keep the handle list of this process";

    auto pNew = std::make_unique<CQXExecutor>();
    ASSERT_TRUE(pNew->Initialize());
    QXHandle ullNew = pNew->ParseExpression("2 + 3");
    if (ullNew != ullOld)
        GTEST_SKIP() << "the new list handed out another handle";
    EXPECT_EQ(qxEvalExpHndlToNum(ullNew), 5.0);
    EXPECT_EQ(pNew->GetLastErrorID(), 0);
}

}  // namespace
