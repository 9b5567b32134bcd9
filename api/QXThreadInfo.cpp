// CQXThreadInfo: a thread's current context and its lock, its private contexts and
// its settings mirror; and CreateExecutor and DeleteExecutor, which every creator
// and every destroyer of a context uses.

#include "QXThreadInfo.h"

#include "QXInterface.h"
#include "QXObjectChain.h"
#include "QXThreadStripe.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// What a thread remembers of its own record. Constant-initialised, so that reaching
// it takes no test of a guard.
struct SOwnRecord {
    CQXThreadInfo* pInfo = nullptr;
    unsigned long ulGeneration = 0;
    // The current context when it is one of the record's private contexts.
    CQXExecutor* pPrivateCurrent = nullptr;
};
thread_local constinit SOwnRecord tOwnRecord;

// Starts at 1, so that a thread that remembers nothing never matches it.
std::atomic<unsigned long> ulRecordGeneration{1};

// Lookups in progress, one counter per thread stripe, so that a reset can wait for
// those that might pin a context it is about to delete.
SQXStripeCounter aLookupMarks[kThreadStripeCount];

bool IsOneOf(char cLetter, const char* pszSet)
{
    return cLetter != '\0' && std::strchr(pszSet, cLetter) != nullptr;
}

SQXSettingsMirror ReadSettings(const CQXExecutor& executor)
{
    SQXSettingsMirror tSettings;
    tSettings.bAllowImpliedMult = executor.GetAllowImpliedMult();
    tSettings.cRadixMark = executor.GetRadixMark();
    tSettings.cQuoteMark = executor.GetQuoteMark();
    tSettings.cBooleanTrue = executor.GetBooleanTrue();
    tSettings.bInvertArrayIndices = executor.GetInvertArrayIndices();
    tSettings.cNumberBase = executor.GetNumberBase();
    tSettings.cAngleUnit = executor.GetAngleUnit();
    tSettings.bAllowComplexResults = executor.GetAllowComplexResults();
    tSettings.bForceComplexResults = executor.GetForceComplexResults();
    tSettings.cCoordinateFormat = executor.GetCoordinateFormat();
    tSettings.cDefaultVariableScope = executor.GetDefaultVariableScope();
    tSettings.nFormattedResultPrecisionLimit = executor.GetFormattedResultPrecisionLimit();
    return tSettings;
}

// Runs before Initialize, so that the creation-time settings take. Allow comes before
// force: with both on in a private context's source, the context forces.
void ApplySettings(CQXExecutor& executor, const SQXSettingsMirror& tSettings, EQXContextKind eKind)
{
    bool bPublic = eKind == EQXContextKind::Public;
    bool bPrivate = eKind == EQXContextKind::Private;
    executor.SetAllowImpliedMult(tSettings.bAllowImpliedMult);
    executor.SetRadixMark(tSettings.cRadixMark);
    executor.SetQuoteMark(tSettings.cQuoteMark);
    executor.SetBooleanTrue(tSettings.cBooleanTrue);
    if (!bPublic)
        executor.SetInvertArrayIndices(tSettings.bInvertArrayIndices);
    executor.SetNumberBase(tSettings.cNumberBase);
    // The constructor leaves the angle factors at 1.0; this sets them with the letter.
    executor.SetAngleUnit(tSettings.cAngleUnit);
    executor.SetCoordinateFormat(tSettings.cCoordinateFormat);
    executor.SetAllowComplexResults(tSettings.bAllowComplexResults);
    if (bPrivate)
        executor.SetForceComplexResults(tSettings.bForceComplexResults);
    if (!bPublic)
        executor.SetDefaultVariableScope(tSettings.cDefaultVariableScope);
    if (bPrivate)
        executor.SetFormattedResultPrecisionLimit(tSettings.nFormattedResultPrecisionLimit);
}

