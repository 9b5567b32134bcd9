// CQXLinkedObject: the object tree, handles, and the lifetime of the process-wide
// data space and handle list.

#include "QXLinkedObject.h"

#include "QXBackoff.h"
#include "QXDataSpace.h"
#include "QXHandleList.h"
#include "QXObjectBlocks.h"
#include "QXThreadStripe.h"

#include <mutex>
#include <new>

// Null until the first linked object or CreateDataSpace makes it, and set back to null whenever
// the services are freed.
CQXDataSpace* CQXLinkedObject::sm_pDataSpace = nullptr;
CQXHandleList* CQXLinkedObject::sm_pHandleList = nullptr;

namespace {

// Guards the 0 to 1 and 1 to 0 steps of each stripe of the live-object count, and with
// them the creation and destruction of the services.
std::mutex& ServicesMutex()
{
    // A function-local static is built on first use, so objects constructed during the static
    // initialization of other files still find a working mutex.
    static std::mutex tMutex;
    return tMutex;
}

// Deletes the service at '*ppService' unless a linked object lives; whether it did.
template <typename T>
bool FreeWhileNoObjectLives(T** ppService, const CQXLiveCount& tLive)
{
    // Holding the mutex keeps a first object from counting itself and reaching the service between
    // the check and the delete.
    std::lock_guard<std::mutex> tGuard(ServicesMutex());
    if (!tLive.NoneLivesLocked())
        return false;
    delete *ppService;
    *ppService = nullptr;
    return true;
}

}  // namespace

void* CQXLinkedObject::operator new(std::size_t cbSize)
{
    // TakeObjectBlock reports failure with null; this form turns that into the bad_alloc an
    // ordinary new expression expects, while the nothrow form below passes the null through.
    void* pBlock = TakeObjectBlock(cbSize);
    if (!pBlock)
        throw std::bad_alloc();
    return pBlock;
}

void* CQXLinkedObject::operator new(std::size_t cbSize, const std::nothrow_t&) noexcept
{
    return TakeObjectBlock(cbSize);
}

void CQXLinkedObject::operator delete(void* pObject, std::size_t cbSize) noexcept
{
    GiveBackObjectBlock(pObject, cbSize);
}

void CQXLinkedObject::operator delete(void* pObject, const std::nothrow_t&) noexcept
{
    ::operator delete(pObject);
}

CQXLinkedObject::CQXLinkedObject()
    : m_nLiveStripe(ThreadStripe())
{
    SetObjectTag("__OLO__");
    // Counts that stay above 0 need no lock: the services exist while any linked
    // object lives. Only the first object of a stripe takes the mutex.
    if (!sm_tLinkedObjectCount.IncrementUnlessZero(m_nLiveStripe))
        CountFirstOfStripe(m_nLiveStripe);
}

void CQXLinkedObject::CountFirstOfStripe(int nStripe)
{
    // The services are built before the count leaves 0, so that an object counted
    // on the lock-free path always finds them.
    std::lock_guard<std::mutex> tGuard(ServicesMutex());
    // Checked again under the mutex: another thread may have counted the first object meanwhile,
    // and the services then exist already and are not made twice.
    if (sm_tLinkedObjectCount.NoneLivesLocked()) {
        MakeDataSpace(nullptr);
        MakeHandleList();
    }
    sm_tLinkedObjectCount.IncrementLocked(nStripe);
}

CQXLinkedObject::~CQXLinkedObject()
{
    // Children go first, while this object is still counted, so the services stay up for their
    // destructors and handle withdrawals.
    if (m_bDestroyChildren && m_pFirstChild)
        DestroyChildren();
    // The handle is retired before the count drops, so the handle list still exists when the
    // handle is marked deleted.
    WithdrawHandle();
    if (!sm_tLinkedObjectCount.DecrementUnlessLast(m_nLiveStripe))
        UncountLastOfStripe(m_nLiveStripe);
}

void CQXLinkedObject::UncountLastOfStripe(int nStripe)
{
    std::lock_guard<std::mutex> tGuard(ServicesMutex());
    // Freed only when the locked decrement reports it; a first object waiting on the mutex then
    // finds null pointers and makes both services anew.
    if (sm_tLinkedObjectCount.DecrementLocked(nStripe))
        FreeServices();
}

// Without memory the services stay null: regions then get no chunks and objects no
// handles, which their callers report as failures.
void CQXLinkedObject::MakeDataSpace(const char* pszDirectory)
{
    if (!sm_pDataSpace)
        sm_pDataSpace = pszDirectory ? new (std::nothrow) CQXDataSpace(pszDirectory) : new (std::nothrow) CQXDataSpace();
}

