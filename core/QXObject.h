// CQXObject: the root of every library object: a reference count, a name, a short
// object tag telling the object's kind, and a serial number unique in the process.
#pragma once

#include <atomic>
#include <cstddef>

class CQXObject {
public:
    static constexpr std::size_t kObjectTagCapacity = 16;

    CQXObject();
    CQXObject(const CQXObject&) = delete;
    CQXObject& operator=(const CQXObject&) = delete;
    virtual ~CQXObject();

    void ReserveRef();
    // Takes one reference away (never below 0) and deletes the object when the
    // count is 0 and delete-on-zero is set.
    void ReleaseRef();
    void ResetRefCount(long lCount);
    void DeleteOnRefCountZero(bool bDelete) { m_bDeleteOnRefCountZero = bDelete; }
    bool IsDeleteOnRefCountZero() const { return m_bDeleteOnRefCountZero; }
    long GetRefCount() const { return m_lRefCount.load(std::memory_order_acquire); }

    // A null name stores an empty text.
    void SetObjectName(const char* pszName);
    // The object's own text, valid until the name changes; empty when unnamed.
    const char* GetObjectName() const;
    // Copies the name into 'pszBuffer' (at most 'cbCapacity' - 1 characters and a
    // terminator) and returns 'pszBuffer'.
    char* GetObjectName(char* pszBuffer, std::size_t cbCapacity) const;

    const char* GetObjectTag() const { return m_szObjectTag; }
    bool HasObjectTag(const char* pszTag) const;
    long GetSerialNumber() const { return m_lSerialNumber; }

    // The serial number the next object receives.
    static long GetNextSerialNumber() { return sm_lNextObjectID.load(std::memory_order_relaxed); }
    // Live CQXLinkedObject instances.
    static long GetLiveObjectCount() { return sm_lQXObjectCount.load(std::memory_order_acquire); }

protected:
    // Each constructor writes its class's tag, so the most derived one remains.
    void SetObjectTag(const char* pszTag);

    static std::atomic<long> sm_lQXObjectCount;

private:
    std::atomic<long> m_lRefCount{0};
    bool m_bDeleteOnRefCountZero = false;
    char* m_pszName = nullptr;
    char m_szObjectTag[kObjectTagCapacity];
    long m_lSerialNumber;

    static std::atomic<long> sm_lNextObjectID;
};
