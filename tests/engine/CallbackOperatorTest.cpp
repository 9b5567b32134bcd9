// Callback operators and their accessors: the parameter signature and types, reads
// of each kind of operand and their failures, results set by the result's type, and
// the statuses a host function returns.

#include "engine/UserOperatorFixture.h"

#include "QXCallbackAccessors.h"
#include "QXCallbackOperator.h"

#include <functional>
#include <string>

namespace {

using CallbackOperator = UserOperatorTest;
using CallbackParameters = UserOperatorTest;
using CallbackResult = UserOperatorTest;

// What the next host call does, with the operator its handle names.
std::function<long(CQXCallbackOperator*)> g_fnHost;

long CallHost(unsigned long long ullHandle)
{
    // dynamic_cast yields null both when the handle names no object and when it names an object of
    // another kind, so one check covers both cases.
    auto* pOperator = dynamic_cast<CQXCallbackOperator*>(CQXLinkedObject::GetObject(ullHandle));
    EXPECT_NE(pOperator, nullptr) << "the handle names the running operator";
    // When the cast fails, the EXPECT above has already failed the test, and -1 comes back without
    // calling g_fnHost.
    return pOperator ? g_fnHost(pOperator) : -1;
}

// A boolean variable whose byte holds 2.
void AddOddBoolean(CTestContext& context, const char* pszName)
{
    // The byte is 2, not 0 or 1. The table below expects a boolean read of it to give false with
    // no recorded error.
    const unsigned char uTwo = 2;
    CTestContext::AddVariable(context->GetSymbolTable(), pszName, eQXTypeBoolean, &uTwo);
}

// Each operand's kind gives one letter in the signature and in the per-index types: N number, S
// string, B boolean, C complex. An operand that is itself an expression, such as 1 + 1, reads as
// N.
TEST_F(CallbackParameters, TheSignatureAndTypesTellEachOperand)
{
    // z holds 1 + 2i, and any expression reading it parses as complex. The bComplex column checks
    // this before the run.
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 1.0, 2.0), 0u);
    ASSERT_EQ(Attach("cb", "1 4", CallHost), 0);
    struct Case { const char* pszText; const char* pszSignature; const char* pszTypes; bool bComplex; };
    const Case kCases[] = {
        {"cb(6, \"a\", true)", "NSB", "NSB", false},
        {"cb(z, \"a\", true)", "CSB", "CSB", true},  // a complex operand: the expression runs complex
        {"cb(1 + 1)", "N", "N", false},
        {"cb(7, false, z, \"\")", "NBCS", "NBCS", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        std::string strSignature;
        std::string strTypes;
        long lCount = -1;
        // The lambda captures this iteration's locals by reference. strTypes grows by one letter
        // per index read, so it matches the signature only if every type read succeeds.
        g_fnHost = [&](CQXCallbackOperator* pOperator) {
            strSignature = QXU_GetParameterSignature(pOperator);
            lCount = QXU_GetParameterCount(pOperator);
            for (long i = 0; i < lCount; ++i)
                strTypes += QXU_GetParameterType(pOperator, i);
            return 0L;
        };
        CQXExpression* pParsed = m_context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        // Whether the expression is complex is settled at parse, before EvaluateToNumber runs it.
        EXPECT_EQ(pParsed->IsComplex(), c.bComplex);
        m_context->EvaluateToNumber(pParsed);
        EXPECT_EQ(m_context->GetLastErrorID(), 0);
        EXPECT_EQ(strSignature, c.pszSignature);
        EXPECT_EQ(strTypes, c.pszTypes);
        // The count must equal the signature's length, one letter per operand. For example, "NBCS"
        // gives 4.
        EXPECT_EQ(lCount, static_cast<long>(std::string(c.pszSignature).size()));
        m_context->DeleteExpression(pParsed);
    }
}

