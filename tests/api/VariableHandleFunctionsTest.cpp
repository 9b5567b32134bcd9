// The variable functions by handle: the variable of any context reached from any
// thread through the primary context, which records the failures; handles that name
// no variable refused with their neutral values.

#include "ApiVariableFixture.h"

#include "QXErrorID.h"

namespace {

using VariableHandles = ApiVariableTest;

TEST_F(VariableHandles, AHandleReachesTheVariableAsItsNameDoes)
{
    QXHandle ullNumber = qxCreateNumVar('G', "n", 1.0);
    QXHandle ullComplex = qxCreateComplexVar('G', "c", 1.0, 2.0);
    QXHandle ullBoolean = qxCreateBoolVar('G', "b", false);
    QXHandle ullString = qxCreateStrVar('G', "s", 4, "abc");
    double dHost = 0.0;
    ASSERT_TRUE(qxLinkNumVar('G', "linked", &dHost));
    // qxLinkNumVar returns only a bool, so the linked variable's handle is fetched by name.
    QXHandle ullLinked = qxGetVarHandle('G', "linked");

    EXPECT_TRUE(qxSetNumVarByHandle(ullNumber, 2.5));
    EXPECT_EQ(qxGetNumVarValue('G', "n"), 2.5);
    EXPECT_EQ(qxGetNumVarValueByHandle(ullNumber), 2.5);
    EXPECT_TRUE(qxSetRealVarByHandle(ullComplex, 3.0));
    EXPECT_TRUE(qxSetImagVarByHandle(ullComplex, 4.0));
    double dReal = 0.0;
    double dImag = 0.0;
    EXPECT_TRUE(qxGetComplexVarValueByHandle(ullComplex, &dReal, &dImag));
    EXPECT_EQ(dReal, 3.0);
    EXPECT_EQ(dImag, 4.0);
    EXPECT_TRUE(qxSetComplexVarByHandle(ullComplex, 5.0, 6.0));
    EXPECT_TRUE(qxGetComplexVarValue('G', "c", &dReal, &dImag));
    EXPECT_EQ(dReal, 5.0);
    EXPECT_EQ(dImag, 6.0);
    EXPECT_TRUE(qxSetBoolVarByHandle(ullBoolean, true));
    EXPECT_TRUE(qxGetBoolVarValueByHandle(ullBoolean));
    EXPECT_TRUE(qxSetStrVarByHandle(ullString, "wxyz"));
    // Length 4 keeps three characters of "wxyz".
    EXPECT_STREQ(qxGetStrVarValueByHandle(ullString), "wxy");
    EXPECT_EQ(qxGetStrVarValueByHandle(ullString), qxGetStrVarValue('G', "s")) << "the variable's own storage";
    EXPECT_TRUE(qxSetNumVarByHandle(ullLinked, 7.0));
    EXPECT_EQ(dHost, 7.0);
    dHost = 8.0;
    // A host write is seen by the next read through the handle.
    EXPECT_EQ(qxGetNumVarValueByHandle(ullLinked), 8.0);

    const struct {
        QXHandle ullHandle;
        char cType;
    } kTypes[] = {{ullNumber, 'N'}, {ullComplex, 'C'}, {ullBoolean, 'B'}, {ullString, 'S'}, {ullLinked, 'N'}};
    for (const auto& t : kTypes) {
        SCOPED_TRACE(t.cType);
        EXPECT_EQ(qxGetVarTypeByHandle(t.ullHandle), t.cType);
        EXPECT_TRUE(qxIsVarHandle(t.ullHandle));
        EXPECT_FALSE(qxIsArrayHandle(t.ullHandle));
    }
}

TEST_F(VariableHandles, AnArrayHandleReachesItsElements)
{
    // Two dimensions of 2 by 3; the first count is the number of dimensions, then each dimension's
    // size.
    QXHandle ullNumbers = qxCreateNumArray('G', "na", 2, 2, 3, 0, 0, 0, 0);
    QXHandle ullComplex = qxCreateComplexArray('G', "ca", 1, 2, 0, 0, 0, 0, 0);
    QXHandle ullBooleans = qxCreateBoolArray('G', "ba", 2, 2, 2, 0, 0, 0, 0);
    // Each element holds at most four characters with the terminator, in one dimension of three
    // elements.
    QXHandle ullTexts = qxCreateStrArray('G', "sa", 4, 1, 3, 0, 0, 0, 0, 0);
    for (QXHandle ullHandle : {ullNumbers, ullComplex, ullBooleans, ullTexts}) {
        EXPECT_TRUE(qxIsArrayHandle(ullHandle));
        EXPECT_TRUE(qxIsVarHandle(ullHandle));
    }
    EXPECT_EQ(qxGetVarTypeByHandle(ullTexts), 'S');

    // With two dimensions only the first two indices count; the trailing 99s are ignored.
    EXPECT_TRUE(qxSetNumArrayElementByHandle(ullNumbers, 4.5, 2, 1, 2, 99, 99, 99, 99));
    EXPECT_EQ(qxGetNumArrayElement('G', "na", 2, 1, 2, 0, 0, 0, 0), 4.5);
    EXPECT_EQ(qxGetNumArrayElementByHandle(ullNumbers, 2, 1, 2, 0, 0, 0, 0), 4.5);
    EXPECT_TRUE(qxSetComplexArrayElementByHandle(ullComplex, 1.0, 2.0, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(qxSetRealArrayElementByHandle(ullComplex, 3.0, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(qxSetImagArrayElementByHandle(ullComplex, 4.0, 1, 0, 0, 0, 0, 0, 0));
    double dReal = 0.0;
    double dImag = 0.0;
    EXPECT_TRUE(qxGetComplexArrayElementByHandle(ullComplex, &dReal, &dImag, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(dReal, 3.0);
    // The real 3.0 from the real-part set replaced 1.0, and the imaginary 2.0 from the first set
    // remained.
    EXPECT_EQ(dImag, 2.0);
    EXPECT_TRUE(qxGetComplexArrayElementByHandle(ullComplex, &dReal, &dImag, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(dReal, 0.0);
    // Only the imaginary part of element 0 was set, so its real part is still 0.0.
    EXPECT_EQ(dImag, 4.0);
    EXPECT_TRUE(qxSetStrArrayElementByHandle(ullTexts, "abcdef", 1, 2, 0, 0, 0, 0, 0));
    EXPECT_STREQ(qxGetStrArrayElementByHandle(ullTexts, 1, 2, 0, 0, 0, 0, 0), "abc");
    EXPECT_EQ(qxGetStrArrayElementByHandle(ullTexts, 1, 2, 0, 0, 0, 0, 0),
              qxGetStrArrayElement('G', "sa", 1, 2, 0, 0, 0, 0, 0));

    // A boolean element by handle is the one its name gives for the same indices.
    EXPECT_TRUE(qxSetBoolArrayElementByHandle(ullBooleans, true, 2, 0, 1, 0, 0, 0, 0));
    for (long i = 0; i < 2; ++i) {
        for (long j = 0; j < 2; ++j) {
            SCOPED_TRACE(2 * i + j);
            EXPECT_EQ(qxGetBoolArrayElementByHandle(ullBooleans, 2, i, j, 0, 0, 0, 0), i == 0 && j == 1);
            EXPECT_EQ(qxGetBoolArrayElement('G', "ba", 2, i, j, 0, 0, 0, 0), i == 0 && j == 1);
        }
    }
}

TEST_F(VariableHandles, FailuresByHandleAreRecordedInThePrimaryContext)
{
    QXHandle ullNumber = qxCreateNumVar('G', "n", 1.0);
    QXHandle ullArray = qxCreateNumArray('G', "a", 1, 2, 0, 0, 0, 0, 0);
    struct SFailure {
        const char* pszCall;
        bool (*pfnFails)(QXHandle ullNumber, QXHandle ullArray);
        long lError;
    };
    // Each lambda returns true when its call fails through its neutral result; the handle calls
    // record that failure in the primary context.
    const SFailure kFailures[] = {
        {"boolean of a number", [](QXHandle n, QXHandle) { return !qxGetBoolVarValueByHandle(n); }, kErrorTypeMismatch},
        {"string into a number", [](QXHandle n, QXHandle) { return !qxSetStrVarByHandle(n, "x"); }, kErrorTypeMismatch},
        {"complex into a number", [](QXHandle n, QXHandle) { return !qxSetComplexVarByHandle(n, 1.0, 1.0); },
         kErrorTypeMismatch},
        {"scalar of an array", [](QXHandle, QXHandle a) { return qxGetNumVarValueByHandle(a) == 0.0; },
         kErrorIndexOutOfBounds},
        {"scalar into an array", [](QXHandle, QXHandle a) { return !qxSetNumVarByHandle(a, 1.0); },
         kErrorIndexOutOfBounds},
        {"element past the end",
         [](QXHandle, QXHandle a) { return !qxSetNumArrayElementByHandle(a, 1.0, 1, 2, 0, 0, 0, 0, 0); },
         kErrorIndexOutOfBounds},
        {"element of a scalar",
         [](QXHandle n, QXHandle) { return qxGetNumArrayElementByHandle(n, 1, 0, 0, 0, 0, 0, 0) == 0.0; },
         kErrorIndexOutOfBounds},
        {"two indices of one dimension",
         [](QXHandle, QXHandle a) { return qxGetNumArrayElementByHandle(a, 2, 0, 0, 0, 0, 0, 0) == 0.0; },
         kErrorIndexOutOfBounds},
        {"seven indices",
         [](QXHandle, QXHandle a) { return !qxSetNumArrayElementByHandle(a, 1.0, 7, 0, 0, 0, 0, 0, 0); },
         kErrorIndexOutOfBounds},
    };
    for (const SFailure& f : kFailures) {
        SCOPED_TRACE(f.pszCall);
        ASSERT_TRUE(qxSetNumVarByHandle(ullNumber, 1.0));
        EXPECT_EQ(PrimaryLastError(), 0) << "a success clears it";
        // Clearing the current context's error lets the later check show that the failure was not
        // recorded here.
        CurrentContext()->ClearLastError();
        EXPECT_TRUE(f.pfnFails(ullNumber, ullArray));
        EXPECT_EQ(PrimaryLastError(), f.lError);
        EXPECT_EQ(LastError(), 0) << "not in the context that holds the variable";
    }
    // No failing call changed the number or either array element.
    EXPECT_EQ(qxGetNumVarValue('G', "n"), 1.0);
    EXPECT_EQ(qxGetNumArrayElement('G', "a", 1, 0, 0, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(qxGetNumArrayElement('G', "a", 1, 1, 0, 0, 0, 0, 0), 0.0);
}

TEST_F(VariableHandles, AHandleWorksOnAnyThreadWithoutAttachingIt)
{
    ASSERT_NE(qxCreatePublicContext("Public"), 0u);
    // Switching to "Public" puts the variable outside the primary context, so the thread below
    // reaches another context's variable.
    ASSERT_NE(qxSetContext("Public", false), 0u);
    ASSERT_NE(qxCreateNumVar('G', "n", 1.5), 0u);
    QXHandle ullHandle = qxGetVarHandle('G', "n");
    CQXExecutor* pPublic = CurrentContext();
    RunOnNewThread([ullHandle, pPublic] {
        EXPECT_EQ(qxGetNumVarValueByHandle(ullHandle), 1.5);
        EXPECT_TRUE(qxSetNumVarByHandle(ullHandle, 2.5));
        EXPECT_FALSE(qxGetBoolVarValueByHandle(ullHandle));
        // The type mismatch goes to the primary context; the context holding the variable stays
        // clean.
        EXPECT_EQ(PrimaryLastError(), kErrorTypeMismatch);
        EXPECT_EQ(pPublic->GetLastErrorID(), 0);
        EXPECT_EQ(qxGetCurrentContextHandle(), 0u) << "the thread was not attached";
    });
    // The write made from the other thread is visible here by name.
    EXPECT_EQ(qxGetNumVarValue('G', "n"), 2.5);
}

TEST_F(VariableHandles, HandlesThatNameNoVariableAreRefused)
{
    QXHandle ullDeleted = qxCreateNumVar('G', "gone", 1.0);
    ASSERT_EQ(qxDeleteVar('G', "gone"), 0);
    QXHandle ullExpression = qxParseExp("1 + 2");
    ASSERT_NE(ullExpression, 0u);
    ASSERT_NE(qxCreatePublicContext("Ending"), 0u);
    ASSERT_NE(qxSetContext("Ending", false), 0u);
    // A handle whose context is destroyed before it is used.
    QXHandle ullOrphan = qxCreateNumVar('G', "n", 1.0);
    ASSERT_NE(ullOrphan, 0u);
    ASSERT_TRUE(qxDestroyPublicContext("Ending"));
    ASSERT_NE(qxSetContext("Variables", false), 0u);

    const struct {
        const char* pszHandle;
        QXHandle ullHandle;
    } kHandles[] = {
        {"none", 0},
        {"a context", qxGetCurrentContextHandle()},
        {"the primary context", qxGetContextHandle("Kovra")},
        {"a parsed expression", ullExpression},
        {"a deleted variable", ullDeleted},
        {"a variable of a destroyed context", ullOrphan},
        {"past every handle", ~0ULL},
    };
    // Every handle that names no variable gets the neutral reads and the refused writes, and each
    // refusal is recorded in the primary context as kErrorNotDefined.
    for (const auto& h : kHandles) {
        SCOPED_TRACE(h.pszHandle);
        ExpectNoVariableReached(h.ullHandle);
        // The result is ignored; only the error it leaves in the primary context is checked.
        qxSetNumVarByHandle(h.ullHandle, 1.0);
        EXPECT_EQ(PrimaryLastError(), kErrorNotDefined);
    }
    // Using the expression's handle as a variable handle left the expression as it was.
    EXPECT_EQ(qxEvalExpHndlToNum(ullExpression), 3.0) << "the expression is untouched";
    qxDeleteExp(ullExpression);
}

}  // namespace
