// CQXDatum: array shape, index lists and element addressing, and proxies.

#include "QXDatum.h"

#include <cstdlib>
#include <limits>

namespace {

// Truncates 'dValue' toward zero; false for NaN, infinities and values outside the
// range of long, whose cast would be undefined.
bool TruncateToLong(double dValue, long* plValue)
{
    // -min converts to a double exactly because it is a power of two, which is not true of max. So
    // -kLongLimit is the lowest long, and the bound is exclusive at the top because kLongLimit
    // itself does not fit in a long.
    constexpr double kLongLimit = -static_cast<double>(std::numeric_limits<long>::min());  // 2^63
    // The in-range test is negated rather than written as two rejections, so NaN, for which every
    // comparison is false, is refused too. Finite values in range truncate toward zero: 3.9 gives
    // 3 and -3.9 gives -3.
    if (!(dValue >= -kLongLimit && dValue < kLongLimit))
        return false;
    *plValue = static_cast<long>(dValue);
    return true;
}

}  // namespace

// Converts each double with TruncateToLong and stops at the first that fails, leaving the entries
// before it written. A count of 0 succeeds even with a null list, and a count above lCapacity is
// refused before anything is written.
bool CQXDatum::TruncateList(long lCount, const double* pdList, long* plList, long lCapacity)
{
    if (lCount < 0 || lCount > lCapacity || (lCount > 0 && !pdList))
        return false;
    for (long i = 0; i < lCount; ++i)
        if (!TruncateToLong(pdList[i], &plList[i]))
            return false;
    return true;
}

// Takes effect only on the StorageCell's datum while it has no dimensions. Once SetIsArray has
// shaped the array, calls are silently ignored, so the base is fixed before the shape.
void CQXDatum::SetArrayBase(long lBase)
{
    CQXDatum* pCell = StorageCell();
    if (pCell && pCell->m_lDimensionCount == 0)
        pCell->m_lArrayBase = lBase;
}

void CQXDatum::SetInvertArrayIndices(bool bInvert)
{
    CQXDatum* pCell = StorageCell();
    if (pCell && pCell->m_lDimensionCount == 0)
        pCell->m_bInvertArrayIndices = bInvert;
}

// For a string datum the last size is each element's capacity and the rest are dimensions. Sizes
// {3,4,10} give 2 dimensions of 12 elements of 10 bytes, 120 bytes in all. A shape can be set only
// once, and never on a proxy.
long CQXDatum::SetIsArray(long lCount, const long* plSizes)
{
    if (m_bProxy || m_lDimensionCount > 0 || lCount < 1 || !plSizes)
        return kErrorIndexOutOfBounds;
    long lDimensions = lCount;
    long lAtomSize = m_lAtomSize;
    if (m_eDataType == eQXTypeString) {
        lAtomSize = plSizes[--lDimensions];  // the capacity, terminator included
        if (lAtomSize < 1)
            return kErrorIndexOutOfBounds;
        // A single size on a string shapes nothing: it only sets the capacity and reapplies the
        // string type.
        if (lDimensions == 0) {
            m_lAtomSize = lAtomSize;
            return ApplyDataType(eQXTypeString) ? 0 : kErrorOutOfMemory;
        }
    }
    if (lDimensions > kMaxDimensions)
        return kErrorIndexOutOfBounds;

    // A size of 0 passes and gives 0 elements. cbLayout is computed so a byte count that would
    // overflow a long is refused before anything is allocated.
    long lElements = 1;
    long cbLayout = 0;
    for (long i = 0; i < lDimensions; ++i)
        if (plSizes[i] < 0 || __builtin_mul_overflow(lElements, plSizes[i], &lElements))
            return kErrorIndexOutOfBounds;
    if (__builtin_mul_overflow(lElements, lAtomSize, &cbLayout))
        return kErrorIndexOutOfBounds;

    auto* plDimensions = static_cast<long*>(std::calloc(lDimensions + 1, sizeof(long)));
    if (!plDimensions)
        return kErrorOutOfMemory;
    // Linked storage stays: the host provides room for every element.
    bool bReplaceStorage = m_bOwnsValue || !m_pValue;
    void* pStorage = nullptr;
    long cbStorage = 0;
    // Both allocations happen before any member changes, so a failure returns with the datum as it
    // was.
    if (bReplaceStorage && !AllocateElements(lElements, lAtomSize, &pStorage, &cbStorage)) {
        std::free(plDimensions);
        return kErrorOutOfMemory;
    }

    // With inversion the sizes are stored reversed: {2,3} is kept as {3,2}. GetFlatIndex and
    // HasArrayShape read their lists in the same reversed order.
    for (long i = 0; i < lDimensions; ++i)
        plDimensions[i] = plSizes[m_bInvertArrayIndices ? lDimensions - 1 - i : i];
    plDimensions[lDimensions] = 1;
    if (bReplaceStorage) {
        ReleaseStorage();
        m_pValue = pStorage;
        m_cbValue = cbStorage;
    } else {
        NoteStorageMoved();  // the linked storage stays, but it holds an array now
    }
    m_lAtomSize = lAtomSize;
    m_plDimensions = plDimensions;
    m_lDimensionCount = lDimensions;
    m_lElementCount = lElements;
    // Proxies of this datum recompute their element addresses in the new storage.
    UpdateProxyDatums();
    return 0;
}

