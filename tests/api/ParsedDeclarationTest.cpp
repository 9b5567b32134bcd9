// Parsed scripts that declare their variables: every later run of the expression
// gives what its first run gave, the declaration taking the variable the first run
// made as it is; text evaluation declares afresh each time.

#include "ApiVariableFixture.h"

#include "QXErrorID.h"

#include <string>

namespace {

using ParsedDeclarationTest = ApiVariableTest;

constexpr int kRuns = 3;

TEST_F(ParsedDeclarationTest, EveryRunOfADeclaringScriptGivesTheFirstRunsResult)
{
    struct Case { const char* pszText; char cType; const char* pszExpected; };
    const Case kCases[] = {
        {"number x; x = 4; x * 2", 'N', "8"},
        {"number q[10]; q[2] = 7; q[2]", 'N', "7"},
        {"number m[2, 3]; m[1, 2] = 5; m[1, 2] + m[0, 0]", 'N', "5"},
        {"global number g[4]; g[3] = 9; g[3]", 'N', "9"},
        {"boolean b[2]; b[1] = true; b[1]", 'B', "1"},
        {"string s[40]; s = \"xy\"; s", 'S', "xy"},
        {"string t[3, 8]; t[1] = \"abc\"; t[1]", 'S', "abc"},
        {"string u[2, 8]; u[0] = \"a\"; u[1] = u[0]; u[1]", 'S', "a"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        QXHandle ullExpression = qxParseExp(c.pszText);
        ASSERT_NE(ullExpression, 0u);
        for (int nRun = 1; nRun <= kRuns; ++nRun) {
            SCOPED_TRACE(nRun);
            std::string strResult;
            if (c.cType == 'S') {
                const char* pszResult = qxEvalExpHndlToStr(ullExpression);
                strResult = pszResult ? pszResult : "<null>";
            } else if (c.cType == 'B') {
                strResult = qxEvalExpHndlToBool(ullExpression) ? "1" : "0";
            } else {
                strResult = std::to_string(static_cast<long>(qxEvalExpHndlToNum(ullExpression)));
            }
            ASSERT_EQ(qxGetLastErrorID(), 0);
            EXPECT_EQ(strResult, c.pszExpected);
        }
        qxDeleteExp(ullExpression);
        qxDeleteVar('G', "g");
    }
}

// Taken as it is: the values the earlier run left stay, as a declared scalar's do.
TEST_F(ParsedDeclarationTest, ADeclarationRunAgainKeepsWhatItsVariableHolds)
{
    for (const char* pszText : {"number c[1]; c[0] = c[0] + 1; c[0]", "number d; d = d + 1; d"}) {
        SCOPED_TRACE(pszText);
        QXHandle ullExpression = qxParseExp(pszText);
        for (int nRun = 1; nRun <= kRuns; ++nRun) {
            EXPECT_EQ(qxEvalExpHndlToNum(ullExpression), nRun);
            EXPECT_EQ(qxGetLastErrorID(), 0);
        }
        qxDeleteExp(ullExpression);
    }
}

// The same text evaluated again finds the global the first evaluation made and
// indexes it; a parsed declaration whose sizes no longer fit its array does so too.
TEST_F(ParsedDeclarationTest, AnArrayOfAnotherShapeIsIndexed)
{
    qxEvalExpStrToNum("global number g[10]; g[2] = 7; g[2]");
    ASSERT_EQ(qxGetLastErrorID(), 0);
    qxEvalExpStrToNum("global number g[10]; g[2] = 7; g[2]");
    EXPECT_EQ(qxGetLastErrorID(), kErrorIndexOutOfBounds);
    EXPECT_EQ(qxEvalExpStrToNum("global number g[5]; g[2]"), 7.0);

    ASSERT_TRUE(qxCreateNumVar('G', "n", 4.0));
    QXHandle ullExpression = qxParseExp("number a[n]; a[n - 1] = 3; a[n - 1]");
    EXPECT_EQ(qxEvalExpHndlToNum(ullExpression), 3.0);
    ASSERT_TRUE(qxSetNumVar('G', "n", 9.0));
    qxEvalExpHndlToNum(ullExpression);  // a[9] of the four elements
    EXPECT_EQ(qxGetLastErrorID(), kErrorIndexOutOfBounds);
    ASSERT_TRUE(qxSetNumVar('G', "n", 4.0));
    EXPECT_EQ(qxEvalExpHndlToNum(ullExpression), 3.0);
    qxDeleteExp(ullExpression);
}

}  // namespace
