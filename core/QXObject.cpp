// CQXObject: reference counting, names, tags and serial numbers.

#include "QXObject.h"

#include "QXTextCopy.h"

#include <cstdlib>
#include <cstring>

std::atomic<long> CQXObject::sm_lNextObjectID{0};
constinit CQXLiveCount CQXObject::sm_tLinkedObjectCount;

namespace {

// Each thread takes serials in blocks of this many, so that making an object writes
// no line that other threads write too.
constexpr long kSerialBlockSize = 256;

// The calling thread's block: the serial it gives next and the end of its block;
// equal when it has none left. Trivial, so that it is ready on any thread at any time.
struct SQXSerialBlock {
    long lNext = 0;
    long lEnd = 0;
};
thread_local SQXSerialBlock t_tSerials;

long TakeSerialNumber(std::atomic<long>& lNextBlock)
{
    if (t_tSerials.lNext == t_tSerials.lEnd) {
        t_tSerials.lNext = lNextBlock.fetch_add(kSerialBlockSize, std::memory_order_relaxed);
        t_tSerials.lEnd = t_tSerials.lNext + kSerialBlockSize;
    }
    return t_tSerials.lNext++;
}

}  // namespace

CQXObject::CQXObject()
    : m_lSerialNumber(TakeSerialNumber(sm_lNextObjectID))
{
    SetObjectTag("__O__");
}

CQXObject::~CQXObject()
{
    if (m_pszName)  // most objects have no name: no call
        std::free(m_pszName);
}

long CQXObject::GetNextSerialNumber()
{
    if (t_tSerials.lNext != t_tSerials.lEnd)
        return t_tSerials.lNext;
    return sm_lNextObjectID.load(std::memory_order_relaxed);
}

void CQXObject::ReserveRef()
{
    m_lRefCount.fetch_add(1, std::memory_order_relaxed);
}

void CQXObject::ReleaseRef()
{
    long lCount = m_lRefCount.load(std::memory_order_relaxed);
    while (lCount > 0 &&
           !m_lRefCount.compare_exchange_weak(lCount, lCount - 1, std::memory_order_acq_rel))
    {
    }
    if (m_bDeleteOnRefCountZero && m_lRefCount.load(std::memory_order_acquire) == 0)
        delete this;
}

void CQXObject::ResetRefCount(long lCount)
{
    m_lRefCount.store(lCount, std::memory_order_release);
    m_bDeleteOnRefCountZero = false;
}

void CQXObject::SetObjectName(const char* pszName)
{
    char* pszCopy = DuplicateText(pszName);
    if (!pszCopy)
        return;  // keep the old name rather than lose it
    std::free(m_pszName);
    m_pszName = pszCopy;
}

const char* CQXObject::GetObjectName() const
{
    return m_pszName ? m_pszName : "";
}

char* CQXObject::GetObjectName(char* pszBuffer, std::size_t cbCapacity) const
{
    if (pszBuffer)
        CopyTextBounded(pszBuffer, cbCapacity, GetObjectName());
    return pszBuffer;
}

