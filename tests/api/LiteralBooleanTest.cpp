// The literals true and false stand wherever a number literal stands: after an
// opening parenthesis, a comma, an operator or a keyword, and before a closing
// parenthesis, a comma or an operator; in conditions, in calls of the host's own
// operators and of operators written in the language. Each text runs as text and as
// a parsed expression run twice.

#include "ApiHarness.h"

#include <cstdio>
#include <string>

namespace {

// choose(which, a, name, b): 'a' when 'which' is true, else 'b'; 'name' only has to
// arrive as a string.
long Choose(QXHandle ullOperator)
{
    if (qxGetParmType(ullOperator, 2) != 'S')
        return 3090;
    const bool bWhich = qxGetBoolParm(ullOperator, 0);
    return qxSetNumResult(ullOperator, qxGetNumParm(ullOperator, bWhich ? 1 : 3));
}

// The type and value of the last result, as a table row writes them.
std::string LastResult(char cType)
{
    if (cType == 'B')
        return qxGetLastBoolResult() ? "true" : "false";
    if (cType != 'N')
        return std::string("type ") + cType;
    char szNumber[32];
    std::snprintf(szNumber, sizeof szNumber, "%g", qxGetLastNumResult());
    return szNumber;
}

// A host operator and two operators written in the language, deleted again so that
// the primary context is left as it was found.
class LiteralBoolean : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        ASSERT_EQ(qxLinkCallbackOp('G', "choose", "prefix", "number", "boolean which, number a, string name, number b",
                                   nullptr, Choose),
                  0);
        ASSERT_EQ(qxDefineExpOp('G', "negate", "prefix", "boolean", "boolean b", nullptr, "not b"), 0);
        ASSERT_EQ(qxDefineExpOp('G', "both", "prefix", "boolean", "boolean a, boolean b", nullptr, "a && b"), 0);
    }
    void TearDown() override
    {
        for (const char* pszName : {"choose", "negate", "both"})
            qxDeleteOp('G', pszName);
        ApiTest::TearDown();
    }
};

TEST_F(LiteralBoolean, StandsWhereverANumberLiteralStands)
{
    struct SCase {
        const char* pszText;
        const char* pszResult;
    };
    const SCase kCases[] = {
        // After "(" and before ")".
        {"(true)", "true"},
        {"((false))", "false"},
        {"(true && false)", "false"},
        {"[true]", "true"},
        {"not (false && false)", "true"},
        {"(true) && (false)", "false"},
        {"b = (true); return b", "true"},
        // After "," and before ",".
        {"both(true, false)", "false"},
        {"both(true, true)", "true"},
        {"both(1 < 2, true)", "true"},
        // After an operator and before one.
        {"false || true", "true"},
        {"true && not false", "true"},
        {"true == (1 < 2)", "true"},
        {"true != false", "true"},
        {"b = true; return b", "true"},
        // After a keyword.
        {"return true", "true"},
        {"return (false)", "false"},
        {"if true then a = 1; else a = 2; end; return a", "1"},
        {"if (true) then a = 1; else a = 2; end; return a", "1"},
        {"if (false) then a = 1; else a = 2; end; return a", "2"},
        {"a = 0; unless (true) then a = 1; end; return a", "0"},
        {"n = 0; while (true) do n++; if (n == 3) then break; end; next; return n", "3"},
        {"n = 0; while (false) do n++; next; return n", "0"},
        {"n = 0; until (n == 4 || false) do n++; next; return n", "4"},
        {"n = 0; while (choose(true, 1, \"x\", 0) > n) do n++; next; return n", "1"},
        {"select (true); case (true); a = 1; break; default; a = 2; end; return a", "1"},
        // Calls of operators written in the language and of the host's.
        {"negate(true)", "false"},
        {"negate(false)", "true"},
        {"negate true", "false"},
        {"choose(true, 2, \"x\", 4)", "2"},
        {"choose(false, 2, \"x\", 4)", "4"},
        {"choose((1 < 2) && true, 2, \"x\", 4)", "2"},
        {"choose(negate(true), 2, \"x\", 4)", "4"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        const char cType = qxEvalExpStr(c.pszText);
        EXPECT_EQ(qxGetLastErrorID(), 0) << "as text";
        EXPECT_EQ(LastResult(cType), c.pszResult) << "as text";
        const QXHandle ullParsed = qxParseExp(c.pszText);
        EXPECT_NE(ullParsed, 0u) << "parse: " << qxGetLastErrorID();
        if (ullParsed == 0)
            continue;
        for (int nRun = 1; nRun <= 2; ++nRun) {
            const char cParsedType = qxEvalExpHndl(ullParsed);
            EXPECT_EQ(qxGetLastErrorID(), 0) << "parsed, run " << nRun;
            EXPECT_EQ(LastResult(cParsedType), c.pszResult) << "parsed, run " << nRun;
        }
        qxDeleteExp(ullParsed);
    }
}

}  // namespace