long CQXDatum::SetIsArray(long lCount, const double* pdSizes)
{
    // One more than the dimensions: a string's capacity comes last.
    long alSizes[kMaxDimensions + 1];
    // The capacity is one above kMaxDimensions for a string's trailing capacity entry; SetIsArray
    // then applies the real dimension limit.
    if (!TruncateList(lCount, pdSizes, alSizes, kMaxDimensions + 1))
        return kErrorIndexOutOfBounds;
    return SetIsArray(lCount, alSizes);
}

// Replaces the storage with lElements owned elements of the current atom size, leaving the
// dimensions and element count as they were.
long CQXDatum::SetIsArray(long lElements)
{
    if (m_bProxy || lElements < 1)
        return kErrorIndexOutOfBounds;
    void* pStorage = nullptr;
    long cbStorage = 0;
    if (!AllocateElements(lElements, m_lAtomSize, &pStorage, &cbStorage))
        return kErrorOutOfMemory;
    ReleaseStorage();
    m_pValue = pStorage;
    m_cbValue = cbStorage;
    m_bOwnsValue = true;
    UpdateProxyDatums();
    return 0;
}

// Applies the same string-capacity and inversion rules as SetIsArray, so the list that shaped the
// array matches itself. False when there is no storage cell or the list cannot be truncated.
bool CQXDatum::HasArrayShape(long lCount, const double* pdSizes) const
{
    long alSizes[kMaxDimensions + 1];
    const CQXDatum* pCell = StorageCell();
    if (!pCell || lCount < 1 || !TruncateList(lCount, pdSizes, alSizes, kMaxDimensions + 1))
        return false;
    long lDimensions = lCount;
    if (pCell->m_eDataType == eQXTypeString && pCell->m_lAtomSize != alSizes[--lDimensions])
        return false;
    if (lDimensions != pCell->m_lDimensionCount)
        return false;
    for (long i = 0; i < lDimensions; ++i)
        if (pCell->m_plDimensions[i] != alSizes[pCell->m_bInvertArrayIndices ? lDimensions - 1 - i : i])
            return false;
    return true;
}

long CQXDatum::GetDimensionCount() const
{
    const CQXDatum* pCell = StorageCell();
    return pCell ? pCell->m_lDimensionCount : 0;
}

long CQXDatum::GetArraySize() const
{
    const CQXDatum* pCell = StorageCell();
    return pCell && pCell->m_lDimensionCount > 0 ? pCell->m_lElementCount : 0;
}

// Dimensions are numbered from 1 in stored order, so inversion reverses what each number returns.
// 0 for a number out of range.
long CQXDatum::GetArrayDim(long lDimension) const
{
    const CQXDatum* pCell = StorageCell();
    if (!pCell || lDimension < 1 || lDimension > pCell->m_lDimensionCount)
        return 0;
    return pCell->m_plDimensions[lDimension - 1];
}

long CQXDatum::GetArrayBase() const
{
    const CQXDatum* pCell = StorageCell();
    return pCell ? pCell->m_lArrayBase : 0;
}

bool CQXDatum::GetInvertArrayIndices() const
{
    const CQXDatum* pCell = StorageCell();
    return pCell && pCell->m_bInvertArrayIndices;
}

// Row-major: each index has the base subtracted and must fall within its dimension. With
// dimensions {2,3} and base 1, indices {2,3} give offsets 1 and 2 and flat index 1*3+2 = 5. -1 for
// a wrong count or an index out of range; a datum with no dimensions and count 0 gives 0.
long CQXDatum::GetFlatIndex(long lCount, const long* plIndices) const
{
    const CQXDatum* pCell = StorageCell();
    if (!pCell || lCount != pCell->m_lDimensionCount || (lCount > 0 && !plIndices))
        return -1;
    long lFlat = 0;
    for (long i = 0; i < lCount; ++i) {
        long lIndex = plIndices[pCell->m_bInvertArrayIndices ? lCount - 1 - i : i];
        long lSize = pCell->m_plDimensions[i];
        long lOffset = 0;
        if (__builtin_sub_overflow(lIndex, pCell->m_lArrayBase, &lOffset) || lOffset < 0 ||
            lOffset >= lSize)
            return -1;
        lFlat = lFlat * lSize + lOffset;  // below the element count, which fits
    }
    return lFlat;
}

long CQXDatum::GetFlatIndex(long lCount, const double* pdIndices) const
{
    long alIndices[kMaxDimensions];
    if (!TruncateList(lCount, pdIndices, alIndices, kMaxDimensions))
        return -1;
    return GetFlatIndex(lCount, alIndices);
}

