// CQXDataSpaceRegion: the storage of one column: fixed-size atoms numbered from 1,
// laid out in equal chunks of a data space. Each chunk holds a block of atoms
// followed by one flag byte per atom. The region keeps its chunks in memory, so atom
// addresses stay valid as it grows, also in a data space that pages.
#pragma once

#include "QXObject.h"

class CQXDataSpace;

class CQXDataSpaceRegion : public CQXObject {
public:
    static constexpr long kMaxChunkAtomBytes = 65536;
    static constexpr long kMaxAtomsPerChunk = 1024;
    static constexpr long kSlotBlock = 128;
    static constexpr unsigned char kAtomEmpty = 1;    // holds no value
    static constexpr unsigned char kAtomDeleted = 2;

    // A null 'pSpace' means the process-wide data space. The region has its first
    // chunk from construction.
    CQXDataSpaceRegion(long lAtomSize, CQXDataSpace* pSpace);
    // A region without atom size or chunk: SetRegionAttributes gives it its atom size
    // and data space, the first append its first chunk.
    CQXDataSpaceRegion();
    ~CQXDataSpaceRegion() override;

    // Takes effect once, while the atom size is still 0.
    void SetRegionAttributes(long lAtomSize, CQXDataSpace* pSpace);
    // Number of the new atom, or 0 when no chunk could be added.
    long AppendAtom();
    bool ValidateItemNumber(long lAtom) const { return lAtom >= 1 && lAtom <= m_lAtomCount; }
    // Address of atom 'lAtom'; the caller validates the number first.
    unsigned char* GetAtomPtr(long lAtom) const;

    void SetAtomFlags(long lAtom, unsigned char uBits) { *FlagPtr(lAtom) |= uBits; }
    void ClearAtomFlags(long lAtom, unsigned char uBits)
    {
        *FlagPtr(lAtom) &= static_cast<unsigned char>(~uBits);
    }
    bool TestAtomFlags(long lAtom, unsigned char uBits) const { return (*FlagPtr(lAtom) & uBits) != 0; }
    // The atom keeps its number and its place.
    void DeleteAtom(long lAtom) { SetAtomFlags(lAtom, kAtomDeleted); }

    // With 0 adds a chunk now; with 'lAtoms' > 0 adds one only when the current
    // chunk lacks room for that many more atoms. 0, or -1 when nothing could grow.
    long ExtendRegion(long lAtoms);
    // Gives every chunk back; atom size and data space stay. Returns 0.
    long ReleaseRegion();
    // Drops the atoms above 'lAtoms' and gives back the chunks that then hold none;
    // the first chunk stays. The dropped atoms of the last chunk kept are zeroed, as
    // in a new chunk. A count at or above the atom count changes nothing.
    void TruncateRegion(long lAtoms);

    long GetAtomCount() const { return m_lAtomCount; }
    long GetAtomSize() const { return m_lAtomSize; }
    long GetBytesUsed() const { return m_lAtomCount * m_lAtomSize; }
    long GetAtomsPerChunk() const { return m_lAtomsPerChunk; }
    long GetChunkBytes() const { return m_lChunkBytes; }
    long GetChunksInUse() const { return m_lCurrentSlot + 1; }
    long GetSlotCapacity() const { return m_lSlotCapacity; }
    // The data-space index of the chunk in 'lSlot'; -1 for an empty slot.
    long GetChunkIndex(long lSlot) const;

private:
    unsigned char* FlagPtr(long lAtom) const;
    bool GrowChunkTable();

    CQXDataSpace* m_pDataSpace = nullptr;
    long m_lAtomSize = 0;
    long m_lAtomCount = 0;
    long m_lCurrentSlot = -1;
    long m_lSlotCapacity = 0;
    long m_lChunkBytes = 0;
    long m_lAtomsPerChunk = 0;
    long m_lFlagOffset = 0;
    long* m_plChunkTable = nullptr;
    // The chunks' buffers, cached beside their indices: atom access never asks the
    // data space, whose master list other threads may be growing.
    unsigned char** m_ppChunkBuffers = nullptr;
};
