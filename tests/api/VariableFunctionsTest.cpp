// The scalar variable functions by scope letter and name: the existence tests of
// creating and linking, reading through the scope rules, typed sets and reads, host
// memory read and written by expressions, strings cut at their length, long names,
// type letters and queries, deleting, and the attaching of a thread that has no
// context.

#include "ApiVariableFixture.h"

#include "QXErrorID.h"

#include <cstdio>
#include <string>

namespace {

using VariableFunctions = ApiVariableTest;

// Host storage that the four linking makers in kMakers point into; as a namespace-scope object it
// outlives every test, so a link made from it never points at freed memory. Each linking maker
// reuses the same field, so every test deletes a linked variable before the next maker runs.
SHostMemory g_host;

// One way of making a scalar variable; 'bGlobalSeesCosmic' when its existence test
// reads the cosmic table for 'G' too.
struct SMaker {
    const char* pszKind;
    // Returns true on success; the captureless lambdas in kMakers convert to this plain function
    // pointer, which is why they cannot capture anything and reach the host memory through g_host.
    bool (*pfnMake)(char cScope, const char* pszName);
    // Only the two string makers set this, so only they are refused a 'G' name the cosmic table
    // already holds.
    bool bGlobalSeesCosmic;
};

// Eight makers: four let the library own the storage, four link to g_host. Tests that loop over
// them check a rule for every scalar type and both kinds of storage at once.
const SMaker kMakers[] = {
    {"number", [](char c, const char* n) { return qxCreateNumVar(c, n, 1.0) != 0; }, false},
    {"complex", [](char c, const char* n) { return qxCreateComplexVar(c, n, 1.0, 2.0) != 0; }, false},
    {"boolean", [](char c, const char* n) { return qxCreateBoolVar(c, n, true) != 0; }, false},
    {"string", [](char c, const char* n) { return qxCreateStrVar(c, n, 8, "abc") != 0; }, true},
    {"linked number", [](char c, const char* n) { return qxLinkNumVar(c, n, &g_host.dNumber); }, false},
    {"linked complex", [](char c, const char* n) { return qxLinkComplexVar(c, n, g_host.adComplex); }, false},
    {"linked boolean", [](char c, const char* n) { return qxLinkBoolVar(c, n, &g_host.bBoolean); }, false},
    {"linked string",
     [](char c, const char* n) { return qxLinkStrVar(c, n, g_host.szText, sizeof g_host.szText); }, true},
};

TEST_F(VariableFunctions, CreatingAnExistingNameIsRefusedPerScopeLetter)
{
    for (const SMaker& m : kMakers) {
        SCOPED_TRACE(m.pszKind);
        for (char cScope : {'C', 'G', 'L', 'D'}) {
            SCOPED_TRACE(cScope);
            // The cosmic letter is given its own name, "cosmos", apart from the name the other
            // letters use.
            const char* pszName = cScope == 'C' ? "cosmos" : "x";
            ASSERT_TRUE(m.pfnMake(cScope, pszName));
            EXPECT_EQ(LastError(), 0);
            EXPECT_FALSE(m.pfnMake(cScope, pszName));
            EXPECT_EQ(LastError(), kErrorAlreadyExists);
            // The delete has to succeed, or the next maker's first create of the same name would
            // be refused and its ASSERT_TRUE would stop the test.
            EXPECT_EQ(qxDeleteVar(cScope, pszName), 0);
        }
    }
}

// A cosmic "shared" blocks both local letters for every maker; for 'G' the outcome depends on
// bGlobalSeesCosmic.
TEST_F(VariableFunctions, ACosmicNameCanBeHiddenByAGlobalButNotTakenLocally)
{
    ASSERT_NE(qxCreateNumVar('C', "shared", 1.0), 0u);
    for (const SMaker& m : kMakers) {
        SCOPED_TRACE(m.pszKind);
        EXPECT_FALSE(m.pfnMake('L', "shared"));
        EXPECT_EQ(LastError(), kErrorAlreadyExists);
        EXPECT_FALSE(m.pfnMake('D', "shared")) << "'D' is a local letter here";
        EXPECT_EQ(LastError(), kErrorAlreadyExists);
        // Traced: the number maker has false, so the create must succeed with error 0; the string
        // maker has true, so it must fail with kErrorAlreadyExists.
        EXPECT_EQ(m.pfnMake('G', "shared"), !m.bGlobalSeesCosmic);
        EXPECT_EQ(LastError(), m.bGlobalSeesCosmic ? kErrorAlreadyExists : 0);
        // The result is ignored because for the string makers no global was made and this delete
        // has nothing to remove.
        qxDeleteVar('G', "shared");
    }
    // No refused or deleted attempt touched the cosmic variable.
    EXPECT_EQ(qxGetNumVarValue('C', "shared"), 1.0);
}

TEST_F(VariableFunctions, LocalLettersReadTheContextThenTheCosmicTable)
{
    ASSERT_NE(qxCreateNumVar('C', "shared", 1.0), 0u);
    EXPECT_EQ(qxGetNumVarValue('L', "shared"), 1.0);
    EXPECT_EQ(qxGetNumVarValue('D', "shared"), 1.0);
    // 'G' reads only this context's global table, so the missing name gives the neutral 0.0 and
    // kErrorNotDefined instead of falling through.
    EXPECT_EQ(qxGetNumVarValue('G', "shared"), 0.0);
    EXPECT_EQ(LastError(), kErrorNotDefined);
    EXPECT_EQ(qxEvalExpStrToNum("shared + 1"), 2.0) << "expressions find it too";

    // From here the global is found first by 'L' and by expressions, while 'C' still reaches the
    // cosmic 1.0.
    ASSERT_NE(qxCreateNumVar('G', "shared", 2.0), 0u);
    EXPECT_EQ(qxGetNumVarValue('L', "shared"), 2.0) << "the global hides the cosmic one";
    EXPECT_EQ(qxGetNumVarValue('G', "shared"), 2.0);
    EXPECT_EQ(qxGetNumVarValue('C', "shared"), 1.0);
    EXPECT_EQ(qxEvalExpStrToNum("shared + 1"), 3.0);

    // Other contexts see the cosmic variable, and not this context's.
    RunOnNewThread([] {
        // The other thread's context has no global "shared", so 'L' falls through to the cosmic
        // 1.0.
        EXPECT_EQ(qxGetNumVarValue('L', "shared"), 1.0);
        EXPECT_FALSE(qxIsVar('G', "shared"));
    });
}

TEST_F(VariableFunctions, SetsAndReadsCheckTheTypeAndChangeNothingOnFailure)
{
    ASSERT_NE(qxCreateNumVar('G', "n", 1.5), 0u);
    ASSERT_NE(qxCreateComplexVar('G', "c", 1.0, 2.0), 0u);
    ASSERT_NE(qxCreateBoolVar('G', "b", false), 0u);
    ASSERT_NE(qxCreateStrVar('G', "s", 8, nullptr), 0u);
    // One dimension of three elements, used to show how scalar calls treat an array.
    ASSERT_NE(qxCreateNumArray('G', "a", 1, 3, 0, 0, 0, 0, 0), 0u);
    EXPECT_STREQ(qxGetStrVarValue('G', "s"), "") << "a null initial text";

    EXPECT_TRUE(qxSetNumVar('G', "n", 2.5));
    EXPECT_EQ(qxGetNumVarValue('G', "n"), 2.5);
    EXPECT_TRUE(qxSetRealVar('G', "c", 3.0));
    // 'L' reaches the global "c" here, as in the scope-reading test, so a local letter can also
    // write through.
    EXPECT_TRUE(qxSetImagVar('L', "c", 4.0));
    double dReal = 0.0;
    double dImag = 0.0;
    EXPECT_TRUE(qxGetComplexVarValue('G', "c", &dReal, &dImag));
    EXPECT_EQ(dReal, 3.0);
    EXPECT_EQ(dImag, 4.0);
    EXPECT_TRUE(qxSetComplexVar('G', "c", 5.0, 6.0));
    // A null real pointer is accepted and only the imaginary part is written.
    EXPECT_TRUE(qxGetComplexVarValue('G', "c", nullptr, &dImag));
    EXPECT_EQ(dImag, 6.0);
    EXPECT_TRUE(qxSetBoolVar('G', "b", true));
    EXPECT_TRUE(qxGetBoolVarValue('G', "b"));
    EXPECT_TRUE(qxSetStrVar('G', "s", "abc"));
    EXPECT_STREQ(qxGetStrVarValue('G', "s"), "abc");

    struct SFailure {
        const char* pszCall;
        bool (*pfnFails)();
        long lError;
    };
    // Each lambda returns true when its call reports failure through the neutral result, false,
    // 0.0 or nullptr, and lError is the error that call must leave.
    const SFailure kFailures[] = {
        {"number into complex", [] { return !qxSetNumVar('G', "c", 9.0); }, kErrorTypeMismatch},
        {"imaginary into number", [] { return !qxSetImagVar('G', "n", 9.0); }, kErrorTypeMismatch},
        {"complex into boolean", [] { return !qxSetComplexVar('G', "b", 9.0, 9.0); }, kErrorTypeMismatch},
        {"boolean into string", [] { return !qxSetBoolVar('G', "s", false); }, kErrorTypeMismatch},
        {"string into number", [] { return !qxSetStrVar('G', "n", "x"); }, kErrorTypeMismatch},
        {"scalar into an array", [] { return !qxSetNumVar('G', "a", 9.0); }, kErrorIndexOutOfBounds},
        {"absent", [] { return !qxSetNumVar('G', "none", 9.0); }, kErrorNotDefined},
        {"number of complex", [] { return qxGetNumVarValue('G', "c") == 0.0; }, kErrorTypeMismatch},
        {"boolean of number", [] { return !qxGetBoolVarValue('G', "n"); }, kErrorTypeMismatch},
        {"string of boolean", [] { return qxGetStrVarValue('G', "b") == nullptr; }, kErrorTypeMismatch},
        {"complex of number",
         [] {
             return IsNeutralComplexRead([](double* r, double* i) { return qxGetComplexVarValue('G', "n", r, i); });
         },
         kErrorTypeMismatch},
        {"number of an array", [] { return qxGetNumVarValue('G', "a") == 0.0; }, kErrorIndexOutOfBounds},
    };
    // Before each entry a successful set restores "n" and clears the error, so the error checked
    // after the call belongs to that entry alone.
    for (const SFailure& f : kFailures) {
        SCOPED_TRACE(f.pszCall);
        ASSERT_TRUE(qxSetNumVar('G', "n", 2.5)) << "a success clears the last error";
        EXPECT_EQ(LastError(), 0);
        EXPECT_TRUE(f.pfnFails());
        EXPECT_EQ(LastError(), f.lError);
    }
    // After every failure the values are still those of the last successful sets: 2.5, 5+6i, true
    // and "abc".
    EXPECT_EQ(qxGetNumVarValue('G', "n"), 2.5);
    EXPECT_TRUE(qxGetComplexVarValue('G', "c", &dReal, &dImag));
    EXPECT_EQ(dReal, 5.0);
    EXPECT_EQ(dImag, 6.0);
    EXPECT_TRUE(qxGetBoolVarValue('G', "b"));
    EXPECT_STREQ(qxGetStrVarValue('G', "s"), "abc");
    EXPECT_EQ(qxGetVarType('G', "c"), 'C') << "still complex";
}

// Links "x" to the host's number, "z" to its complex pair, "b" to its boolean and "s"
// to its text, in a context that allows complex results.
void LinkOneOfEach(SHostMemory& host)
{
    // Complex results are switched on so that the assignment test's (-1)^0.5 can yield the
    // imaginary unit stored in "z".
    qxSetAllowComplexResults(true);
    // An ASSERT here returns from this helper only; callers wrap it in ASSERT_NO_FATAL_FAILURE so
    // a failed link also stops the test.
    ASSERT_TRUE(qxLinkNumVar('G', "x", &host.dNumber));
    ASSERT_TRUE(qxLinkComplexVar('G', "z", host.adComplex));
    ASSERT_TRUE(qxLinkBoolVar('G', "b", &host.bBoolean));
    ASSERT_TRUE(qxLinkStrVar('G', "s", host.szText, sizeof host.szText));
}

TEST_F(VariableFunctions, LinkedVariablesAreTheHostsMemoryForExpressions)
{
    SHostMemory host;
    ASSERT_NO_FATAL_FAILURE(LinkOneOfEach(host));
    // Parsed once; each evaluation reads the linked memory again, so the loop below sees every
    // host change.
    QXHandle ullTwice = qxParseExp("x * 2");
    ASSERT_NE(ullTwice, 0u);

    // The host's changes, seen by text and by a parsed expression.
    for (double dValue : {1.5, -4.0, 1e300}) {
        SCOPED_TRACE(dValue);
        host.dNumber = dValue;
        // With 1e300 the sum rounds back to 1e300 in double, and the product 2e300 is still
        // finite, so both exact comparisons hold.
        EXPECT_EQ(qxEvalExpStrToNum("x + 1"), dValue + 1);
        EXPECT_EQ(qxEvalExpHndlToNum(ullTwice), dValue * 2);
        EXPECT_EQ(qxGetNumVarValue('G', "x"), dValue);
    }
    host.adComplex[0] = 3.0;
    host.adComplex[1] = -2.0;
    double dImag = 0.0;
    // The real part comes back as 3 + 1 = 4, and the imaginary -2 goes out through dImag.
    EXPECT_EQ(qxEvalExpStrToComp("z + 1", &dImag), 4.0);
    EXPECT_EQ(dImag, -2.0);
    host.bBoolean = true;
    EXPECT_TRUE(qxEvalExpStrToBool("b"));
    host.bBoolean = false;
    EXPECT_FALSE(qxEvalExpStrToBool("b"));
    std::snprintf(host.szText, sizeof host.szText, "host");
    EXPECT_STREQ(qxEvalExpStrToStr("s"), "host");
    // A pointer comparison: the read returns the host's buffer itself, not a copy.
    EXPECT_EQ(qxGetStrVarValue('G', "s"), host.szText) << "the host's own buffer";

    // The library's writes land in the host's memory.
    EXPECT_TRUE(qxSetNumVar('G', "x", 7.25));
    EXPECT_EQ(host.dNumber, 7.25);
    EXPECT_EQ(qxEvalExpHndlToNum(ullTwice), 14.5);
    EXPECT_TRUE(qxSetComplexVar('G', "z", 5.0, 6.0));
    EXPECT_EQ(host.adComplex[0], 5.0);
    EXPECT_EQ(host.adComplex[1], 6.0);
    EXPECT_TRUE(qxSetImagVar('G', "z", -1.0));
    // Setting only the imaginary part leaves the real 5.0 in place.
    EXPECT_EQ(host.adComplex[0], 5.0);
    EXPECT_EQ(host.adComplex[1], -1.0);
    EXPECT_TRUE(qxSetBoolVar('G', "b", true));
    EXPECT_TRUE(host.bBoolean);
    EXPECT_TRUE(qxSetStrVar('G', "s", "a longer text"));
    EXPECT_STREQ(host.szText, "a longe") << "cut at the length - 1";
    EXPECT_TRUE(qxSetStrVar('G', "s", "ab"));
    // Bytes two to seven are all zero, so the whole buffer is cleared before the copy and no tail
    // of "a longe" remains.
    EXPECT_EQ(std::string(host.szText, sizeof host.szText), std::string("ab\0\0\0\0\0\0", 8)) << "cleared first";
    qxDeleteExp(ullTwice);
}

TEST_F(VariableFunctions, AssignmentsInExpressionsWriteIntoTheHostsMemory)
{
    SHostMemory host;
    ASSERT_NO_FATAL_FAILURE(LinkOneOfEach(host));
    QXHandle ullIncrement = qxParseExp("x = x + 1");
    ASSERT_NE(ullIncrement, 0u);

    EXPECT_EQ(qxEvalExpStrToNum("x = 5"), 5.0);
    EXPECT_EQ(host.dNumber, 5.0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullIncrement), 6.0);
    EXPECT_EQ(host.dNumber, 6.0);
    host.dNumber = -1.0;
    // The parsed increment reads the host's -1.0, giving 0.0, and writes it back.
    EXPECT_EQ(qxEvalExpHndlToNum(ullIncrement), 0.0) << "from the host's value";
    EXPECT_EQ(host.dNumber, 0.0);
    // 2 + (-1)^0.5 is 2 + i, so the host pair becomes 2.0 and 1.0.
    qxEvalExpStr("z = 2 + (-1)^0.5");
    EXPECT_EQ(host.adComplex[0], 2.0);
    EXPECT_EQ(host.adComplex[1], 1.0);
    EXPECT_TRUE(qxEvalExpStrToBool("b = true"));
    EXPECT_TRUE(host.bBoolean);
    qxEvalExpStr("s = \"a longer text\"");
    EXPECT_STREQ(host.szText, "a longe") << "cut at the length - 1";
    // Cutting the text to fit is not recorded as an error.
    EXPECT_EQ(CurrentContext()->GetLastErrorID(), 0);
    qxDeleteExp(ullIncrement);
}

