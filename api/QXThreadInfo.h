// CQXThreadInfo: the interface's record of one host thread: its current context and
// whether it holds that context's lock, its private contexts, and the mirror of the
// twelve settings that contexts the thread creates start from.
#pragma once

#include "QXExecutor.h"
#include "QXLinkedObject.h"

#include <pthread.h>

#include <atomic>

// The twelve settings a thread record mirrors, with the defaults of a new context.
struct SQXSettingsMirror {
    bool bAllowImpliedMult = true;
    char cRadixMark = 'P';
    char cQuoteMark = '2';
    char cBooleanTrue = 'C';
    bool bInvertArrayIndices = false;
    char cNumberBase = 'D';
    char cAngleUnit = 'D';
    bool bAllowComplexResults = false;
    bool bForceComplexResults = false;
    char cCoordinateFormat = 'R';
    char cDefaultVariableScope = 'L';
    int nFormattedResultPrecisionLimit = CQXExecutor::kDefaultPrecisionLimit;
};

// Which settings a new context takes from its creator.
enum class EQXContextKind {
    Primary,  // all but force complex results and the precision limit
    Public,   // neither those nor invert array indices and the default variable scope
    Private,  // all twelve
};

// A new context named 'pszName' with the settings of its kind taken from
// 'tSettings', its angle unit applied, and initialised; null when it cannot be made.
CQXExecutor* CreateExecutor(const char* pszName, const SQXSettingsMirror& tSettings, EQXContextKind eKind);

class CQXThreadInfo : public CQXLinkedObject {
public:
    explicit CQXThreadInfo(pthread_t tThreadID);
    // Releases a held context lock, then deletes the private contexts first to last.
    ~CQXThreadInfo() override;

    bool IsThread(pthread_t tThreadID) const { return pthread_equal(m_tThreadID, tThreadID) != 0; }

    // The thread's current context, null when it has none. Other threads read it
    // under the thread-list mutex when a public context goes away.
    CQXExecutor* GetExecutor() const { return m_pExecutor.load(std::memory_order_acquire); }
    bool IsLocked() const { return m_bLocked; }

    // The current context's settings when there is one, else the mirror.
    SQXSettingsMirror GetSettings() const;
    // The mirror itself, whatever the current context says.
    const SQXSettingsMirror& GetMirror() const { return m_tMirror; }

    bool GetAllowImpliedMult() const { return GetSettings().bAllowImpliedMult; }
    char GetRadixMark() const { return GetSettings().cRadixMark; }
    char GetQuoteMark() const { return GetSettings().cQuoteMark; }
    char GetBooleanTrue() const { return GetSettings().cBooleanTrue; }
    bool GetInvertArrayIndices() const { return GetSettings().bInvertArrayIndices; }
    char GetNumberBase() const { return GetSettings().cNumberBase; }
    char GetAngleUnit() const { return GetSettings().cAngleUnit; }
    bool GetAllowComplexResults() const { return GetSettings().bAllowComplexResults; }
    bool GetForceComplexResults() const { return GetSettings().bForceComplexResults; }
    char GetCoordinateFormat() const { return GetSettings().cCoordinateFormat; }
    char GetDefaultVariableScope() const { return GetSettings().cDefaultVariableScope; }
    int GetFormattedResultPrecisionLimit() const { return GetSettings().nFormattedResultPrecisionLimit; }

    // Creation-time settings: stored in the mirror only while there is no current
    // context (a context's own ones are frozen); letters outside a set are ignored.
    void SetAllowImpliedMult(bool bAllow);
    void SetRadixMark(char cRadixMark);      // 'P', 'C'
    void SetQuoteMark(char cQuoteMark);      // '1', '2'
    void SetBooleanTrue(char cBooleanTrue);  // 'C', 'N'
    void SetInvertArrayIndices(bool bInvert);

    // Run-time settings: a valid value goes into the mirror, and the setting is
    // passed on to the current context.
    void SetNumberBase(char cNumberBase);    // 'B', 'O', 'D', 'T', 'H'; passed on unchanged
    void SetAngleUnit(char cAngleUnit);      // 'D', 'G', 'M', 'R'; passed on unchanged
    void SetCoordinateFormat(char cFormat);  // 'R', 'P'; passed on unchanged
    // 'C', 'G' or 'L'; any other letter stores 'L'. The stored letter is passed on.
    void SetDefaultVariableScope(char cScope);
    // A negative value is ignored; the stored value is passed on either way.
    void SetFormattedResultPrecisionLimit(int nPrecision);
    void SetAllowComplexResults(bool bAllow);
    void SetForceComplexResults(bool bForce);

    // Makes 'pExecutor' current, first waiting for its lock when 'bLock' is set, and
    // copies its settings into the mirror. A lock held on another context is
    // released first; a lock already held on this one stays held. Null changes
    // nothing. Returns whether a context is current.
    bool SetExecutor(CQXExecutor* pExecutor, bool bLock);
    // Releases a held lock, forgets the current context and puts the mirror back to
    // the defaults. The private contexts stay.
    void ClearExecutor();
    // Waits for the current context's lock unless it is held already; false without
    // a current context.
    bool LockExecutor();
    // Releases the current context's lock when it is held; false without a current
    // context.
    bool UnlockExecutor();

    // Private contexts, matched by exact name.
    CQXExecutor* FindExecutor(const char* pszName) const;
    bool IsExecutor(const CQXLinkedObject* pObject) const;
    // The private context named 'pszName', created from the mirror and initialised
    // when there is none; not made current. Null when it cannot be made.
    CQXExecutor* AddExecutor(const char* pszName);
    // Deletes the private context named 'pszName', clearing the record first when it
    // is the current one; false when there is none or an evaluation runs in it.
    bool DropExecutor(const char* pszName);

private:
    // Stores 'cLetter' in 'cMirror' when 'pszSet' holds it, and hands it unchanged to
    // the current context's setter, which applies its own set.
    void StoreAndForwardLetter(char& cMirror, char cLetter, const char* pszSet,
                               void (CQXExecutor::*pfnSetter)(char));
    // The lock held on the current context, given back before it stops being current.
    void ReleaseHeldLock();

    const pthread_t m_tThreadID;
    std::atomic<CQXExecutor*> m_pExecutor{nullptr};
    bool m_bLocked = false;
    CQXExecutor* m_pFirstExecutor = nullptr;
    CQXExecutor* m_pLastExecutor = nullptr;
    SQXSettingsMirror m_tMirror;
};
