// Helpers for tests of the exported interface: a fixture that starts the library and
// resets it afterwards, work on a thread of its own, the context behind a handle,
// a bounded wait for a context's lock, and the calls that must give their neutral
// values.
#pragma once

#include "QXExecutor.h"
#include "QXInterface.h"
#include "QXThreadInfo.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

// Attaches the calling thread to the default context, as the first evaluation on a
// thread does.
inline void AttachThread()
{
    qxGetLastResultType();
}

// The context a handle names, null when it names none.
inline CQXExecutor* ContextOf(QXHandle ullHandle)
{
    CQXLinkedObject* pObject = CQXLinkedObject::GetObject(ullHandle);
    return pObject && pObject->HasObjectTag("__OLOE__") ? static_cast<CQXExecutor*>(pObject) : nullptr;
}

inline CQXExecutor* CurrentContext()
{
    return ContextOf(qxGetCurrentContextHandle());
}

// Runs 'fnWork' on a new thread and waits for it; the thread's record goes with it.
template <typename F>
void RunOnNewThread(F&& fnWork)
{
    std::thread(std::forward<F>(fnWork)).join();
}

// Whether another thread can take and give back the lock of the context named
// 'pszName' within 'tLimit'. When it cannot, the lock is opened for the waiter and
// taken again once it is done, so the holder still holds it and nothing hangs.
inline bool IsLockFree(const char* pszName, std::chrono::milliseconds tLimit = std::chrono::milliseconds(2000))
{
    std::atomic<bool> bDone{false};
    std::thread waiter([&] {
        qxSetContext(pszName, true);
        qxReleaseContext();
        bDone = true;
    });
    auto tEnd = std::chrono::steady_clock::now() + tLimit;
    while (!bDone && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool bFree = bDone;
    CQXExecutor* pExecutor = ContextOf(qxGetContextHandle(pszName));
    if (!bFree)
        pExecutor->ReleaseExecutor();
    waiter.join();
    if (!bFree)
        pExecutor->AcquireExecutor();
    return bFree;
}

// Runs 'pfnWait' on a new POSIX thread, which it tells through the std::atomic<bool>
// it receives once it is about to wait for a context's lock that another thread
// holds, cancels the thread in its wait, and checks that it ended cancelled.
inline void CancelWhileWaitingForLock(void* (*pfnWait)(void*))
{
    static std::atomic<bool> bWaiting;
    bWaiting = false;
    pthread_t tWaiter;
    ASSERT_EQ(pthread_create(&tWaiter, nullptr, pfnWait, &bWaiting), 0);
    while (!bWaiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_cancel(tWaiter);
    void* pResult = nullptr;
    ASSERT_EQ(pthread_join(tWaiter, &pResult), 0);
    EXPECT_EQ(pResult, PTHREAD_CANCELED);
}

// Starts the library and attaches the test's thread; resets the library afterwards,
// and the primary context's run-time settings, which a reset keeps, so that the
// tests also run one after another in one process.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qxInitialize(nullptr);
        AttachThread();
    }
    void TearDown() override
    {
        if (CQXExecutor* pPrimary = ContextOf(qxGetContextHandle("Kovra"))) {
            pPrimary->SetNumberBase('D');
            pPrimary->SetAngleUnit('D');
            pPrimary->SetAllowComplexResults(false);
            pPrimary->SetCoordinateFormat('R');
            pPrimary->SetDefaultVariableScope('L');
            pPrimary->SetFormattedResultPrecisionLimit(CQXExecutor::kDefaultPrecisionLimit);
        }
        qxReset();
    }
};

// Changes every setting of the calling thread's mirror away from its default; the
// thread is left without a current context, so the creation-time ones take.
inline void SetMirrorAwayFromDefaults()
{
    qxClearContext();
    qxSetAllowImpliedMult(false);
    qxSetRadixMark('C');
    qxSetQuoteMark('1');
    qxSetBooleanTrue('N');
    qxSetInvertArrayIndices(true);
    qxSetOutputBase('H');
    qxSetAngleUnit('G');
    qxSetCoordinateFormat('P');
    qxSetAllowComplexResults(true);
    qxSetDefaultVariableScope('G');
    qxSetFormattedResultPrecisionLimit(5);
}

// Which of the settings SetMirrorAwayFromDefaults made reach a new context of each
// kind. Force complex results has a test of its own.
struct SCopiedSetting {
    const char* pszSetting;
    bool (*pfnIsChanged)(const CQXExecutor&);
    bool bPrimary;
    bool bPublic;
    bool bPrivate;
};

