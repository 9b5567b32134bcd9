// CQXThreadInfo: the interface's record of one host thread: its current context and
// whether it holds that context's lock, its private contexts, and the mirror of the
// twelve settings that contexts the thread creates start from.
#pragma once

#include "QXContextPin.h"
#include "QXExecutor.h"
#include "QXLinkedObject.h"

#include <pthread.h>

#include <cstddef>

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

// The texts the two context-name functions hand to the host, a buffer each in the
// record: at most 127 characters and a terminator.
enum class EQXNameText { CurrentContext, Context, Count };
constexpr std::size_t kContextNameCapacity = 128;

// Which settings a new context takes from its creator.
enum class EQXContextKind {
    Primary,  // all but force complex results and the precision limit
    Public,   // neither those nor invert array indices and the default variable scope
    Private,  // all twelve
};

// A new context named 'pszName' with the settings of its kind taken from
// 'tSettings', its angle unit applied, and initialised; null when it cannot be made.
CQXExecutor* CreateExecutor(const char* pszName, const SQXSettingsMirror& tSettings, EQXContextKind eKind);
// Deletes a context that no list holds any more, once the calls that hold it are
// done and a thread that reached it by a handle has left it.
void DeleteExecutor(CQXExecutor* pExecutor);
// In the child of a fork made outside any call, where only the forking thread
// lives: the context is held, given and used by no other thread.
void ForgetOtherThreadsIn(CQXExecutor& context);

// The record's own thread calls its operations. The current context, the lock flag
// and the mirror are also cleared by a thread that destroys the current context, so
// the operations read and write them under the thread-list mutex; they never hold
// it while they wait for a lock or work inside a context.
class CQXThreadInfo : public CQXLinkedObject {
public:
    explicit CQXThreadInfo(pthread_t tThreadID);
    // Deletes the private contexts first to last. The record is off the thread list
    // and cleared by then.
    ~CQXThreadInfo() override;

    bool IsThread(pthread_t tThreadID) const { return pthread_equal(m_tThreadID, tThreadID) != 0; }

    bool IsLocked() const;

    // The current context's settings (read inside it, where a running expression may
    // change them) when there is one, else the mirror.
    SQXSettingsMirror GetSettings() const;
    // The mirror itself, whatever the current context says.
    SQXSettingsMirror GetMirror() const;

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
    // passed on to the current context, inside it.
    void SetNumberBase(char cNumberBase);    // 'B', 'O', 'D', 'T', 'H'; passed on unchanged
    void SetAngleUnit(char cAngleUnit);      // 'D', 'G', 'M', 'R'; passed on unchanged
    void SetCoordinateFormat(char cFormat);  // 'R', 'P'; passed on unchanged
    // 'C', 'G' or 'L'; any other letter stores 'L'. The stored letter is passed on.
    void SetDefaultVariableScope(char cScope);
    // A negative value is ignored; the stored value is passed on either way.
    void SetFormattedResultPrecisionLimit(int nPrecision);
    void SetAllowComplexResults(bool bAllow);
    void SetForceComplexResults(bool bForce);

    // Makes the pinned context current, first waiting for its lock when 'bLock' is
    // set, and copies its settings into the mirror. A lock held on another context is
    // released first; a lock already held on this one stays held. An empty pin
    // changes nothing. False when the context was destroyed meanwhile (nothing is
    // held then), else whether a context is current.
    bool SetExecutor(const CQXContextPin& tContext, bool bLock);
    // Releases a held lock, forgets the current context and puts the mirror back to
    // the defaults. The private contexts stay.
    void ClearExecutor();
    // Waits for the current context's lock unless it is held already; false without
    // a current context, or when it was destroyed while the thread waited.
    bool LockExecutor();
    // Releases the current context's lock when it is held; false without a current
    // context.
    bool UnlockExecutor();

