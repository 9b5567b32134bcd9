// CQXObject: reference counting, names, tags and serial numbers.

#include "QXObject.h"

#include "QXTextCopy.h"

#include <cstdlib>
#include <cstring>

std::atomic<long> CQXObject::sm_lNextObjectID{0};
std::atomic<long> CQXObject::sm_lQXObjectCount{0};

CQXObject::CQXObject()
    : m_lSerialNumber(sm_lNextObjectID.fetch_add(1, std::memory_order_relaxed))
{
    SetObjectTag("__O__");
}

CQXObject::~CQXObject()
{
    std::free(m_pszName);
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

void CQXObject::SetObjectTag(const char* pszTag)
{
    // Bytes past the text stay zero, so that equal tags are equal words.
    char szTag[kObjectTagCapacity] = {};
    if (pszTag)
        std::memcpy(szTag, pszTag, strnlen(pszTag, kObjectTagCapacity - 1));
    std::memcpy(m_aullTagWords, szTag, sizeof(m_aullTagWords));
}
