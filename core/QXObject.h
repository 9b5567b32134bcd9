// CQXObject: the root of every library object: a reference count, a name, a short
// object tag telling the object's kind, and a serial number unique in the process.
#pragma once

#include "QXLiveCount.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

// An object tag packed into two words as the object stores it, so that telling an
// object's kind is two integer compares. Made from a literal at compile time.
struct SQXObjectKind {
    static constexpr std::size_t kWordCount = 2;
    static constexpr std::size_t kTagCapacity = kWordCount * sizeof(unsigned long long);

    // At most kTagCapacity - 1 characters count, as SetObjectTag keeps them.
    consteval SQXObjectKind(const char* pszTag)
    {
        for (std::size_t i = 0; i + 1 < kTagCapacity && pszTag[i] != '\0'; ++i) {
            std::size_t nByte = i % sizeof(unsigned long long);
            if constexpr (std::endian::native == std::endian::big)
                nByte = sizeof(unsigned long long) - 1 - nByte;
            aullWords[i / sizeof(unsigned long long)] |= static_cast<unsigned long long>(
                static_cast<unsigned char>(pszTag[i])) << (8 * nByte);
        }
    }

    unsigned long long aullWords[kWordCount] = {};
};

class CQXObject {
public:
    static constexpr std::size_t kObjectTagCapacity = SQXObjectKind::kTagCapacity;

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

    // The tag's bytes are the packed words' own, terminated within them.
    const char* GetObjectTag() const { return reinterpret_cast<const char*>(m_aullTagWords); }
    bool HasObjectTag(const SQXObjectKind& tKind) const
    {
        return m_aullTagWords[0] == tKind.aullWords[0] && m_aullTagWords[1] == tKind.aullWords[1];
    }
    long GetSerialNumber() const { return m_lSerialNumber; }

    // The serial number the next object made on the calling thread receives, as long
    // as no other thread takes serials meanwhile. Serials are unique; across threads
    // they tell nothing of the order objects were made in.
    static long GetNextSerialNumber();
    // Live CQXLinkedObject instances.
    static long GetLiveObjectCount() { return sm_tLinkedObjectCount.GetCount(); }

protected:
    // Each constructor writes its class's tag, so the most derived one remains. The
    // tag is a literal packed at compile time: it becomes two stores of whole words,
    // with no bytes copied through the stack that a wider read must wait for.
    void SetObjectTag(const SQXObjectKind& tKind)
    {
        m_aullTagWords[0] = tKind.aullWords[0];
        m_aullTagWords[1] = tKind.aullWords[1];
    }
    void CopyObjectTag(const CQXObject& source)
    {
        std::memcpy(m_aullTagWords, source.m_aullTagWords, sizeof(m_aullTagWords));
    }

    static CQXLiveCount sm_tLinkedObjectCount;

private:
    std::atomic<long> m_lRefCount{0};
    bool m_bDeleteOnRefCountZero = false;
    char* m_pszName = nullptr;
    // The tag text, zero-filled to the end, in the layout of SQXObjectKind.
    unsigned long long m_aullTagWords[SQXObjectKind::kWordCount] = {};
    long m_lSerialNumber;

    // The first serial of the next block a thread takes.
    static std::atomic<long> sm_lNextObjectID;
};