void CQXLinkedObject::MakeHandleList()
{
    if (!sm_pHandleList)
        sm_pHandleList = new (std::nothrow) CQXHandleList();
}

void CQXLinkedObject::FreeServices()
{
    delete sm_pDataSpace;
    sm_pDataSpace = nullptr;
    delete sm_pHandleList;
    sm_pHandleList = nullptr;
}

void CQXLinkedObject::HoldServicesForFork()
{
    // The services' mutex is taken first and the data space second, and ReleaseServicesAfterFork
    // gives them back in the opposite order; the mutex stays locked between the two calls.
    ServicesMutex().lock();
    if (sm_pDataSpace)
        sm_pDataSpace->AcquireDataSpace();
}

void CQXLinkedObject::ReleaseServicesAfterFork()
{
    if (sm_pDataSpace)
        sm_pDataSpace->ReleaseDataSpace();
    ServicesMutex().unlock();
}

void CQXLinkedObject::CreateDataSpace(const char* pszDirectory)
{
    std::lock_guard<std::mutex> tGuard(ServicesMutex());
    MakeDataSpace(pszDirectory);
}

void CQXLinkedObject::CreateHandleList()
{
    std::lock_guard<std::mutex> tGuard(ServicesMutex());
    MakeHandleList();
}

bool CQXLinkedObject::DestroyDataSpace()
{
    return FreeWhileNoObjectLives(&sm_pDataSpace, sm_tLinkedObjectCount);
}

bool CQXLinkedObject::DestroyHandleList()
{
    return FreeWhileNoObjectLives(&sm_pHandleList, sm_tLinkedObjectCount);
}

long CQXLinkedObject::GetDataSpaceSize()
{
    return sm_pDataSpace ? sm_pDataSpace->GetFileEnd() : 0;
}

void CQXLinkedObject::CacheDataSpace()
{
    if (sm_pDataSpace)
        sm_pDataSpace->ScramRAM();
}

void CQXLinkedObject::SetParentObject(CQXLinkedObject* pParent)
{
    m_pParentObject = pParent;
    // Only this object's cached root changes; descendants keep the root they cached before.
    CacheRootObject();
}

CQXLinkedObject* CQXLinkedObject::GetRootObject() const
{
    const CQXLinkedObject* pObject = this;
    while (pObject->m_pParentObject)
        pObject = pObject->m_pParentObject;
    // The walk runs through const pointers, so the cast hands back a mutable root, which may be
    // this object.
    return const_cast<CQXLinkedObject*>(pObject);
}

CQXLinkedObject* CQXLinkedObject::CacheRootObject()
{
    m_pRootObject = GetRootObject();
    return m_pRootObject;
}

void CQXLinkedObject::AddChildObject(CQXLinkedObject* pChild)
{
    if (!pChild)
        return;
    // The child's old sibling links are overwritten, so a child still on another list leaves that
    // list pointing at it.
    pChild->m_pPreviousObject = m_pLastChild;
    pChild->m_pNextObject = nullptr;
    if (m_pLastChild)
        m_pLastChild->m_pNextObject = pChild;
    else
        m_pFirstChild = pChild;
    m_pLastChild = pChild;
    ++m_lChildCount;
}

void CQXLinkedObject::ReleaseChildObject(CQXLinkedObject* pChild)
{
    if (!pChild)
        return;
    CQXLinkedObject* pWalk = m_pFirstChild;
    // Membership is found by walking the list, so a foreign or already released object changes
    // nothing; the cost grows with the child count.
    while (pWalk && pWalk != pChild)
        pWalk = pWalk->m_pNextObject;
    if (!pWalk)
        return;  // not on this list

    CQXLinkedObject* pPrevious = pChild->m_pPreviousObject;
    CQXLinkedObject* pNext = pChild->m_pNextObject;
    if (pPrevious)
        pPrevious->m_pNextObject = pNext;
    else
        m_pFirstChild = pNext;
    if (pNext)
        pNext->m_pPreviousObject = pPrevious;
    else
        m_pLastChild = pPrevious;
    // Cleared so the released child carries no links into this list.
    pChild->m_pPreviousObject = nullptr;
    pChild->m_pNextObject = nullptr;
    --m_lChildCount;
}

void CQXLinkedObject::ReleaseSelf()
{
    if (m_pParentObject)
        m_pParentObject->ReleaseChildObject(this);
}