// Each failing read returns a neutral value: 'X' for a type, 0.0 for a number or part, nullptr for
// a string, false for a boolean. It also records its error, if any, in the context that is
// running.
TEST_F(CallbackParameters, ABadIndexOrAWrongKindGivesANeutralValueAndRecordsWhy)
{
    m_context.AddNumber("n", 6.0);
    AddOddBoolean(m_context, "odd");
    // vd has a void result, so operand 4, vd 1, is a statement's value. Its type reads 'X' with no
    // error, but a number read of it is a type mismatch.
    ASSERT_EQ(Define("vd", "number x", "x", "void"), 0);
    ASSERT_EQ(Attach("cb", "5", CallHost), 0);
    struct Case {
        const char* pszRead;
        std::function<bool(CQXCallbackOperator*)> fnIsNeutral;
        long lError;
    };
    // Operands: 0 the number 6, 1 the string "a", 2 true, 3 a boolean of byte 2, 4
    // a statement's value.
    const Case kCases[] = {
        {"type 5", [](CQXCallbackOperator* p) { return QXU_GetParameterType(p, 5) == 'X'; }, kErrorTooFewOperands},
        {"type -1", [](CQXCallbackOperator* p) { return QXU_GetParameterType(p, -1) == 'X'; }, kErrorTooFewOperands},
        {"type of a statement", [](CQXCallbackOperator* p) { return QXU_GetParameterType(p, 4) == 'X'; }, 0},
        {"number of a string", [](CQXCallbackOperator* p) { return QXU_GetNumericParameter(p, 1) == 0.0; },
         kErrorTypeMismatch},
        {"number of a boolean", [](CQXCallbackOperator* p) { return QXU_GetNumericParameter(p, 2) == 0.0; },
         kErrorTypeMismatch},
        {"number of a statement", [](CQXCallbackOperator* p) { return QXU_GetNumericParameter(p, 4) == 0.0; },
         kErrorTypeMismatch},
        {"real part at 9", [](CQXCallbackOperator* p) { return QXU_GetRealParameter(p, 9) == 0.0; },
         kErrorTooFewOperands},
        {"imaginary part of a string", [](CQXCallbackOperator* p) { return QXU_GetImaginaryParameter(p, 1) == 0.0; },
         kErrorTypeMismatch},
        {"string of a number", [](CQXCallbackOperator* p) { return QXU_GetStringParameter(p, 0) == nullptr; },
         kErrorTypeMismatch},
        {"string at 5", [](CQXCallbackOperator* p) { return QXU_GetStringParameter(p, 5) == nullptr; },
         kErrorTooFewOperands},
        {"boolean of a number", [](CQXCallbackOperator* p) { return !QXU_GetBooleanParameter(p, 0); },
         kErrorTypeMismatch},
        {"boolean of byte 2", [](CQXCallbackOperator* p) { return !QXU_GetBooleanParameter(p, 3); }, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszRead);
        bool bNeutral = false;
        long lRecorded = -1;
        g_fnHost = [&](CQXCallbackOperator* pOperator) {
            // The error is cleared just before the read, so lRecorded shows only that one read's
            // error. A 0 in the table means the read recorded nothing.
            m_context->ClearLastError();
            bNeutral = c.fnIsNeutral(pOperator);
            lRecorded = m_context->GetLastErrorID();
            return 0L;
        };
        // Every case passes the same five operands. The host sets no result, so the run's value is
        // 0.0.
        EXPECT_EQ(Number("cb(n, \"a\", true, odd, vd 1)"), 0.0);
        EXPECT_TRUE(bNeutral);
        EXPECT_EQ(lRecorded, c.lError) << "recorded in the running context";
    }
}