TEST_F(VariableFunctions, StringsKeepAtMostTheirLengthLessOne)
{
    // Length 8 keeps seven characters, "a text ", and the terminator.
    ASSERT_NE(qxCreateStrVar('G', "s", 8, "a text longer than eight"), 0u);
    EXPECT_STREQ(qxGetStrVarValue('G', "s"), "a text ");
    EXPECT_TRUE(qxSetStrVar('G', "s", "12345678"));
    EXPECT_STREQ(qxGetStrVarValue('G', "s"), "1234567");

    const std::string strLong(300, 'x');
    // The 300-character text is kept to its first 255 characters.
    ASSERT_NE(qxCreateStrVar('G', "d", 0, strLong.c_str()), 0u) << "a length below 1 gives 256";
    EXPECT_EQ(std::string(qxGetStrVarValue('G', "d")), strLong.substr(0, 255));

    char szBuffer[4] = "abc";
    // Lengths 0 and -1 are refused before anything is made: no variable appears and the buffer
    // keeps "abc".
    EXPECT_FALSE(qxLinkStrVar('G', "linked", szBuffer, 0)) << "the library cannot know the buffer's size";
    EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
    EXPECT_FALSE(qxLinkStrVar('G', "linked", szBuffer, -1));
    EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
    EXPECT_FALSE(qxIsVar('G', "linked"));
    EXPECT_STREQ(szBuffer, "abc");
    // Length 1 is accepted, but any text set then leaves only the terminator.
    EXPECT_TRUE(qxLinkStrVar('G', "linked", szBuffer, 1));
    EXPECT_TRUE(qxSetStrVar('G', "linked", "text"));
    EXPECT_STREQ(szBuffer, "") << "room for the terminator only";
}