// The handles of the parsed expressions 'context' keeps name nothing from here on.
// The thread is inside the context, where expressions are parsed and deleted.
void WithdrawParsedExpressions(CQXExecutor& context)
{
    for (CQXLinkedObject* pChild = context.GetFirstChildObject(); pChild; pChild = pChild->GetNextObject())
        pChild->WithdrawHandle();
}

// The settings of a context, read inside it: a running expression may change them.
SQXSettingsMirror ReadSettingsInside(CQXExecutor& executor)
{
    CQXContextEntry tEntry(executor.GetOwner());
    return ReadSettings(executor);
}

}  // namespace

CQXExecutor* CreateExecutor(const char* pszName, const SQXSettingsMirror& tSettings, EQXContextKind eKind)
{
    if (!pszName)
        return nullptr;
    auto* pExecutor = new (std::nothrow) CQXExecutor();
    if (!pExecutor)
        return nullptr;
    pExecutor->SetObjectName(pszName);
    ApplySettings(*pExecutor, tSettings, eKind);
    // A name that could not be stored would leave a context nobody can find.
    if (std::strcmp(pExecutor->GetObjectName(), pszName) != 0 || !pExecutor->Initialize()) {
        delete pExecutor;
        return nullptr;
    }
    return pExecutor;
}

// A call by handle reaches the context through an expression's slot, and the fast
// one holds no pin and takes no locked instruction. So the destroyer waits for the
// call inside, and from inside makes the expressions unreachable and closes the
// context: it is given to no thread any more, and a call that takes the owner word
// afterwards does nothing there. Then it waits out the lookups that found an
// expression before, and the pins they took: a lookup that got in by the gift did
// so before the destroyer's entry, which waited for it to leave; any other holds a
// pin until it has left.
void DeleteExecutor(CQXExecutor* pExecutor)
{
    if (!pExecutor)
        return;
    CQXContextOwner& owner = pExecutor->GetOwner();
    pExecutor->GetUsers().Retire();
    {
        CQXContextEntry tInside(owner);
        owner.Close();
        WithdrawParsedExpressions(*pExecutor);
    }
    WaitOutLookupWindows();
    pExecutor->GetUsers().WaitUntilUnused();
    delete pExecutor;
}

void ForgetOtherThreadsIn(CQXExecutor& context)
{
    context.GetOwner().ForgetOtherThreads();
    context.GetUsers().ForgetUsers();
}

CQXThreadInfo* FindOwnThreadInfo()
{
    if (!tOwnRecord.pInfo || tOwnRecord.ulGeneration != ulRecordGeneration.load(std::memory_order_acquire))
        return nullptr;
    return tOwnRecord.pInfo;
}

void RememberOwnThreadInfo(CQXThreadInfo* pInfo)
{
    tOwnRecord.pInfo = pInfo;
    tOwnRecord.ulGeneration = ulRecordGeneration.load(std::memory_order_relaxed);
    tOwnRecord.pPrivateCurrent = nullptr;
}

// The mark and the generation pair as in Dekker's algorithm: either the reset sees
// the mark and waits, or the lookup sees the new generation and pins nothing.
CQXContextPin PinOwnPrivateContext()
{
    if (!tOwnRecord.pPrivateCurrent)
        return CQXContextPin();
    std::atomic<long>& lLookups = aLookupMarks[ThreadStripe()].lCount;
    lLookups.fetch_add(1, std::memory_order_seq_cst);
    CQXContextPin tContext;
    if (tOwnRecord.pInfo && tOwnRecord.ulGeneration == ulRecordGeneration.load(std::memory_order_seq_cst))
        tContext = CQXContextPin(tOwnRecord.pPrivateCurrent);
    lLookups.fetch_sub(1, std::memory_order_release);
    return tContext;
}

void ForgetAllThreadInfos()
{
    ulRecordGeneration.fetch_add(1, std::memory_order_seq_cst);
    for (const SQXStripeCounter& tMark : aLookupMarks)
        while (tMark.lCount.load(std::memory_order_seq_cst) != 0)
            ;  // a pin is a few instructions away
    tOwnRecord = SOwnRecord{};
}