// Each accessor reads the operand through the operand's own type. A real operand yields an
// imaginary part of 0 and stays real after being read.
TEST_F(CallbackParameters, EachKindIsReadThroughItsOwnType)
{
    m_context.AddNumber("n", 6.0);
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 1.5, -2.5), 0u);
    ASSERT_NE(m_context->CrtStringVariable('G', "s", 8, "text"), 0u);
    ASSERT_EQ(Attach("cb", "4", CallHost), 0);
    g_fnHost = [&](CQXCallbackOperator* pOperator) {
        EXPECT_EQ(QXU_GetNumericParameter(pOperator, 0), 6.0);
        EXPECT_EQ(QXU_GetImaginaryParameter(pOperator, 0), 0.0);
        EXPECT_FALSE(pOperator->GetOperandByIndex(0)->IsComplex()) << "reading left it real";
        EXPECT_EQ(QXU_GetRealParameter(pOperator, 1), 1.5);
        EXPECT_EQ(QXU_GetImaginaryParameter(pOperator, 1), -2.5);
        EXPECT_STREQ(QXU_GetStringParameter(pOperator, 2), "text");
        // The pointers are compared, not the text. The accessor hands back the operand's own
        // storage rather than a copy.
        EXPECT_EQ(QXU_GetStringParameter(pOperator, 2), pOperator->GetOperandByIndex(2)->GetValue())
            << "the operand's own storage";
        EXPECT_TRUE(QXU_GetBooleanParameter(pOperator, 3));
        return 0L;
    };
    EXPECT_EQ(Number("cb(n, z, s, true)"), 0.0);
}

// Declared parameter types reject an operand of another kind with kErrorTypeMismatch; a bare count
// accepts any kinds. An undefined name fails with kErrorNotDefined either way.
TEST_F(CallbackParameters, ADeclaredParameterTypeIsCheckedAndACountTakesAnyType)
{
    ASSERT_NE(m_context->CrtBooleanVariable('G', "t", true), 0u);
    ASSERT_EQ(Attach("typed", "number a, string b", CallHost), 0);
    ASSERT_EQ(Attach("any", "2", CallHost), 0);
    // The host does nothing, so each status comes only from the operand checks.
    g_fnHost = [](CQXCallbackOperator*) { return 0L; };
    struct Case { const char* pszText; long lError; };
    const Case kCases[] = {
        {"typed(1, \"b\")", 0},
        {"typed(\"a\", \"b\")", kErrorTypeMismatch},
        {"typed(1, 2)", kErrorTypeMismatch},
        {"typed(t, \"b\")", kErrorTypeMismatch},
        {"typed(1, nosuch)", kErrorNotDefined},
        {"any(\"a\", true)", 0},
        {"any(1, \"b\")", 0},
        {"any(nosuch, 1)", kErrorNotDefined},
    };
    for (const Case& c : kCases)
        Number(c.pszText, c.lError);
}

// A case pairs the return type given to Attach with the setter the host calls. lStatus is the
// setter's own return value, and cType is the letter that Evaluate returns.
struct SResultCase {
    const char* pszReturnType;
    const char* pszSetter;
    long (*pfnSet)(CQXCallbackOperator*);
    long lStatus;
    char cType;  // the type letter of the evaluation's result
};

// The fixed values 4.5 and 2.0 are the ones the result checks below compare against.
long SetNumber(CQXCallbackOperator* p) { return QXU_SetNumericResult(p, 4.5); }
long SetReal(CQXCallbackOperator* p) { return QXU_SetRealResult(p, 4.5); }
long SetImaginary(CQXCallbackOperator* p) { return QXU_SetImaginaryResult(p, 2.0); }
long SetText(CQXCallbackOperator* p) { return QXU_SetStringResult(p, "text"); }
long SetTrue(CQXCallbackOperator* p) { return QXU_SetBooleanResult(p, true); }