    // Private contexts, matched by exact name. Only the record's thread uses them.
    CQXExecutor* FindExecutor(const char* pszName) const;
    bool IsExecutor(const CQXLinkedObject* pObject) const;
    // The private context named 'pszName', created from the mirror and initialised
    // when there is none; not made current. Null when it cannot be made.
    CQXExecutor* AddExecutor(const char* pszName);
    // Deletes the private context named 'pszName', clearing the record first when it
    // is the current one; false when there is none, or when the thread runs inside
    // it (a host callback of its evaluation), the last error being 3440 then.
    bool DropExecutor(const char* pszName);

    // The buffer of 'eText', which the next call of the same function on the thread
    // overwrites.
    char* GetNameText(EQXNameText eText) { return m_aszNameTexts[static_cast<int>(eText)]; }

    // ForgetOtherThreadsIn each private context, for the child of a fork.
    void ForgetOtherThreadsInExecutors();

    // For the holder of the thread-list mutex.
    CQXExecutor* GetExecutorLocked() const { return m_pExecutor; }
    const SQXSettingsMirror& GetMirrorLocked() const { return m_tMirror; }
    void ClearExecutorLocked();

private:
    // 'fnStore' changes the mirror while there is no current context.
    template <typename F>
    void StoreCreationSetting(F fnStore);
    // 'fnStore' changes the mirror; then 'fnForward' passes the setting on inside the
    // current context, if any.
    template <typename S, typename F>
    void StoreRunTimeSetting(S fnStore, F fnForward);
    // Stores 'cLetter' in the mirror field 'pcMirror' names when 'pszSet' holds it,
    // and hands it unchanged to the current context's setter, which applies its own
    // set.
    void StoreAndForwardLetter(char SQXSettingsMirror::*pcMirror, char cLetter, const char* pszSet,
                               void (CQXExecutor::*pfnSetter)(char));
    // The lock held on the current context, given back before it stops being
    // current. The thread-list mutex is held.
    void ReleaseHeldLock();
    bool HasExecutor() const;
    // SetExecutor's steps before and after the wait for the lock: whether to wait,
    // and making the context current (false when it was destroyed meanwhile).
    bool PrepareToSelect(CQXExecutor* pExecutor, bool bLock);
    bool FinishSelecting(CQXExecutor* pExecutor, bool bLocked);

    // Tells the record's thread whether its current context is a private one, when
    // the record's thread itself made 'pExecutor' current (or none).
    void RememberCurrent(CQXExecutor* pExecutor) const;

    const pthread_t m_tThreadID;
    // Guarded by the thread-list mutex.
    CQXExecutor* m_pExecutor = nullptr;
    bool m_bLocked = false;
    SQXSettingsMirror m_tMirror;
    // The record's thread alone.
    CQXExecutor* m_pFirstExecutor = nullptr;
    CQXExecutor* m_pLastExecutor = nullptr;
    char m_aszNameTexts[static_cast<int>(EQXNameText::Count)][kContextNameCapacity] = {};
};

// The calling thread's own record, remembered in the thread so that finding it
// takes no mutex. A remembered record counts only while the record generation it
// was remembered under stands: deleting other threads' records (a reset) advances it.
// The record, when the calling thread remembers one that still counts; else null.
CQXThreadInfo* FindOwnThreadInfo();
// Remembers 'pInfo' (null forgets) as the calling thread's record, under the
// current generation. The thread-list mutex is held.
void RememberOwnThreadInfo(CQXThreadInfo* pInfo);
// The calling thread's current context pinned, when it is one of its private
// contexts, which no other thread deletes except by a reset; else an empty pin.
// No mutex is taken.
CQXContextPin PinOwnPrivateContext();
// Makes every remembered record stale, and returns once no thread is still pinning
// a private context through one: the records are about to be deleted. Called with
// the thread-list mutex held, after the records left the list.
void ForgetAllThreadInfos();
// In the child of a fork: the pins in progress were other threads'.
void ForgetOtherThreadsPins();
