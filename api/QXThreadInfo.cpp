// CQXThreadInfo: a thread's current context and its lock, its private contexts and
// its settings mirror; and CreateExecutor, which every creator of a context uses.

#include "QXThreadInfo.h"

#include "QXObjectChain.h"

#include <cstring>
#include <new>

namespace {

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

CQXThreadInfo::CQXThreadInfo(pthread_t tThreadID)
    : m_tThreadID(tThreadID)
{
    SetObjectTag("__OLOTI__");
}

CQXThreadInfo::~CQXThreadInfo()
{
    ReleaseHeldLock();
    DeleteChain(m_pFirstExecutor, m_pLastExecutor);
}

SQXSettingsMirror CQXThreadInfo::GetSettings() const
{
    const CQXExecutor* pExecutor = GetExecutor();
    return pExecutor ? ReadSettings(*pExecutor) : m_tMirror;
}

void CQXThreadInfo::SetAllowImpliedMult(bool bAllow)
{
    if (!GetExecutor())
        m_tMirror.bAllowImpliedMult = bAllow;
}

void CQXThreadInfo::SetRadixMark(char cRadixMark)
{
    if (!GetExecutor() && IsOneOf(cRadixMark, "PC"))
        m_tMirror.cRadixMark = cRadixMark;
}

void CQXThreadInfo::SetQuoteMark(char cQuoteMark)
{
    if (!GetExecutor() && IsOneOf(cQuoteMark, "12"))
        m_tMirror.cQuoteMark = cQuoteMark;
}

void CQXThreadInfo::SetBooleanTrue(char cBooleanTrue)
{
    if (!GetExecutor() && IsOneOf(cBooleanTrue, "CN"))
        m_tMirror.cBooleanTrue = cBooleanTrue;
}

void CQXThreadInfo::SetInvertArrayIndices(bool bInvert)
{
    if (!GetExecutor())
        m_tMirror.bInvertArrayIndices = bInvert;
}

void CQXThreadInfo::SetNumberBase(char cNumberBase)
{
    StoreAndForwardLetter(m_tMirror.cNumberBase, cNumberBase, "BODTH", &CQXExecutor::SetNumberBase);
}

void CQXThreadInfo::SetAngleUnit(char cAngleUnit)
{
    StoreAndForwardLetter(m_tMirror.cAngleUnit, cAngleUnit, "DGMR", &CQXExecutor::SetAngleUnit);
}

void CQXThreadInfo::SetCoordinateFormat(char cFormat)
{
    StoreAndForwardLetter(m_tMirror.cCoordinateFormat, cFormat, "RP", &CQXExecutor::SetCoordinateFormat);
}

void CQXThreadInfo::StoreAndForwardLetter(char& cMirror, char cLetter, const char* pszSet,
                                          void (CQXExecutor::*pfnSetter)(char))
{
    if (IsOneOf(cLetter, pszSet))
        cMirror = cLetter;
    if (CQXExecutor* pExecutor = GetExecutor())
        (pExecutor->*pfnSetter)(cLetter);
}

void CQXThreadInfo::SetDefaultVariableScope(char cScope)
{
    m_tMirror.cDefaultVariableScope = IsOneOf(cScope, "CGL") ? cScope : 'L';
    if (CQXExecutor* pExecutor = GetExecutor())
        pExecutor->SetDefaultVariableScope(m_tMirror.cDefaultVariableScope);
}

void CQXThreadInfo::SetFormattedResultPrecisionLimit(int nPrecision)
{
    if (nPrecision >= 0)
        m_tMirror.nFormattedResultPrecisionLimit = nPrecision;
    if (CQXExecutor* pExecutor = GetExecutor())
        pExecutor->SetFormattedResultPrecisionLimit(m_tMirror.nFormattedResultPrecisionLimit);
}

void CQXThreadInfo::SetAllowComplexResults(bool bAllow)
{
    m_tMirror.bAllowComplexResults = bAllow;
    if (CQXExecutor* pExecutor = GetExecutor())
        pExecutor->SetAllowComplexResults(bAllow);
}

void CQXThreadInfo::SetForceComplexResults(bool bForce)
{
    m_tMirror.bForceComplexResults = bForce;
    if (CQXExecutor* pExecutor = GetExecutor())
        pExecutor->SetForceComplexResults(bForce);
}

bool CQXThreadInfo::SetExecutor(CQXExecutor* pExecutor, bool bLock)
{
    if (!pExecutor)
        return GetExecutor() != nullptr;
    if (pExecutor != GetExecutor())
        ReleaseHeldLock();
    // The lock is not recursive: asking again for a lock held already would wait for ever.
    if (bLock && !m_bLocked) {
        pExecutor->AcquireExecutor();
        m_bLocked = true;
    }
    m_pExecutor.store(pExecutor, std::memory_order_release);
    m_tMirror = ReadSettings(*pExecutor);
    return true;
}

void CQXThreadInfo::ClearExecutor()
{
    ReleaseHeldLock();
    m_pExecutor.store(nullptr, std::memory_order_release);
    m_tMirror = SQXSettingsMirror();
}

bool CQXThreadInfo::LockExecutor()
{
    CQXExecutor* pExecutor = GetExecutor();
    if (!pExecutor)
        return false;
    if (!m_bLocked) {
        pExecutor->AcquireExecutor();
        m_bLocked = true;
    }
    return true;
}

bool CQXThreadInfo::UnlockExecutor()
{
    if (!GetExecutor())
        return false;
    ReleaseHeldLock();
    return true;
}

void CQXThreadInfo::ReleaseHeldLock()
{
    if (!m_bLocked)
        return;
    GetExecutor()->ReleaseExecutor();
    m_bLocked = false;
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
    CQXExecutor* pExecutor = CreateExecutor(pszName, m_tMirror, EQXContextKind::Private);
    if (pExecutor)
        AppendToChain(m_pFirstExecutor, m_pLastExecutor, pExecutor);
    return pExecutor;
}

bool CQXThreadInfo::DropExecutor(const char* pszName)
{
    CQXExecutor* pExecutor = FindExecutor(pszName);
    if (!pExecutor || !pExecutor->AllowsDeletion())
        return false;
    if (pExecutor == GetExecutor())
        ClearExecutor();
    UnlinkFromChain(m_pFirstExecutor, m_pLastExecutor, pExecutor);
    delete pExecutor;
    return true;
}