// A setter of the wrong kind returns kErrorTypeMismatch, yet the evaluation itself records no
// error. A void return type evaluates as 'N' and rejects every setter.
TEST_F(CallbackResult, EachSetterWritesOnlyAResultOfItsKind)
{
    const SResultCase kCases[] = {
        {"number", "number", SetNumber, 0, 'N'},
        {"number", "real", SetReal, 0, 'N'},
        {"number", "imaginary", SetImaginary, 0, 'C'},  // the number becomes complex
        {"number", "string", SetText, kErrorTypeMismatch, 'N'},
        {"number", "boolean", SetTrue, kErrorTypeMismatch, 'N'},
        {"complex", "number", SetNumber, 0, 'C'},
        {"complex", "imaginary", SetImaginary, 0, 'C'},
        {"string", "string", SetText, 0, 'S'},
        {"string", "number", SetNumber, kErrorTypeMismatch, 'S'},
        {"string", "imaginary", SetImaginary, kErrorTypeMismatch, 'S'},
        {"boolean", "boolean", SetTrue, 0, 'B'},
        {"boolean", "number", SetNumber, kErrorTypeMismatch, 'B'},
        {"boolean", "imaginary", SetImaginary, kErrorTypeMismatch, 'B'},
        {"void", "number", SetNumber, kErrorTypeMismatch, 'N'},
        {"void", "imaginary", SetImaginary, kErrorTypeMismatch, 'N'},
        {"void", "string", SetText, kErrorTypeMismatch, 'N'},
        {"void", "boolean", SetTrue, kErrorTypeMismatch, 'N'},
    };
    // Complex results are allowed so that the imaginary setter on a number return can turn the
    // result complex, 'C', rather than failing.
    m_context->SetAllowComplexResults(true);
    int nCase = 0;
    for (const SResultCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pszSetter << " on " << c.pszReturnType);
        // Every case attaches under a fresh name, r0, r1 and so on, so that no Attach meets a name
        // that an earlier case already took.
        std::string strName = "r" + std::to_string(nCase++);
        ASSERT_EQ(Attach(strName.c_str(), "1", CallHost, c.pszReturnType), 0);
        long lStatus = -1;
        g_fnHost = [&](CQXCallbackOperator* pOperator) {
            lStatus = c.pfnSet(pOperator);
            return 0L;
        };
        // The 0 is the single operand that the count "1" asks for.
        EXPECT_EQ(m_context->Evaluate((strName + " 0").c_str()), c.cType);
        EXPECT_EQ(m_context->GetLastErrorID(), 0);
        EXPECT_EQ(lStatus, c.lStatus);
        if (c.lStatus != 0)
            continue;
        if (c.cType == 'N' || c.cType == 'C') {
            // Only one setter runs per case. SetImaginary leaves real 0 and imaginary 2.0, while
            // the others leave real 4.5 and imaginary 0. For example, complex with number gives
            // 4.5 + 0i.
            EXPECT_EQ(m_context->GetLastImagResult(), c.pfnSet == SetImaginary ? 2.0 : 0.0);
            EXPECT_EQ(m_context->GetLastRealResult(), c.pfnSet == SetImaginary ? 0.0 : 4.5);
        }
        if (c.cType == 'S') {
            EXPECT_STREQ(m_context->GetLastStringResult(), "text");
        }
        if (c.cType == 'B') {
            EXPECT_TRUE(m_context->GetLastBooleanResult());
        }
    }
}

// A string result keeps at most 255 characters, so 1000 x's come back as 255. A null string leaves
// an empty result.
TEST_F(CallbackResult, AStringResultKeepsWhatFitsItsCapacity)
{
    ASSERT_EQ(Attach("cb", "1", CallHost, "string"), 0);
    const std::string strLong(1000, 'x');
    g_fnHost = [&](CQXCallbackOperator* pOperator) { return QXU_SetStringResult(pOperator, strLong.c_str()); };
    m_context->Evaluate("cb 0");
    EXPECT_EQ(std::string(m_context->GetLastStringResult()), std::string(255, 'x'));
    g_fnHost = [](CQXCallbackOperator* pOperator) { return QXU_SetStringResult(pOperator, nullptr); };
    m_context->Evaluate("cb 0");
    EXPECT_STREQ(m_context->GetLastStringResult(), "");
}