inline const SCopiedSetting kCopiedSettings[] = {
    {"implied multiplication", [](const CQXExecutor& e) { return !e.GetAllowImpliedMult(); }, true, true, true},
    {"radix mark", [](const CQXExecutor& e) { return e.GetRadixMark() == 'C'; }, true, true, true},
    {"quote mark", [](const CQXExecutor& e) { return e.GetQuoteMark() == '1'; }, true, true, true},
    {"boolean true", [](const CQXExecutor& e) { return e.GetBooleanTrue() == 'N'; }, true, true, true},
    {"invert array indices", [](const CQXExecutor& e) { return e.GetInvertArrayIndices(); }, true, false, true},
    {"number base", [](const CQXExecutor& e) { return e.GetNumberBase() == 'H'; }, true, true, true},
    {"angle unit", [](const CQXExecutor& e) { return e.GetAngleUnit() == 'G'; }, true, true, true},
    {"allow complex results", [](const CQXExecutor& e) { return e.GetAllowComplexResults(); }, true, true, true},
    {"coordinate format", [](const CQXExecutor& e) { return e.GetCoordinateFormat() == 'P'; }, true, true, true},
    {"default variable scope", [](const CQXExecutor& e) { return e.GetDefaultVariableScope() == 'G'; }, true, false,
     true},
    {"precision limit", [](const CQXExecutor& e) { return e.GetFormattedResultPrecisionLimit() == 5; }, false, false,
     true},
};

// Compares a new context against one column of kCopiedSettings.
inline void ExpectCopiedSettings(const CQXExecutor& executor, bool SCopiedSetting::*pbColumn)
{
    for (const SCopiedSetting& c : kCopiedSettings) {
        SCOPED_TRACE(c.pszSetting);
        EXPECT_EQ(c.pfnIsChanged(executor), c.*pbColumn);
    }
}

// Every evaluation and last-result call, with whether it gave the neutral value of a
// thread without a context (qxEvalExpStrToComp leaving imag unwritten).
struct SNeutralCall {
    const char* pszCall;
    bool (*pfnIsNeutral)();
};

inline const SNeutralCall kEvaluationNeutrals[] = {
    {"qxEvalExpStr", [] { return qxEvalExpStr("2*(3+4)") == 'X'; }},
    {"qxEvalExpStrToNum", [] { return qxEvalExpStrToNum("2*(3+4)") == 0.0; }},
    {"qxEvalExpStrToComp", [] {
         double dImag = 7.0;
         return qxEvalExpStrToComp("2*(3+4)", &dImag) == 0.0 && dImag == 7.0;
     }},
    {"qxEvalExpStrToStr", [] { return qxEvalExpStrToStr("2*(3+4)") == nullptr; }},
    {"qxEvalExpStrToBool", [] { return !qxEvalExpStrToBool("1"); }},
    {"qxParseExp", [] { return qxParseExp("2*(3+4)") == 0; }},
    {"qxAnnotateExp", [] { return qxAnnotateExp("2*(3+4)") == nullptr; }},
    {"qxCheckExp", [] { return qxCheckExp("2*(3+4)") == nullptr; }},
    {"qxGetLastResultType", [] { return qxGetLastResultType() == '\0'; }},
    {"qxGetLastNumResult", [] { return qxGetLastNumResult() == 0.0; }},
    {"qxGetLastRealResult", [] { return qxGetLastRealResult() == 0.0; }},
    {"qxGetLastImagResult", [] { return qxGetLastImagResult() == 0.0; }},
    {"qxGetLastStrResult", [] { return qxGetLastStrResult() == nullptr; }},
    {"qxGetLastBoolResult", [] { return !qxGetLastBoolResult(); }},
    {"qxGetLastParseIndex", [] { return qxGetLastParseIndex() == 0; }},
};

// Every error call, with whether it gave the neutral value of a thread without a
// context (3010 from qxGetLastErrorID).
inline const SNeutralCall kErrorNeutrals[] = {
    {"qxDefineError", [] { return !qxDefineError('G', 10001, "text"); }},
    {"qxSetErrorCallback", [] { return !qxSetErrorCallback([](long) {}); }},
    {"qxClearErrorCallback", [] { return !qxClearErrorCallback(); }},
    {"qxSetLastError", [] {
         qxSetLastError(3090);
         return true;
     }},
    {"qxClearLastError", [] {
         qxClearLastError();
         return true;
     }},
    {"qxGetLastErrorID", [] { return qxGetLastErrorID() == 3010; }},
    {"qxGetLastErrorText", [] { return qxGetLastErrorText() == nullptr; }},
    {"qxGetErrorText", [] { return qxGetErrorText(3090) == nullptr; }},
};

