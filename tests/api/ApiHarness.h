// Helpers for tests of the exported interface: a fixture that starts the library and
// resets it afterwards, work on a thread of its own, the context behind a handle,
// and a bounded wait for a context's lock.
#pragma once

#include "QXExecutor.h"
#include "QXInterface.h"
#include "QXThreadInfo.h"
#include "kovra.h"

#include <gtest/gtest.h>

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