void ForgetOtherThreadsPins()
{
    for (SQXStripeCounter& tMark : aLookupMarks)
        tMark.lCount.store(0, std::memory_order_relaxed);
}

void CQXThreadInfo::RememberCurrent(CQXExecutor* pExecutor) const
{
    if (tOwnRecord.pInfo == this && IsThread(pthread_self()))
        tOwnRecord.pPrivateCurrent = pExecutor && IsExecutor(pExecutor) ? pExecutor : nullptr;
}

CQXThreadInfo::CQXThreadInfo(pthread_t tThreadID)
    : m_tThreadID(tThreadID)
{
    SetObjectTag("__OLOTI__");
}

CQXThreadInfo::~CQXThreadInfo()
{
    ForEachInChain(DetachChain(m_pFirstExecutor, m_pLastExecutor), DeleteExecutor);
}

bool CQXThreadInfo::IsLocked() const
{
    CQXListHold tHold(uGetThreadListMutex());
    return m_bLocked;
}

SQXSettingsMirror CQXThreadInfo::GetSettings() const
{
    CQXContextPin tContext;
    {
        CQXListHold tHold(uGetThreadListMutex());
        if (!m_pExecutor)
            return m_tMirror;
        tContext = CQXContextPin(m_pExecutor);
    }
    return ReadSettingsInside(*tContext);
}

SQXSettingsMirror CQXThreadInfo::GetMirror() const
{
    CQXListHold tHold(uGetThreadListMutex());
    return m_tMirror;
}

template <typename F>
void CQXThreadInfo::StoreCreationSetting(F fnStore)
{
    CQXListHold tHold(uGetThreadListMutex());
    if (!m_pExecutor)
        fnStore(m_tMirror);
}

template <typename S, typename F>
void CQXThreadInfo::StoreRunTimeSetting(S fnStore, F fnForward)
{
    CQXContextPin tContext;
    {
        CQXListHold tHold(uGetThreadListMutex());
        fnStore(m_tMirror);
        tContext = CQXContextPin(m_pExecutor);
    }
    if (tContext) {
        CQXContextEntry tEntry(tContext->GetOwner());
        fnForward(*tContext);
    }
}

void CQXThreadInfo::SetAllowImpliedMult(bool bAllow)
{
    StoreCreationSetting([=](SQXSettingsMirror& tMirror) { tMirror.bAllowImpliedMult = bAllow; });
}

void CQXThreadInfo::SetRadixMark(char cRadixMark)
{
    StoreCreationSetting([=](SQXSettingsMirror& tMirror) {
        if (IsOneOf(cRadixMark, "PC"))
            tMirror.cRadixMark = cRadixMark;
    });
}

void CQXThreadInfo::SetQuoteMark(char cQuoteMark)
{
    StoreCreationSetting([=](SQXSettingsMirror& tMirror) {
        if (IsOneOf(cQuoteMark, "12"))
            tMirror.cQuoteMark = cQuoteMark;
    });
}

void CQXThreadInfo::SetBooleanTrue(char cBooleanTrue)
{
    StoreCreationSetting([=](SQXSettingsMirror& tMirror) {
        if (IsOneOf(cBooleanTrue, "CN"))
            tMirror.cBooleanTrue = cBooleanTrue;
    });
}

void CQXThreadInfo::SetInvertArrayIndices(bool bInvert)
{
    StoreCreationSetting([=](SQXSettingsMirror& tMirror) { tMirror.bInvertArrayIndices = bInvert; });
}

void CQXThreadInfo::SetNumberBase(char cNumberBase)
{
    StoreAndForwardLetter(&SQXSettingsMirror::cNumberBase, cNumberBase, "BODTH", &CQXExecutor::SetNumberBase);
}

