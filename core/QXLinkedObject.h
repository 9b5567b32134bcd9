// CQXLinkedObject: an object in the object tree (parent link, child list, sibling
// links) with a process-wide handle. The first live linked object brings up the
// data space and the handle list; the last one destroyed frees them.
#pragma once

#include "QXHandleList.h"
#include "QXObject.h"

#include <atomic>
#include <cstddef>
#include <new>

class CQXDataSpace;

class CQXLinkedObject : public CQXObject {
public:
    CQXLinkedObject();
    ~CQXLinkedObject() override;

    // Linked objects live in the calling thread's kept blocks (QXObjectBlocks.h), as
    // many as a build makes and drops again. The deleting destructor gives the size
    // of the object's own class.
    static void* operator new(std::size_t cbSize);
    static void* operator new(std::size_t cbSize, const std::nothrow_t&) noexcept;
    static void operator delete(void* pObject, std::size_t cbSize) noexcept;
    // Only for a constructor that throws after the form above.
    static void operator delete(void* pObject, const std::nothrow_t&) noexcept;

    // The parent link finds the root; it does not put this object on the parent's
    // child list.
    void SetParentObject(CQXLinkedObject* pParent);
    CQXLinkedObject* GetParentObject() const { return m_pParentObject; }
    // The topmost ancestor by parent links (this object when it has no parent).
    CQXLinkedObject* GetRootObject() const;
    CQXLinkedObject* CacheRootObject();
    // The root stored when the parent was last set.
    CQXLinkedObject* GetCachedRootObject() const { return m_pRootObject; }

    // The child list expresses ownership; adding a child does not set its parent.
    void AddChildObject(CQXLinkedObject* pChild);
    // Unlinks 'pChild' from the child list; a null or foreign object changes nothing.
    void ReleaseChildObject(CQXLinkedObject* pChild);
    void ReleaseSelf();
    void DestroyChildren();
    // Moves every child of 'pOther', in order, to the end of this child list.
    void AdoptChildren(CQXLinkedObject* pOther);
    // With a null 'pTarget' empties the child list without deleting; else 'pTarget'
    // adopts the children.
    void ReleaseChildren(CQXLinkedObject* pTarget);
    void SetDestroyChildren(bool bDestroy) { m_bDestroyChildren = bDestroy; }

    long GetChildCount() const { return m_lChildCount; }
    long UpdateChildCount();
    CQXLinkedObject* GetFirstChildObject() const { return m_pFirstChild; }
    CQXLinkedObject* GetLastChildObject() const { return m_pLastChild; }
    // The 'lIndex'-th child counting from 1; null when there is none.
    CQXLinkedObject* GetNthChildObject(long lIndex) const;

    // Sibling links double as the links of the system's intrusive lists.
    void SetPreviousObject(CQXLinkedObject* pObject) { m_pPreviousObject = pObject; }
    void SetNextObject(CQXLinkedObject* pObject) { m_pNextObject = pObject; }
    CQXLinkedObject* GetPreviousObject() const { return m_pPreviousObject; }
    CQXLinkedObject* GetNextObject() const { return m_pNextObject; }
    // This object for 'lIndex' below 2, else the object 'lIndex' - 1 steps along
    // the next links; null when the chain is shorter.
    CQXLinkedObject* GetNthSiblingObject(long lIndex);
    CQXLinkedObject* GetFirstSiblingObject();
    CQXLinkedObject* GetLastSiblingObject();