void CQXLinkedObject::DestroyChildren()
{
    // The list is emptied before any delete, so a child whose destructor calls ReleaseSelf finds
    // nothing to unlink; each next link is read before its object is deleted.
    CQXLinkedObject* pChild = m_pFirstChild;
    m_pFirstChild = nullptr;
    m_pLastChild = nullptr;
    m_lChildCount = 0;
    while (pChild) {
        CQXLinkedObject* pNext = pChild->m_pNextObject;
        delete pChild;
        pChild = pNext;
    }
}

void CQXLinkedObject::AdoptChildren(CQXLinkedObject* pOther)
{
    if (!pOther || pOther == this)
        return;
    // pOther is emptied first, and each next pointer is saved because AddChildObject overwrites
    // the child's sibling links. With pOther equal to this, the loop would append to the list it
    // walks, hence the early return.
    CQXLinkedObject* pChild = pOther->m_pFirstChild;
    pOther->m_pFirstChild = nullptr;
    pOther->m_pLastChild = nullptr;
    pOther->m_lChildCount = 0;
    while (pChild) {
        CQXLinkedObject* pNext = pChild->m_pNextObject;
        AddChildObject(pChild);
        pChild->SetParentObject(this);
        pChild = pNext;
    }
}

void CQXLinkedObject::ReleaseChildren(CQXLinkedObject* pTarget)
{
    if (pTarget) {
        pTarget->AdoptChildren(this);
        return;
    }
    // Without a target the children are neither deleted nor unlinked from one another; they stay
    // alive and their parent links still name this object.
    m_pFirstChild = nullptr;
    m_pLastChild = nullptr;
    m_lChildCount = 0;
}

long CQXLinkedObject::UpdateChildCount()
{
    // Recounts by following next links, which brings m_lChildCount back in line after sibling
    // links were changed directly through SetNextObject.
    long lCount = 0;
    for (CQXLinkedObject* pChild = m_pFirstChild; pChild; pChild = pChild->m_pNextObject)
        ++lCount;
    m_lChildCount = lCount;
    return lCount;
}

CQXLinkedObject* CQXLinkedObject::GetNthChildObject(long lIndex) const
{
    // Counting starts at 1: lIndex 3 takes two steps from the first child; an index past the last
    // child, or an empty list, gives null.
    if (lIndex < 1)
        return nullptr;
    CQXLinkedObject* pChild = m_pFirstChild;
    for (long i = 1; pChild && i < lIndex; ++i)
        pChild = pChild->m_pNextObject;
    return pChild;
}

CQXLinkedObject* CQXLinkedObject::GetNthSiblingObject(long lIndex)
{
    // With lIndex 0 or 1 the loop never runs and this object is returned; lIndex 4 follows three
    // next links.
    CQXLinkedObject* pObject = this;
    for (long i = 1; pObject && i < lIndex; ++i)
        pObject = pObject->m_pNextObject;
    return pObject;
}

CQXLinkedObject* CQXLinkedObject::GetFirstSiblingObject()
{
    CQXLinkedObject* pObject = this;
    while (pObject->m_pPreviousObject)
        pObject = pObject->m_pPreviousObject;
    return pObject;
}

CQXLinkedObject* CQXLinkedObject::GetLastSiblingObject()
{
    CQXLinkedObject* pObject = this;
    while (pObject->m_pNextObject)
        pObject = pObject->m_pNextObject;
    return pObject;
}

unsigned long long CQXLinkedObject::GetObjectHandle()
{
    // The acquire load pairs with the release that publishes a handle, so a nonzero value is
    // returned without the handle list's mutex.
    unsigned long long ullHandle = m_ullHandle.load(std::memory_order_acquire);
    // Without a handle list no handle can be assigned, and 0 comes back.
    if (ullHandle != 0 || !sm_pHandleList)
        return ullHandle;
    return sm_pHandleList->AssignHandle(this);
}

CQXLinkedObject* CQXLinkedObject::UseObject(unsigned long long ullHandle)
{
    // Handle 0 never names an object, so it is refused before the handle list is asked.
    if (ullHandle == 0 || !sm_pHandleList)
        return nullptr;
    return sm_pHandleList->UseObjectFromHandle(ullHandle);
}

void CQXLinkedObject::RetireHandle()
{
    unsigned long long ullHandle = m_ullHandle.load(std::memory_order_acquire);
    // Zeroing first makes a later WithdrawHandle skip retirement; the old value still goes to the
    // list to be marked deleted.
    m_ullHandle.store(0, std::memory_order_release);
    if (sm_pHandleList)
        sm_pHandleList->MarkHandleDeleted(ullHandle);
    // Uses begin under the handle list's mutex, which the retirement above took too:
    // none begins any more, and the ones counted are short calls.
    for (CQXBackoff tBackoff; m_lHandleUsers.load(std::memory_order_acquire) != 0;)
        tBackoff.Pause();
}