void CQXThreadInfo::SetAngleUnit(char cAngleUnit)
{
    StoreAndForwardLetter(&SQXSettingsMirror::cAngleUnit, cAngleUnit, "DGMR", &CQXExecutor::SetAngleUnit);
}

void CQXThreadInfo::SetCoordinateFormat(char cFormat)
{
    StoreAndForwardLetter(&SQXSettingsMirror::cCoordinateFormat, cFormat, "RP", &CQXExecutor::SetCoordinateFormat);
}

void CQXThreadInfo::StoreAndForwardLetter(char SQXSettingsMirror::*pcMirror, char cLetter, const char* pszSet,
                                          void (CQXExecutor::*pfnSetter)(char))
{
    StoreRunTimeSetting(
        [=](SQXSettingsMirror& tMirror) {
            if (IsOneOf(cLetter, pszSet))
                tMirror.*pcMirror = cLetter;
        },
        [=](CQXExecutor& executor) { (executor.*pfnSetter)(cLetter); });
}

void CQXThreadInfo::SetDefaultVariableScope(char cScope)
{
    char cStored = IsOneOf(cScope, "CGL") ? cScope : 'L';
    StoreRunTimeSetting([=](SQXSettingsMirror& tMirror) { tMirror.cDefaultVariableScope = cStored; },
                        [=](CQXExecutor& executor) { executor.SetDefaultVariableScope(cStored); });
}

void CQXThreadInfo::SetFormattedResultPrecisionLimit(int nPrecision)
{
    int nStored = 0;
    StoreRunTimeSetting(
        [&](SQXSettingsMirror& tMirror) {
            if (nPrecision >= 0)
                tMirror.nFormattedResultPrecisionLimit = nPrecision;
            nStored = tMirror.nFormattedResultPrecisionLimit;
        },
        [&](CQXExecutor& executor) { executor.SetFormattedResultPrecisionLimit(nStored); });
}

void CQXThreadInfo::SetAllowComplexResults(bool bAllow)
{
    StoreRunTimeSetting([=](SQXSettingsMirror& tMirror) { tMirror.bAllowComplexResults = bAllow; },
                        [=](CQXExecutor& executor) { executor.SetAllowComplexResults(bAllow); });
}

void CQXThreadInfo::SetForceComplexResults(bool bForce)
{
    StoreRunTimeSetting([=](SQXSettingsMirror& tMirror) { tMirror.bForceComplexResults = bForce; },
                        [=](CQXExecutor& executor) { executor.SetForceComplexResults(bForce); });
}

// The lock wait is a cancellation point, and the unwinding runs the pin's release
// in the caller. This frame, between the two, keeps no addressable local: the poison
// AddressSanitizer leaves in an unwound frame breaks its own runtime when the
// caller's cleanup then runs over it.
bool CQXThreadInfo::SetExecutor(const CQXContextPin& tContext, bool bLock)
{
    CQXExecutor* pExecutor = tContext.Get();
    if (!pExecutor)
        return HasExecutor();
    bool bWait = PrepareToSelect(pExecutor, bLock);
    if (bWait)
        pExecutor->AcquireExecutor();
    return FinishSelecting(pExecutor, bWait);
}

bool CQXThreadInfo::HasExecutor() const
{
    CQXListHold tHold(uGetThreadListMutex());
    return m_pExecutor != nullptr;
}

bool CQXThreadInfo::PrepareToSelect(CQXExecutor* pExecutor, bool bLock)
{
    CQXListHold tHold(uGetThreadListMutex());
    // Waiting for one lock while holding another could wait for ever.
    if (pExecutor != m_pExecutor)
        ReleaseHeldLock();
    // The lock is not recursive: asking again for a lock held already would wait for
    // ever.
    return bLock && !m_bLocked;
}