// Validated against the storage cell's element count but stored on this datum. A proxy then
// re-points its value at the new element.
long CQXDatum::SetCurrentElement(long lFlat)
{
    const CQXDatum* pCell = StorageCell();
    if (!pCell)
        return kErrorObjectNotFound;
    if (lFlat < 0 || lFlat >= pCell->ElementCount())
        return kErrorIndexOutOfBounds;
    m_lCurrentElement = lFlat;
    UpdateFromProxyTarget();
    return 0;
}

// A "copy" is a proxy that shares the source's storage, not a duplicate.
CQXDatum::CQXDatum(CQXDatum& source) : CQXDatum()
{
    BecomeProxyOf(source);
}

CQXDatum& CQXDatum::operator=(CQXDatum& source)
{
    // Assigning from a datum whose storage cell is this one would make this datum a proxy of
    // itself; such assignments leave it unchanged.
    if (&source == this || source.StorageCell() == this)
        return *this;
    // Proxies are cut loose before the storage they point into is released. This datum then leaves
    // any target and drops its shape and links, since BecomeProxyOf expects a bare cell.
    DetachProxies();
    LeaveTarget();
    ReleaseStorage();
    std::free(m_plDimensions);
    m_plDimensions = nullptr;
    m_lDimensionCount = 0;
    m_lElementCount = 0;
    ReleaseSelf();
    ReleaseChildren(nullptr);
    SetParentObject(nullptr);
    SetPreviousObject(nullptr);
    SetNextObject(nullptr);
    // The undefined flag is copied only here, not by BecomeProxyOf, so the copy constructor leaves
    // it at its default.
    m_bUndefined = source.m_bUndefined;
    BecomeProxyOf(source);
    return *this;
}

// Expects a cell without storage, shape, proxies or target.
void CQXDatum::BecomeProxyOf(CQXDatum& source)
{
    // The proxy copies the type metadata and the current element. It then registers as a child of
    // the source's storage cell, which is how UpdateProxyDatums and DetachProxies find it later.
    SetObjectName(source.GetObjectName());
    CopyObjectTag(source);
    m_eDataType = source.m_eDataType;
    m_eTypeClass = source.m_eTypeClass;
    m_lAtomSize = source.m_lAtomSize;
    m_lPartSize = source.m_lPartSize;
    m_bConstant = source.m_bConstant;
    m_bIntegerLiteral = source.m_bIntegerLiteral;
    m_cScope = source.m_cScope;
    m_bTemporary = source.m_bTemporary;
    m_lCurrentElement = source.m_lCurrentElement;
    m_bOwnsValue = false;
    m_bProxy = true;
    m_pProxyTarget = source.StorageCell();
    if (!m_pProxyTarget)
        return;  // the source is detached, and so is this proxy
    m_pProxyTarget->AddChildObject(this);
    UpdateFromProxyTarget();
}

// Children that are not datums, or datums targeting another cell, are skipped.
void CQXDatum::UpdateProxyDatums()
{
    CQXLinkedObject* pChild = GetLastChildObject();
    for (; pChild; pChild = pChild->GetPreviousObject()) {
        auto* pProxy = dynamic_cast<CQXDatum*>(pChild);
        if (pProxy && pProxy->m_pProxyTarget == this)
            pProxy->UpdateFromProxyTarget();
    }
}

void CQXDatum::UpdateFromProxyTarget()
{
    if (!m_bProxy || !m_pProxyTarget)
        return;
    m_eDataType = m_pProxyTarget->m_eDataType;
    m_eTypeClass = m_pProxyTarget->m_eTypeClass;
    m_lAtomSize = m_pProxyTarget->m_lAtomSize;
    m_lPartSize = m_pProxyTarget->m_lPartSize;
    m_bOwnsValue = false;
    // The address is recomputed each time, so it follows a reshaped or reallocated target.
    m_pValue = m_pProxyTarget->ElementAddress(m_lCurrentElement);
}

// The next child is read before ReleaseChildObject unlinks the current one. Detached proxies keep
// their type but have no target or value, and UpdateFromProxyTarget then leaves them alone.
void CQXDatum::DetachProxies()
{
    CQXLinkedObject* pChild = GetFirstChildObject();
    while (pChild) {
        CQXLinkedObject* pNext = pChild->GetNextObject();
        auto* pProxy = dynamic_cast<CQXDatum*>(pChild);
        if (pProxy && pProxy->m_pProxyTarget == this) {
            ReleaseChildObject(pProxy);
            pProxy->m_pProxyTarget = nullptr;
            pProxy->m_pValue = nullptr;
        }
        pChild = pNext;
    }
}

void CQXDatum::LeaveTarget()
{
    if (m_pProxyTarget)
        m_pProxyTarget->ReleaseChildObject(this);
    m_pProxyTarget = nullptr;
}