    // The object's handle, assigned on the first request; 0 when none could be
    // assigned. A request reserves no reference on the object.
    unsigned long long GetObjectHandle();
    // Gives back what a handle request took: a request takes no reference (so the
    // variables handed to a host stay deletable), and nothing is released, since the
    // references the object holds are others'. True when the object has a handle.
    bool ReleaseObjectHandle() { return m_ullHandle.load(std::memory_order_acquire) != 0; }
    // The live object named by 'ullHandle', null for 0, a stale or an invalid handle.
    static CQXLinkedObject* GetObject(unsigned long long ullHandle)
    {
        return ullHandle != 0 && sm_pHandleList ? sm_pHandleList->GetObjectFromHandle(ullHandle) : nullptr;
    }
    // The same, kept from destruction until EndUse: a call that works on an object
    // another thread may destroy meanwhile (CQXHandleUse does both).
    static CQXLinkedObject* UseObject(unsigned long long ullHandle);
    void EndUse() { m_lHandleUsers.fetch_sub(1, std::memory_order_release); }
    // Makes the handle name nothing, then waits until no call that found the object
    // through it still uses it. The destructor does it; a class whose own destructor
    // frees what such calls read does it first. Most objects (the values of an
    // evaluation) never get a handle, and nothing found them through one.
    void WithdrawHandle()
    {
        if (m_ullHandle.load(std::memory_order_acquire) != 0)
            RetireHandle();
    }

    static CQXDataSpace* GetDataSpace() { return sm_pDataSpace; }
    static CQXHandleList* GetHandleList() { return sm_pHandleList; }

    // The process-wide services, made by the first live linked object (a data space
    // without paging) and freed by the last one. Made beforehand, they are taken as
    // they are: a data space made with a swap directory pages. Freed only while no
    // linked object lives, whose storage or handles would dangle; false otherwise.
    static void CreateDataSpace(const char* pszDirectory);
    static void CreateHandleList();
    static bool DestroyDataSpace();
    static bool DestroyHandleList();
    // Where the data space's swap file ends; 0 without paging or data space.
    static long GetDataSpaceSize();
    // Pages out every chunk of the data space that it need not keep in memory.
    static void CacheDataSpace();
    // Hold the services and the data space across a fork, so that the child finds
    // them whole and free whichever thread of the parent was using them. Neither
    // mutex is taken while another lock is waited for, so they are held last.
    static void HoldServicesForFork();
    static void ReleaseServicesAfterFork();

private:
    friend class CQXHandleList;  // assigns m_ullHandle and counts users under its own mutex

    // The same, with the services' mutex held.
    static void MakeDataSpace(const char* pszDirectory);
    static void MakeHandleList();
    static void FreeServices();
    // WithdrawHandle for an object that has a handle.
    void RetireHandle();
    // The steps of the live count that take the services' mutex: the first object
    // of stripe 'nStripe' and the last one. Out of line, so that the common steps
    // make and end an object with the few registers they need.
    [[gnu::noinline]] static void CountFirstOfStripe(int nStripe);
    [[gnu::noinline]] static void UncountLastOfStripe(int nStripe);

    bool m_bDestroyChildren = true;
    // The stripe of the live count that counts this object, whichever thread ends it.
    int m_nLiveStripe;
    long m_lChildCount = 0;
    std::atomic<unsigned long long> m_ullHandle{0};
    // Calls that found the object through UseObject and have not ended their use.
    std::atomic<long> m_lHandleUsers{0};
    CQXLinkedObject* m_pRootObject = nullptr;
    CQXLinkedObject* m_pParentObject = nullptr;
    CQXLinkedObject* m_pFirstChild = nullptr;
    CQXLinkedObject* m_pLastChild = nullptr;
    CQXLinkedObject* m_pPreviousObject = nullptr;
    CQXLinkedObject* m_pNextObject = nullptr;

    static CQXDataSpace* sm_pDataSpace;
    static CQXHandleList* sm_pHandleList;
};

// An object found through its handle and kept from destruction while this lives;
// null when the handle names nothing.
class CQXHandleUse {
public:
    explicit CQXHandleUse(unsigned long long ullHandle)
        : m_pObject(CQXLinkedObject::UseObject(ullHandle))
    {
    }
    ~CQXHandleUse()
    {
        if (m_pObject)
            m_pObject->EndUse();
    }
    CQXHandleUse(const CQXHandleUse&) = delete;
    CQXHandleUse& operator=(const CQXHandleUse&) = delete;

    CQXLinkedObject* Get() const { return m_pObject; }

private:
    CQXLinkedObject* m_pObject;
};