inline long NeutralHost(QXHandle)
{
    return 0;
}

// Every operator call, with whether it gave 3010, the ID of no context (0 would read
// as success).
inline const SNeutralCall kOperatorNeutrals[] = {
    {"qxDefineExpOp", [] { return qxDefineExpOp('G', "f", "prefix", "number", "number x", nullptr, "x") == 3010; }},
    {"qxDefineExpOpStr", [] { return qxDefineExpOpStr('G', "f", "x") == 3010; }},
    {"qxReadExpOp", [] { return qxReadExpOp('G', "f", "prefix", "number", nullptr, nullptr, "f.qxo") == 3010; }},
    {"qxReadExpOpStr", [] { return qxReadExpOpStr('G', "f", "f.qxo") == 3010; }},
    {"qxLinkCallbackOp",
     [] { return qxLinkCallbackOp('G', "f", "prefix", "number", "1", nullptr, NeutralHost) == 3010; }},
    {"qxDeleteOp", [] { return qxDeleteOp('G', "f") == 3010; }},
};

// The callback calls on 'ullHandle', which must name no callback operator.
inline void ExpectNoCallbackOperator(QXHandle ullHandle)
{
    EXPECT_EQ(qxGetParmCount(ullHandle), 0);
    EXPECT_EQ(qxGetParmSig(ullHandle), nullptr);
    EXPECT_EQ(qxGetParmType(ullHandle, 0), 'X');
    EXPECT_EQ(qxGetNumParm(ullHandle, 0), 0.0);
    EXPECT_EQ(qxGetRealParm(ullHandle, 0), 0.0);
    EXPECT_EQ(qxGetImagParm(ullHandle, 0), 0.0);
    EXPECT_EQ(qxGetStrParm(ullHandle, 0), nullptr);
    EXPECT_FALSE(qxGetBoolParm(ullHandle, 0));
    EXPECT_EQ(qxSetNumResult(ullHandle, 1.0), 3220);
    EXPECT_EQ(qxSetRealResult(ullHandle, 1.0), 3220);
    EXPECT_EQ(qxSetImagResult(ullHandle, 1.0), 3220);
    EXPECT_EQ(qxSetStrResult(ullHandle, "a"), 3220);
    EXPECT_EQ(qxSetBoolResult(ullHandle, true), 3220);
}

// The parsed-expression calls on 'ullHandle', which must name no parsed expression.
inline void ExpectNoParsedExpression(QXHandle ullHandle)
{
    double dImag = 7.0;
    EXPECT_EQ(qxEvalExpHndl(ullHandle), 'X');
    EXPECT_EQ(qxEvalExpHndlToNum(ullHandle), 0.0);
    EXPECT_EQ(qxEvalExpHndlToComp(ullHandle, &dImag), 0.0);
    EXPECT_EQ(dImag, 7.0) << "imag is not written";
    EXPECT_EQ(qxEvalExpHndlToComp(ullHandle, nullptr), 0.0);
    EXPECT_EQ(qxEvalExpHndlToStr(ullHandle), nullptr);
    EXPECT_FALSE(qxEvalExpHndlToBool(ullHandle));
    EXPECT_EQ(qxAnnotateParsedExp(ullHandle), nullptr);
    EXPECT_EQ(qxRevertParsedExp(ullHandle), nullptr);
    qxDeleteExp(ullHandle);
}

// Host memory the neutral calls below offer for linking.
inline double g_adNeutralHost[2] = {0.0, 0.0};
inline bool g_bNeutralHost = false;
inline char g_szNeutralHost[8] = "";

// Whether a complex read through 'fnRead' gave false and wrote neither part.
template <typename F>
bool IsNeutralComplexRead(F fnRead)
{
    double dReal = 7.0;
    double dImag = 7.0;
    return !fnRead(&dReal, &dImag) && dReal == 7.0 && dImag == 7.0;
}