TEST_F(VariableFunctions, NamesLongerThan128CharactersAreRefused)
{
    // 128 characters is the longest name accepted; one more is refused with kErrorOverflow.
    const std::string strLongest(128, 'n');
    const std::string strTooLong(129, 'm');
    for (const SMaker& m : kMakers) {
        SCOPED_TRACE(m.pszKind);
        EXPECT_FALSE(m.pfnMake('G', strTooLong.c_str()));
        EXPECT_EQ(LastError(), kErrorOverflow);
        EXPECT_FALSE(qxIsVar('G', strTooLong.c_str()));
        EXPECT_TRUE(m.pfnMake('G', strLongest.c_str()));
        EXPECT_TRUE(qxIsVar('G', strLongest.c_str()));
        EXPECT_EQ(qxDeleteVar('G', strLongest.c_str()), 0);
    }
    // The array create and link calls are held to the same limit as the scalar makers.
    EXPECT_EQ(qxCreateNumArray('G', strTooLong.c_str(), 1, 2, 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(LastError(), kErrorOverflow);
    // g_host.adComplex serves as two doubles for a one-dimensional array of two.
    EXPECT_FALSE(qxLinkNumArray('G', strTooLong.c_str(), g_host.adComplex, 1, 2, 0, 0, 0, 0, 0));
    EXPECT_EQ(LastError(), kErrorOverflow);
}

TEST_F(VariableFunctions, TypeLettersAndQueries)
{
    QXHandle ullNumber = qxCreateNumVar('G', "n", 1.0);
    ASSERT_NE(qxCreateComplexVar('G', "c", 1.0, 2.0), 0u);
    ASSERT_NE(qxCreateBoolVar('G', "b", true), 0u);
    ASSERT_NE(qxCreateStrVar('G', "s", 8, "abc"), 0u);
    // A string array reports type 'S' like a scalar string; only qxIsArray tells them apart.
    ASSERT_NE(qxCreateStrArray('G', "sa", 8, 1, 2, 0, 0, 0, 0, 0), 0u);
    ASSERT_NE(qxCreateNumVar('C', "cosmos", 1.0), 0u);

    struct SQuery {
        char cScope;
        const char* pszName;
        char cType;
        bool bVariable;
        bool bArray;
    };
    // Rows with 'G' "cosmos" and 'C' "n" show that neither letter falls through to the other's
    // table, while 'L' finds the cosmic one.
    const SQuery kQueries[] = {
        {'G', "n", 'N', true, false},
        {'G', "c", 'C', true, false},
        {'G', "b", 'B', true, false},
        {'G', "s", 'S', true, false},
        {'G', "sa", 'S', true, true},
        {'G', "none", 'X', false, false},
        {'L', "cosmos", 'N', true, false},
        {'G', "cosmos", 'X', false, false},
        {'C', "n", 'X', false, false},
    };
    for (const SQuery& q : kQueries) {
        SCOPED_TRACE(q.pszName);
        SCOPED_TRACE(q.cScope);
        EXPECT_EQ(qxGetVarType(q.cScope, q.pszName), q.cType);
        EXPECT_EQ(qxIsVar(q.cScope, q.pszName), q.bVariable);
        EXPECT_EQ(qxIsArray(q.cScope, q.pszName), q.bArray);
        // Every variable is also a symbol, and a handle is nonzero exactly for the names that are
        // variables.
        EXPECT_EQ(qxIsSymbol(q.cScope, q.pszName), q.bVariable);
        EXPECT_FALSE(qxIsOp(q.cScope, q.pszName));
        EXPECT_EQ(qxGetVarHandle(q.cScope, q.pszName) != 0, q.bVariable);
    }
    EXPECT_EQ(qxGetVarHandle('G', "n"), ullNumber);
    // An operator, a function, a constant and a keyword are all symbols and operators but never
    // variables, so their type is 'X'.
    for (const char* pszToken : {"+", "sin", "pi", "if"}) {
        SCOPED_TRACE(pszToken);
        EXPECT_TRUE(qxIsOp('L', pszToken));
        EXPECT_TRUE(qxIsSymbol('L', pszToken));
        EXPECT_FALSE(qxIsVar('L', pszToken));
        EXPECT_EQ(qxGetVarType('L', pszToken), 'X');
    }
    // "pi" is in the context's own operator list, "+" in the cosmic one.
    EXPECT_TRUE(qxIsOp('G', "pi"));
    // "pi" is missing from the cosmic operator list and "+" from the context's own.
    EXPECT_FALSE(qxIsOp('C', "pi"));
    EXPECT_FALSE(qxIsOp('G', "+"));
    EXPECT_TRUE(qxIsOp('C', "+"));
}

TEST_F(VariableFunctions, AVariableIsDeletedUnlessAKeptExpressionUsesIt)
{
    QXHandle ullHandle = qxCreateNumVar('G', "x", 1.0);
    ASSERT_NE(ullHandle, 0u);
    EXPECT_EQ(qxDeleteVar('G', "x"), 0) << "a created variable, its handle taken";
    EXPECT_EQ(LastError(), 0);
    EXPECT_FALSE(qxIsVar('G', "x"));
    EXPECT_FALSE(qxIsVarHandle(ullHandle)) << "its handle names nothing";
    // A second delete returns kErrorObjectNotFound and also records it as the last error.
    EXPECT_EQ(qxDeleteVar('G', "x"), kErrorObjectNotFound);
    EXPECT_EQ(LastError(), kErrorObjectNotFound);

    ASSERT_NE(qxCreateNumVar('G', "used", 2.0), 0u);
    // Evaluating text keeps nothing, so this does not hold the variable.
    EXPECT_EQ(qxEvalExpStrToNum("used + 1"), 3.0) << "text keeps no expression";
    QXHandle ullExpression = qxParseExp("used + 1");
    ASSERT_NE(ullExpression, 0u);
    // The kept expression holds "used", so the delete is refused and the expression still
    // evaluates to 3.
    EXPECT_EQ(qxDeleteVar('G', "used"), kErrorVariableInUse);
    EXPECT_EQ(LastError(), kErrorVariableInUse);
    EXPECT_EQ(qxEvalExpHndlToNum(ullExpression), 3.0) << "the expression still reads it";
    qxDeleteExp(ullExpression);
    // Once the expression is deleted, nothing holds the variable and the delete succeeds.
    EXPECT_EQ(qxDeleteVar('G', "used"), 0);
    EXPECT_FALSE(qxIsVar('G', "used"));

    double dHost = 4.0;
    ASSERT_TRUE(qxLinkNumVar('G', "linked", &dHost));
    EXPECT_EQ(qxDeleteVar('G', "linked"), 0);
    // Deleting a linked variable only unlinks it: the host's double keeps its value.
    EXPECT_EQ(dHost, 4.0) << "the host's memory stays";
}

// Each use of a name in a text holds the variable, however often the name comes, and
// a name that begins like another is a variable of its own.
TEST_F(VariableFunctions, EachUseOfANameHoldsItsVariable)
{
    ASSERT_NE(qxCreateNumVar('G', "u", 2.0), 0u);
    ASSERT_NE(qxCreateNumVar('G', "uv", 3.0), 0u);
    // 2 + 3 + 2*3 + 3 = 14; "u" is not read as the start of "uv".
    EXPECT_EQ(qxEvalExpStrToNum("u + uv + u * uv + uv"), 14.0);
    QXHandle ullTwice = qxParseExp("u * u + uv");
    QXHandle ullOnce = qxParseExp("u + 1");
    ASSERT_NE(ullTwice, 0u);
    ASSERT_NE(ullOnce, 0u);
    qxDeleteExp(ullTwice);
    // Deleting ullTwice drops all of its uses, but ullOnce still holds "u".
    EXPECT_EQ(qxDeleteVar('G', "u"), kErrorVariableInUse) << "the other expression still holds it";
    // 2 + 1 from the still-held "u".
    EXPECT_EQ(qxEvalExpHndlToNum(ullOnce), 3.0);
    qxDeleteExp(ullOnce);
    EXPECT_EQ(qxDeleteVar('G', "u"), 0);
    // With ullTwice gone, nothing holds "uv" either.
    EXPECT_EQ(qxDeleteVar('G', "uv"), 0);
}

TEST_F(VariableFunctions, DeletingReadsOnlyTheTableTheScopeStoresIn)
{
    ASSERT_NE(qxCreateNumVar('C', "shared", 1.0), 0u);
    ASSERT_NE(qxCreateNumVar('G', "shared", 2.0), 0u);
    ASSERT_NE(qxCreateNumVar('C', "cosmos", 3.0), 0u);
    // A delete looks only in the table the letter stores in, so the cosmic "cosmos" is not found
    // through 'L' or 'G'.
    EXPECT_EQ(qxDeleteVar('L', "cosmos"), kErrorObjectNotFound) << "no fall-through";
    EXPECT_EQ(qxDeleteVar('G', "cosmos"), kErrorObjectNotFound);
    // Deleting the cosmic "shared" leaves the global one of the same name.
    EXPECT_EQ(qxDeleteVar('C', "shared"), 0);
    EXPECT_EQ(qxGetNumVarValue('G', "shared"), 2.0);
    // 'L' deletes from the global table; with the cosmic one already gone, no "shared" is left.
    EXPECT_EQ(qxDeleteVar('L', "shared"), 0);
    EXPECT_FALSE(qxIsVar('L', "shared"));
    EXPECT_EQ(qxGetNumVarValue('C', "cosmos"), 3.0);
}

TEST_F(VariableFunctions, AThreadWithoutAContextIsAttachedByAVariableCall)
{
    RunOnNewThread([] {
        // A fresh thread starts with no context; the variable query that follows attaches it to
        // the primary context.
        EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
        EXPECT_FALSE(qxIsVar('G', "x"));
        EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    });
    // After clearing, the next variable call attaches this thread to the primary context again.
    ASSERT_TRUE(qxClearContext());
    EXPECT_NE(qxCreateNumVar('G', "x", 1.0), 0u);
    EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    EXPECT_EQ(qxDeleteVar('G', "x"), 0) << "the primary context outlives the reset";
}

}  // namespace