bool CQXThreadInfo::FinishSelecting(CQXExecutor* pExecutor, bool bLocked)
{
    SQXSettingsMirror tSettings = ReadSettingsInside(*pExecutor);
    CQXListHold tHold(uGetThreadListMutex());
    // A destroyer clears the records that hold the context after it has retired it;
    // a record that comes later must not take it.
    if (pExecutor->GetUsers().IsRetired()) {
        if (bLocked)
            pExecutor->ReleaseExecutor();
        return false;
    }
    if (pExecutor != m_pExecutor) {
        ReleaseHeldLock();
        m_pExecutor = pExecutor;
    }
    RememberCurrent(m_pExecutor);
    m_bLocked = m_bLocked || bLocked;
    m_tMirror = tSettings;
    return true;
}

void CQXThreadInfo::ClearExecutor()
{
    CQXListHold tHold(uGetThreadListMutex());
    ClearExecutorLocked();
}

void CQXThreadInfo::ClearExecutorLocked()
{
    ReleaseHeldLock();
    m_pExecutor = nullptr;
    RememberCurrent(nullptr);
    m_tMirror = SQXSettingsMirror();
}

bool CQXThreadInfo::LockExecutor()
{
    CQXContextPin tContext;
    {
        CQXListHold tHold(uGetThreadListMutex());
        if (!m_pExecutor)
            return false;
        if (m_bLocked)
            return true;
        tContext = CQXContextPin(m_pExecutor);
    }
    tContext->AcquireExecutor();
    CQXListHold tHold(uGetThreadListMutex());
    // The context was destroyed while the thread waited: the destroyer cleared the
    // record.
    if (m_pExecutor != tContext.Get()) {
        tContext->ReleaseExecutor();
        return false;
    }
    m_bLocked = true;
    return true;
}

bool CQXThreadInfo::UnlockExecutor()
{
    CQXListHold tHold(uGetThreadListMutex());
    if (!m_pExecutor)
        return false;
    ReleaseHeldLock();
    return true;
}

void CQXThreadInfo::ReleaseHeldLock()
{
    if (!m_bLocked)
        return;
    m_pExecutor->ReleaseExecutor();
    m_bLocked = false;
}

void CQXThreadInfo::ForgetOtherThreadsInExecutors()
{
    for (CQXExecutor* pExecutor = m_pFirstExecutor; pExecutor; pExecutor = NextInChain(pExecutor))
        ForgetOtherThreadsIn(*pExecutor);
}

CQXExecutor* CQXThreadInfo::FindExecutor(const char* pszName) const
{
    if (!pszName)
        return nullptr;
    for (CQXExecutor* pExecutor = m_pFirstExecutor; pExecutor; pExecutor = NextInChain(pExecutor))
        if (std::strcmp(pExecutor->GetObjectName(), pszName) == 0)
            return pExecutor;
    return nullptr;
}

bool CQXThreadInfo::IsExecutor(const CQXLinkedObject* pObject) const
{
    for (CQXExecutor* pExecutor = m_pFirstExecutor; pExecutor; pExecutor = NextInChain(pExecutor))
        if (pExecutor == pObject)
            return true;
    return false;
}

CQXExecutor* CQXThreadInfo::AddExecutor(const char* pszName)
{
    if (CQXExecutor* pExecutor = FindExecutor(pszName))
        return pExecutor;
    CQXExecutor* pExecutor = CreateExecutor(pszName, GetMirror(), EQXContextKind::Private);
    if (pExecutor)
        AppendToChain(m_pFirstExecutor, m_pLastExecutor, pExecutor);
    return pExecutor;
}

bool CQXThreadInfo::DropExecutor(const char* pszName)
{
    CQXExecutor* pExecutor = FindExecutor(pszName);
    if (!pExecutor || !pExecutor->AllowsDeletion())
        return false;
    {
        CQXListHold tHold(uGetThreadListMutex());
        if (pExecutor == m_pExecutor)
            ClearExecutorLocked();
    }
    UnlinkFromChain(m_pFirstExecutor, m_pLastExecutor, pExecutor);
    DeleteExecutor(pExecutor);
    return true;
}