// A host return of 0 is a normal step. Codes such as 3110 and 10001 become the run's error. Code
// 1000 ends the run with the operator's 7, so cb(1) + 5 gives 7, not 12, and the y * 2 case also
// gives 7, not 14.
TEST_F(CallbackOperator, TheHostsStatusIsTheOperatorsStatus)
{
    ASSERT_EQ(Attach("cb", "number x", CallHost), 0);
    struct Case { const char* pszText; long lReturned; double dExpected; long lError; };
    const Case kCases[] = {
        {"cb(1) + 5", 0, 12.0, 0},
        {"cb(1) + 5", 3110, 0.0, 3110},
        {"cb(1) + 5", 10001, 0.0, 10001},
        // A normal exit ends the run with this operator's result.
        {"cb(1) + 5", 1000, 7.0, 0},
        {"y = cb(1); y * 2", 1000, 7.0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pszText << " returning " << c.lReturned);
        g_fnHost = [&](CQXCallbackOperator* pOperator) {
            QXU_SetNumericResult(pOperator, 7.0);
            return c.lReturned;
        };
        double dValue = Number(c.pszText, c.lError);
        if (c.lError == 0) {
            EXPECT_EQ(dValue, c.dExpected);
        }
        // A neutral host is put back and a plain sum is checked, so each case proves the context
        // still runs after that status.
        g_fnHost = [](CQXCallbackOperator*) { return 0L; };
        EXPECT_EQ(Number("1 + 1"), 2.0);
    }
}

// kStatusResultNeedsComplex fails with kErrorResultIsComplex while complex results are off. Once
// they are allowed, the run continues after the operator and gives 1 + 1i.
TEST_F(CallbackOperator, AskingForComplexModeGoesOnAfterTheOperatorWhereItMay)
{
    ASSERT_EQ(Attach("cb", "number x", CallHost), 0);
    g_fnHost = [](CQXCallbackOperator* pOperator) {
        QXU_SetNumericResult(pOperator, 1.0);
        QXU_SetImaginaryResult(pOperator, 1.0);
        return kStatusResultNeedsComplex;
    };
    Number("cb 0", kErrorResultIsComplex);
    m_context->SetAllowComplexResults(true);
    double dImaginary = 0.0;
    EXPECT_EQ(m_context->EvaluateToComplex("cb 0", &dImaginary), 1.0);
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(dImaginary, 1.0);
}

// Three verifications in a row each give "NS". The signature is rebuilt each time rather than
// appended to, which would give "NSNS".
TEST_F(CallbackOperator, VerifyingAgainMakesTheSignatureAnew)
{
    ASSERT_EQ(Attach("cb", "2", CallHost), 0);
    CQXExpression* pParsed = m_context.Parse("cb(1, \"a\")");
    ASSERT_NE(pParsed, nullptr);
    // The call is the only operator in this text, so index 0 is the callback.
    auto* pOperator = dynamic_cast<CQXCallbackOperator*>(pParsed->GetOperatorByIndex(0));
    ASSERT_NE(pOperator, nullptr);
    for (int nAgain = 0; nAgain < 3; ++nAgain) {
        ASSERT_EQ(pOperator->VerifyOperands(), 0);
        EXPECT_STREQ(pOperator->GetParmSig(), "NS");
    }
    m_context->DeleteExpression(pParsed);
}

// The handle is captured while the operator runs. After Number returns, the text's expression no
// longer exists, and GetObject gives null for that handle.
TEST_F(CallbackOperator, AHandleNamesTheOperatorOnlyWhileItsExpressionLives)
{
    ASSERT_EQ(Attach("cb", "number x", CallHost), 0);
    unsigned long long ullHandle = 0;
    g_fnHost = [&](CQXCallbackOperator* pOperator) {
        ullHandle = pOperator->GetObjectHandle();
        return 0L;
    };
    Number("cb 1");
    ASSERT_NE(ullHandle, 0u);
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), nullptr) << "the text's expression is gone";
}

}  // namespace
