// CQXDataSpaceRegion: atom addressing and region growth, chunk by chunk.

#include "QXDataSpaceRegion.h"

#include "QXDataSpace.h"
#include "QXLinkedObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CQXDataSpaceRegion::CQXDataSpaceRegion(long lAtomSize, CQXDataSpace* pSpace)
{
    SetObjectTag("__ODASPREG__");
    SetRegionAttributes(lAtomSize, pSpace);
    ExtendRegion(0);
}

CQXDataSpaceRegion::CQXDataSpaceRegion()
{
    SetObjectTag("__ODASPREG__");
}

CQXDataSpaceRegion::~CQXDataSpaceRegion()
{
    ReleaseRegion();
}

void CQXDataSpaceRegion::SetRegionAttributes(long lAtomSize, CQXDataSpace* pSpace)
{
    if (m_lAtomSize > 0 || lAtomSize <= 0)
        return;
    m_pDataSpace = pSpace ? pSpace : CQXLinkedObject::GetDataSpace();
    m_lAtomSize = lAtomSize;
    // An atom larger than a chunk's atom bytes still gets a chunk of its own.
    m_lAtomsPerChunk = std::max(1L, std::min(kMaxChunkAtomBytes / lAtomSize, kMaxAtomsPerChunk));
    m_lChunkBytes = (lAtomSize + 1) * m_lAtomsPerChunk;
    m_lFlagOffset = lAtomSize * m_lAtomsPerChunk;
}

long CQXDataSpaceRegion::AppendAtom()
{
    if (m_lAtomSize <= 0 || ExtendRegion(1) != 0)
        return 0;
    return ++m_lAtomCount;
}

unsigned char* CQXDataSpaceRegion::GetAtomPtr(long lAtom) const
{
    long lOffset = lAtom - 1;
    return m_ppChunkBuffers[lOffset / m_lAtomsPerChunk] + (lOffset % m_lAtomsPerChunk) * m_lAtomSize;
}

unsigned char* CQXDataSpaceRegion::FlagPtr(long lAtom) const
{
    long lOffset = lAtom - 1;
    return m_ppChunkBuffers[lOffset / m_lAtomsPerChunk] + m_lFlagOffset + lOffset % m_lAtomsPerChunk;
}

long CQXDataSpaceRegion::ExtendRegion(long lAtoms)
{
    if (!m_pDataSpace || m_lAtomSize <= 0)
        return -1;
    // The chunks held may already have room: the last atom asked for lies in one of
    // them. (A room test on the atom count alone would add a second chunk for a
    // reservation followed by its append.)
    if (lAtoms > 0 && m_lCurrentSlot >= 0 && (m_lAtomCount - 1 + lAtoms) / m_lAtomsPerChunk <= m_lCurrentSlot)
        return 0;

    long lSlot = m_lCurrentSlot + 1;
    if (lSlot >= m_lSlotCapacity && !GrowChunkTable())
        return -1;
    long lChunk = m_pDataSpace->AssignChunk(m_lChunkBytes);
    if (lChunk < 0)
        return -1;
    // Kept in memory, so that the atoms' addresses hold even in a data space that pages.
    m_pDataSpace->SetKeepInRAM(lChunk, true);
    unsigned char* pBuffer = m_pDataSpace->FindChunk(lChunk);
    if (!pBuffer) {
        m_pDataSpace->FreeChunk(lChunk);
        return -1;
    }
    m_plChunkTable[lSlot] = lChunk;
    m_ppChunkBuffers[lSlot] = pBuffer;
    m_lCurrentSlot = lSlot;
    return 0;
}

bool CQXDataSpaceRegion::GrowChunkTable()
{
    long lCapacity = m_lSlotCapacity + kSlotBlock;
    long* plTable = static_cast<long*>(std::realloc(m_plChunkTable, static_cast<std::size_t>(lCapacity) * sizeof(long)));
    if (!plTable)
        return false;
    m_plChunkTable = plTable;
    unsigned char** ppBuffers = static_cast<unsigned char**>(
        std::realloc(m_ppChunkBuffers, static_cast<std::size_t>(lCapacity) * sizeof(unsigned char*)));
    if (!ppBuffers)
        return false;  // the larger index table is kept; the capacity stays as it was
    m_ppChunkBuffers = ppBuffers;
    std::fill(m_plChunkTable + m_lSlotCapacity, m_plChunkTable + lCapacity, -1L);
    std::fill(m_ppChunkBuffers + m_lSlotCapacity, m_ppChunkBuffers + lCapacity, nullptr);
    m_lSlotCapacity = lCapacity;
    return true;
}

long CQXDataSpaceRegion::ReleaseRegion()
{
    for (long lSlot = 0; lSlot <= m_lCurrentSlot; ++lSlot)
        if (m_plChunkTable[lSlot] >= 0)
            m_pDataSpace->FreeChunk(m_plChunkTable[lSlot]);
    std::free(m_plChunkTable);
    std::free(m_ppChunkBuffers);
    m_plChunkTable = nullptr;
    m_ppChunkBuffers = nullptr;
    m_lAtomCount = 0;
    m_lSlotCapacity = 0;
    m_lCurrentSlot = -1;
    return 0;
}

void CQXDataSpaceRegion::TruncateRegion(long lAtoms)
{
    if (lAtoms < 0 || lAtoms >= m_lAtomCount)
        return;
    long lKeptSlots = std::max(1L, (lAtoms + m_lAtomsPerChunk - 1) / m_lAtomsPerChunk);
    for (long lSlot = lKeptSlots; lSlot <= m_lCurrentSlot; ++lSlot) {
        if (m_plChunkTable[lSlot] >= 0)
            m_pDataSpace->FreeChunk(m_plChunkTable[lSlot]);
        m_plChunkTable[lSlot] = -1;
        m_ppChunkBuffers[lSlot] = nullptr;
    }
    m_lCurrentSlot = std::min(m_lCurrentSlot, lKeptSlots - 1);
    long lKeptAtoms = std::min(m_lAtomCount, lKeptSlots * m_lAtomsPerChunk);
    for (long lAtom = lAtoms + 1; lAtom <= lKeptAtoms; ++lAtom) {
        std::memset(GetAtomPtr(lAtom), 0, static_cast<std::size_t>(m_lAtomSize));
        *FlagPtr(lAtom) = 0;
    }
    m_lAtomCount = lAtoms;
}

long CQXDataSpaceRegion::GetChunkIndex(long lSlot) const
{
    if (lSlot < 0 || lSlot >= m_lSlotCapacity)
        return -1;
    return m_plChunkTable[lSlot];
}
