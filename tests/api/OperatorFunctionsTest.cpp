// The operator functions: operators defined in the language, read from operator
// files and linked to host functions in the current context or in every context,
// their deletion, and what each call leaves as the last error.

#include "ApiHarness.h"

#include "QXErrorID.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using OperatorFunctions = ApiTest;

// Divides the first parameter by the second; qxSetNumResult's return becomes the callback's
// result, so yfunc(6, 3) gives 2.
long Quotient(QXHandle ullOperator)
{
    return qxSetNumResult(ullOperator, qxGetNumParm(ullOperator, 0) / qxGetNumParm(ullOperator, 1));
}

// An operator file of the test's own, removed afterwards.
class CBodyFile {
public:
    explicit CBodyFile(const char* pszBody)
    {
        // The temporary stream is closed at the end of this statement, so the whole body is in the
        // file before the constructor returns; binary mode keeps the text byte for byte.
        std::ofstream(m_strPath, std::ios::binary) << pszBody;
    }
    ~CBodyFile() { std::filesystem::remove(m_strPath); }
    const char* Path() const { return m_strPath.c_str(); }

private:
    // The object's address makes the name differ between bodies alive at once, and the member
    // initialiser runs before the constructor body that writes to it.
    std::string m_strPath = (std::filesystem::temp_directory_path() /
                             ("kovra-api-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".qxo"))
                                .string();
};

TEST_F(OperatorFunctions, EachWayOfAddingAnOperatorRunsInTheCurrentContext)
{
    EXPECT_EQ(qxDefineExpOp('G', "pow", "prefix", "number", "number first, number second", "^", "first^second"), 0);
    EXPECT_EQ(qxEvalExpStrToNum("pow(2, 3)"), 8.0);

    // Declared with no body, which qxDefineExpOpStr then supplies; as a prefix operator it takes
    // 21 without parentheses, giving 21 + 21 = 42.
    EXPECT_EQ(qxDefineExpOp('G', "twice", "prefix", "number", "number x", nullptr, nullptr), 0);
    EXPECT_EQ(qxDefineExpOpStr('G', "twice", "x + x"), 0);
    EXPECT_EQ(qxEvalExpStrToNum("twice 21"), 42.0);

    CBodyFile body("first * 10 + second");
    EXPECT_EQ(qxReadExpOp('G', "digits", "prefix", "number", "number first, number second", nullptr, body.Path()), 0);
    // The body from the file gives 4 * 10 + 2 = 42.
    EXPECT_EQ(qxEvalExpStrToNum("digits(4, 2)"), 42.0);
    // Declared infix with no file; the same file is read into it on the next line.
    EXPECT_EQ(qxReadExpOp('G', "later", "infix", "number", "number first, number second", "<", nullptr), 0);
    EXPECT_EQ(qxReadExpOpStr('G', "later", body.Path()), 0);
    // Taking the precedence of "<", the operator binds more loosely than "*", so this is 4 later 6
    // = 4 * 10 + 6 = 46 and not (4 later 2) * 3 = 126.
    EXPECT_EQ(qxEvalExpStrToNum("4 later 2 * 3"), 46.0) << "with the precedence of \"<\"";

    EXPECT_EQ(qxLinkCallbackOp('G', "yfunc", "prefix", "number", "number first, number second", "^", Quotient), 0);
    EXPECT_EQ(qxEvalExpStrToNum("yfunc(6, 3)"), 2.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);

    // Each of the five is present before its deletion and absent after it.
    for (const char* pszName : {"pow", "twice", "digits", "later", "yfunc"}) {
        SCOPED_TRACE(pszName);
        EXPECT_TRUE(qxIsOp('G', pszName));
        EXPECT_EQ(qxDeleteOp('G', pszName), 0);
        EXPECT_FALSE(qxIsOp('L', pszName));
    }
}

TEST_F(OperatorFunctions, EachCallLeavesItsResultAsTheLastError)
{
    // Captureless lambdas convert to the plain function pointer pfnCall.
    struct Case { const char* pszCall; long (*pfnCall)(); long lError; };
    const Case kCases[] = {
        {"a fix of no kind", [] { return qxDefineExpOp('G', "f", "around", "number", nullptr, nullptr, "1"); },
         kErrorInvalidFixType},
        {"a body that does not convert", [] { return qxDefineExpOp('G', "f", "prefix", "number", nullptr, nullptr, "(1"); },
         kErrorMissingRightParen},
        {"a body for an unknown operator", [] { return qxDefineExpOpStr('G', "nosuch", "1"); }, kErrorObjectNotFound},
        {"a missing file", [] { return qxReadExpOpStr('G', "nosuch", "/nonexistent/kovra.qxo"); },
         kErrorObjectNotFound},
        {"no host function", [] { return qxLinkCallbackOp('G', "f", "prefix", "number", "1", nullptr, nullptr); },
         kErrorNoFunctionPointer},
        {"a built-in operator", [] { return qxDeleteOp('C', "+"); }, kErrorDeleteNotAllowed},
        {"a definition", [] { return qxDefineExpOp('G', "f", "prefix", "number", nullptr, nullptr, "1"); }, 0},
        {"a deletion", [] { return qxDeleteOp('G', "f"); }, 0},
    };
    // The two cases that succeed run in order: "f" is defined by the first and deleted by the
    // second.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszCall);
        // Seeding an unrelated error before each call shows that the call itself set the last
        // error, including 0 on success.
        qxSetLastError(9010);
        EXPECT_EQ(c.pfnCall(), c.lError);
        EXPECT_EQ(qxGetLastErrorID(), c.lError);
    }
    // The body lacks its closing parenthesis; it is ten characters long, so the conversion stopped
    // at its end.
    qxDefineExpOp('G', "f", "prefix", "number", nullptr, nullptr, "1 + (2 * 3");
    EXPECT_EQ(qxGetLastParseIndex(), 10) << "where the body's conversion stopped";
}

TEST_F(OperatorFunctions, ACosmicOperatorReachesEveryContextAndAContextsOwnOnlyIt)
{
    ASSERT_EQ(qxDefineExpOp('C', "cube", "prefix", "number", "number x", nullptr, "x * x * x"), 0);
    ASSERT_EQ(qxDefineExpOp('G', "own", "prefix", "number", "number x", nullptr, "x"), 0);
    ASSERT_NE(qxCreatePublicContext("Other"), 0u);
    ASSERT_NE(qxSetContext("Other", false), 0u);
    // The operator defined with 'C' is found from the new context.
    EXPECT_EQ(qxEvalExpStrToNum("cube 3"), 27.0);
    // The 'G' operator from the first context is unknown here.
    qxEvalExpStrToNum("own 3");
    EXPECT_EQ(qxGetLastErrorID(), kErrorNotDefined) << "a name there, of no variable";
    EXPECT_EQ(qxDeleteOp('C', "cube"), 0);
    // Back in the context where "own" was defined, so that it can be deleted there.
    ASSERT_NE(qxSetContext("Kovra", false), 0u);
    EXPECT_FALSE(qxIsOp('C', "cube"));
    EXPECT_EQ(qxDeleteOp('G', "own"), 0);
}

TEST_F(OperatorFunctions, EndlessRecursionFailsWithAFullStackOnAThreadOfItsOwn)
{
    // Endless recursion is run on a new thread; afterwards the context still evaluates, and the
    // operator is deleted on that same thread.
    RunOnNewThread([] {
        ASSERT_EQ(qxDefineExpOp('G', "loop", "prefix", "number", "number x", nullptr, nullptr), 0);
        ASSERT_EQ(qxDefineExpOpStr('G', "loop", "loop(x + 1)"), 0);
        qxEvalExpStrToNum("loop 0");
        EXPECT_EQ(qxGetLastErrorID(), kErrorStackFull);
        EXPECT_STREQ(qxGetLastErrorText(), "The stack is full");
        EXPECT_EQ(qxEvalExpStrToNum("6 * 7"), 42.0);
        EXPECT_EQ(qxDeleteOp('G', "loop"), 0);
    });
}

}  // namespace