// Every by-name variable call, with whether it gave the neutral value of a thread
// without a context (the complex reads leaving their parts unwritten; qxDeleteVar
// giving 3010, the ID of no context).
inline const SNeutralCall kVariableNeutrals[] = {
    {"qxCreateNumVar", [] { return qxCreateNumVar('G', "v", 1.0) == 0; }},
    {"qxCreateComplexVar", [] { return qxCreateComplexVar('G', "v", 1.0, 2.0) == 0; }},
    {"qxCreateBoolVar", [] { return qxCreateBoolVar('G', "v", true) == 0; }},
    {"qxCreateStrVar", [] { return qxCreateStrVar('G', "v", 8, "abc") == 0; }},
    {"qxCreateNumArray", [] { return qxCreateNumArray('G', "v", 1, 2, 0, 0, 0, 0, 0) == 0; }},
    {"qxCreateComplexArray", [] { return qxCreateComplexArray('G', "v", 1, 2, 0, 0, 0, 0, 0) == 0; }},
    {"qxCreateBoolArray", [] { return qxCreateBoolArray('G', "v", 1, 2, 0, 0, 0, 0, 0) == 0; }},
    {"qxCreateStrArray", [] { return qxCreateStrArray('G', "v", 8, 1, 2, 0, 0, 0, 0, 0) == 0; }},
    {"qxLinkNumVar", [] { return !qxLinkNumVar('G', "v", g_adNeutralHost); }},
    {"qxLinkComplexVar", [] { return !qxLinkComplexVar('G', "v", g_adNeutralHost); }},
    {"qxLinkBoolVar", [] { return !qxLinkBoolVar('G', "v", &g_bNeutralHost); }},
    {"qxLinkStrVar", [] { return !qxLinkStrVar('G', "v", g_szNeutralHost, sizeof g_szNeutralHost); }},
    {"qxLinkNumArray", [] { return !qxLinkNumArray('G', "v", g_adNeutralHost, 1, 2, 0, 0, 0, 0, 0); }},
    {"qxLinkComplexArray", [] { return !qxLinkComplexArray('G', "v", g_adNeutralHost, 1, 1, 0, 0, 0, 0, 0); }},
    {"qxLinkBoolArray", [] { return !qxLinkBoolArray('G', "v", &g_bNeutralHost, 1, 1, 0, 0, 0, 0, 0); }},
    {"qxLinkStrArray", [] { return !qxLinkStrArray('G', "v", g_szNeutralHost, 4, 1, 2, 0, 0, 0, 0, 0); }},
    {"qxSetNumVar", [] { return !qxSetNumVar('G', "v", 1.0); }},
    {"qxSetRealVar", [] { return !qxSetRealVar('G', "v", 1.0); }},
    {"qxSetImagVar", [] { return !qxSetImagVar('G', "v", 1.0); }},
    {"qxSetComplexVar", [] { return !qxSetComplexVar('G', "v", 1.0, 2.0); }},
    {"qxSetBoolVar", [] { return !qxSetBoolVar('G', "v", true); }},
    {"qxSetStrVar", [] { return !qxSetStrVar('G', "v", "abc"); }},
    {"qxSetNumArrayElement", [] { return !qxSetNumArrayElement('G', "v", 1.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetRealArrayElement", [] { return !qxSetRealArrayElement('G', "v", 1.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetImagArrayElement", [] { return !qxSetImagArrayElement('G', "v", 1.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetComplexArrayElement", [] { return !qxSetComplexArrayElement('G', "v", 1.0, 2.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetBoolArrayElement", [] { return !qxSetBoolArrayElement('G', "v", true, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetStrArrayElement", [] { return !qxSetStrArrayElement('G', "v", "abc", 1, 0, 0, 0, 0, 0, 0); }},
    {"qxGetNumVarValue", [] { return qxGetNumVarValue('G', "v") == 0.0; }},
    {"qxGetBoolVarValue", [] { return !qxGetBoolVarValue('G', "v"); }},
    {"qxGetStrVarValue", [] { return qxGetStrVarValue('G', "v") == nullptr; }},
    {"qxGetComplexVarValue",
     [] { return IsNeutralComplexRead([](double* pdReal, double* pdImag) {
              return qxGetComplexVarValue('G', "v", pdReal, pdImag);
          }); }},
    {"qxGetNumArrayElement", [] { return qxGetNumArrayElement('G', "v", 1, 0, 0, 0, 0, 0, 0) == 0.0; }},
    {"qxGetBoolArrayElement", [] { return !qxGetBoolArrayElement('G', "v", 1, 0, 0, 0, 0, 0, 0); }},
    {"qxGetStrArrayElement", [] { return qxGetStrArrayElement('G', "v", 1, 0, 0, 0, 0, 0, 0) == nullptr; }},
    {"qxGetComplexArrayElement",
     [] { return IsNeutralComplexRead([](double* pdReal, double* pdImag) {
              return qxGetComplexArrayElement('G', "v", pdReal, pdImag, 1, 0, 0, 0, 0, 0, 0);
          }); }},
    {"qxGetVarType", [] { return qxGetVarType('G', "v") == 'X'; }},
    {"qxGetVarHandle", [] { return qxGetVarHandle('G', "v") == 0; }},
    {"qxIsSymbol", [] { return !qxIsSymbol('G', "+"); }},
    {"qxIsOp", [] { return !qxIsOp('G', "+"); }},
    {"qxIsVar", [] { return !qxIsVar('G', "v"); }},
    {"qxIsArray", [] { return !qxIsArray('G', "v"); }},
    {"qxDeleteVar", [] { return qxDeleteVar('G', "v") == 3010; }},
};

// Every by-handle variable call on 'ullHandle', with whether it gave the neutral
// value of a handle that reaches no variable.
struct SNeutralHandleCall {
    const char* pszCall;
    bool (*pfnIsNeutral)(QXHandle);
};

inline const SNeutralHandleCall kVariableHandleNeutrals[] = {
    {"qxGetNumVarValueByHandle", [](QXHandle h) { return qxGetNumVarValueByHandle(h) == 0.0; }},
    {"qxGetBoolVarValueByHandle", [](QXHandle h) { return !qxGetBoolVarValueByHandle(h); }},
    {"qxGetStrVarValueByHandle", [](QXHandle h) { return qxGetStrVarValueByHandle(h) == nullptr; }},
    {"qxGetComplexVarValueByHandle",
     [](QXHandle h) { return IsNeutralComplexRead([h](double* pdReal, double* pdImag) {
                          return qxGetComplexVarValueByHandle(h, pdReal, pdImag);
                      }); }},
    {"qxSetNumVarByHandle", [](QXHandle h) { return !qxSetNumVarByHandle(h, 1.0); }},
    {"qxSetRealVarByHandle", [](QXHandle h) { return !qxSetRealVarByHandle(h, 1.0); }},
    {"qxSetImagVarByHandle", [](QXHandle h) { return !qxSetImagVarByHandle(h, 1.0); }},
    {"qxSetComplexVarByHandle", [](QXHandle h) { return !qxSetComplexVarByHandle(h, 1.0, 2.0); }},
    {"qxSetBoolVarByHandle", [](QXHandle h) { return !qxSetBoolVarByHandle(h, true); }},
    {"qxSetStrVarByHandle", [](QXHandle h) { return !qxSetStrVarByHandle(h, "abc"); }},
    {"qxGetNumArrayElementByHandle",
     [](QXHandle h) { return qxGetNumArrayElementByHandle(h, 1, 0, 0, 0, 0, 0, 0) == 0.0; }},
    {"qxGetBoolArrayElementByHandle",
     [](QXHandle h) { return !qxGetBoolArrayElementByHandle(h, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxGetStrArrayElementByHandle",
     [](QXHandle h) { return qxGetStrArrayElementByHandle(h, 1, 0, 0, 0, 0, 0, 0) == nullptr; }},
    {"qxGetComplexArrayElementByHandle",
     [](QXHandle h) { return IsNeutralComplexRead([h](double* pdReal, double* pdImag) {
                          return qxGetComplexArrayElementByHandle(h, pdReal, pdImag, 1, 0, 0, 0, 0, 0, 0);
                      }); }},
    {"qxSetNumArrayElementByHandle",
     [](QXHandle h) { return !qxSetNumArrayElementByHandle(h, 1.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetRealArrayElementByHandle",
     [](QXHandle h) { return !qxSetRealArrayElementByHandle(h, 1.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetImagArrayElementByHandle",
     [](QXHandle h) { return !qxSetImagArrayElementByHandle(h, 1.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetComplexArrayElementByHandle",
     [](QXHandle h) { return !qxSetComplexArrayElementByHandle(h, 1.0, 2.0, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetBoolArrayElementByHandle",
     [](QXHandle h) { return !qxSetBoolArrayElementByHandle(h, true, 1, 0, 0, 0, 0, 0, 0); }},
    {"qxSetStrArrayElementByHandle",
     [](QXHandle h) { return !qxSetStrArrayElementByHandle(h, "abc", 1, 0, 0, 0, 0, 0, 0); }},
    {"qxGetVarTypeByHandle", [](QXHandle h) { return qxGetVarTypeByHandle(h) == 'X'; }},
    {"qxIsVarHandle", [](QXHandle h) { return !qxIsVarHandle(h); }},
    {"qxIsArrayHandle", [](QXHandle h) { return !qxIsArrayHandle(h); }},
};

// Every by-handle call on 'ullHandle' gives its neutral value.
inline void ExpectNoVariableReached(QXHandle ullHandle)
{
    for (const SNeutralHandleCall& c : kVariableHandleNeutrals) {
        SCOPED_TRACE(c.pszCall);
        EXPECT_TRUE(c.pfnIsNeutral(ullHandle));
    }
}
