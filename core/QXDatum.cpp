// CQXDatum: types, storage, value access and comparison of the value cell; the
// shape, index lists and proxies are in QXDatumArray.cpp.

#include "QXDatum.h"

#include "QXRawValue.h"

#include "QXErrorID.h"
#include "QXRelationalKernels.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// What SetDatumType gives a cell of each type.
struct STypeLayout {
    long lAtomSize;
    long lPartSize;
    EQXDataType eClass;
};

STypeLayout DescribeType(EQXDataType eType)
{
    switch (static_cast<int>(eType)) {
    case 0: case 1: case 2: case 3: case 4: case 5:  // host 8-bit integers
        return {1, 1, eQXTypeNumeric};
    case 6: case 7: case 8:                          // host 16-bit integers
        return {2, 2, eQXTypeNumeric};
    case 9: case 10: case 11:                        // host 32-bit integers
    case eQXTypeFloat:
        return {4, 4, eQXTypeNumeric};
    case 12: case 13: case 14:                       // host 64-bit integers
    case eQXTypeNumber:
    case eQXTypeNumeric:
    case eQXTypeLabel:
        return {8, 8, eQXTypeNumeric};
    case eQXTypeComplex:
        return {16, 8, eQXTypeNumeric};
    case eQXTypeString:  // the capacity is the caller's, see SetDatumType
        return {CQXDatum::kDefaultStringCapacity, 1, eQXTypeString};
    case eQXTypeBoolean:
        return {1, 1, eQXTypeBoolean};
    case eQXTypeDate:
    case eQXTypeTime:
        return {6, 6, eQXTypeDate};
    case eQXTypeTimeStamp:
        return {16, 16, eQXTypeDate};
    case eQXTypeObject:
        return {8, 8, eQXTypeObject};
    case eQXTypeOpaque:
        return {8, 8, eQXTypeOpaque};
    case eQXTypeUndefined:
        return {0, 0, eQXTypeUndefined};
    default:  // heap string, none, any and the unused codes
        return {1, 1, eQXTypeNumeric};
    }
}

bool IsIntegerType(EQXDataType eType)
{
    return eType >= eQXTypeChar && eType <= eQXTypeULong;
}

bool IsUnsignedType(EQXDataType eType)
{
    return eType == eQXTypeUTinyInt || eType == eQXTypeUShort || eType == eQXTypeUInt ||
           eType == eQXTypeULong;
}

// The types whose value is one real number.
bool IsRealType(EQXDataType eType)
{
    return IsIntegerType(eType) || eType == eQXTypeFloat || eType == eQXTypeNumber ||
           eType == eQXTypeNumeric;
}

// An integer of 'cbWidth' bytes widened to 'TWide' (std::int64_t or std::uint64_t,
// which also gives the signedness); a missing value reads as 0.
template <typename TWide>
TWide ReadInteger(const unsigned char* pBytes, long cbWidth)
{
    constexpr bool bSigned = std::is_signed_v<TWide>;
    if (!pBytes)
        return 0;
    switch (cbWidth) {
    case 1: return ReadRawValue<std::conditional_t<bSigned, std::int8_t, std::uint8_t>>(pBytes);
    case 2: return ReadRawValue<std::conditional_t<bSigned, std::int16_t, std::uint16_t>>(pBytes);
    case 4: return ReadRawValue<std::conditional_t<bSigned, std::int32_t, std::uint32_t>>(pBytes);
    default: return ReadRawValue<TWide>(pBytes);
    }
}

// The value of a real or complex type as a double (a complex number's real part);
// 1.0 or 0.0 for a boolean; 0.0 for the rest and for no value.
double ReadReal(EQXDataType eType, const unsigned char* pBytes)
{
    if (!pBytes)
        return 0.0;
    if (IsIntegerType(eType)) {
        long cbWidth = DescribeType(eType).lAtomSize;
        if (IsUnsignedType(eType))
            return static_cast<double>(ReadInteger<std::uint64_t>(pBytes, cbWidth));
        return static_cast<double>(ReadInteger<std::int64_t>(pBytes, cbWidth));
    }
    switch (eType) {
    case eQXTypeFloat: return ReadRawValue<float>(pBytes);
    case eQXTypeNumber:
    case eQXTypeComplex:
    case eQXTypeNumeric: return ReadRawValue<double>(pBytes);
    case eQXTypeBoolean: return *pBytes != 0 ? 1.0 : 0.0;
    default: return 0.0;
    }
}

// A complex number counts by its modulus, negated when the real part is negative;
// a real number by its value.
double ReadOrderedNumber(EQXDataType eType, const unsigned char* pBytes)
{
    if (eType != eQXTypeComplex || !pBytes)
        return ReadReal(eType, pBytes);
    return QXK_SignedModulus(ReadRawValue<double>(pBytes), ReadRawValue<double>(pBytes + sizeof(double)));
}

// Texts are bounded by their element's capacity, so a text without terminator is
// never read past its element.
long CompareTexts(const unsigned char* pA, long cbA, const unsigned char* pB, long cbB)
{
    std::size_t cchA = pA ? strnlen(reinterpret_cast<const char*>(pA), cbA) : 0;
    std::size_t cchB = pB ? strnlen(reinterpret_cast<const char*>(pB), cbB) : 0;
    std::size_t cchCommon = cchA < cchB ? cchA : cchB;
    int nOrder = cchCommon > 0 ? std::memcmp(pA, pB, cchCommon) : 0;
    if (nOrder != 0)
        return nOrder > 0 ? 1 : -1;
    return ThreeWayOrder(cchA, cchB);
}

// Byte order over 'cb' bytes; a missing value reads as zeros.
long CompareBytes(const unsigned char* pA, const unsigned char* pB, long cb)
{
    for (long i = 0; i < cb; ++i) {
        unsigned char uA = pA ? pA[i] : 0;
        unsigned char uB = pB ? pB[i] : 0;
        if (uA != uB)
            return uA > uB ? 1 : -1;
    }
    return 0;
}

// A date fills the date fields, a time the time fields.
SQXTimeStamp WidenToTimeStamp(EQXDataType eType, const unsigned char* pBytes)
{
    SQXTimeStamp tStamp{};
    if (!pBytes)
        return tStamp;
    if (eType == eQXTypeTimeStamp) {
        std::memcpy(&tStamp, pBytes, sizeof tStamp);
    } else if (eType == eQXTypeDate) {
        std::memcpy(&tStamp.uYear, pBytes, 3 * sizeof(std::uint16_t));
    } else if (eType == eQXTypeTime) {
        std::memcpy(&tStamp.uHour, pBytes, 3 * sizeof(std::uint16_t));
    }
    return tStamp;
}

// Field by field from the year, which is signed; the fraction last.
long CompareTimeStamps(const SQXTimeStamp& a, const SQXTimeStamp& b)
{
    long lOrder = ThreeWayOrder(static_cast<std::int16_t>(a.uYear), static_cast<std::int16_t>(b.uYear));
    if (lOrder != 0)
        return lOrder;
    const std::uint16_t auA[] = {a.uMonth, a.uDay, a.uHour, a.uMinute, a.uSecond};
    const std::uint16_t auB[] = {b.uMonth, b.uDay, b.uHour, b.uMinute, b.uSecond};
    for (std::size_t i = 0; i < sizeof auA / sizeof auA[0]; ++i)
        if ((lOrder = ThreeWayOrder(auA[i], auB[i])) != 0)
            return lOrder;
    return ThreeWayOrder(a.uFraction, b.uFraction);
}

// Object cells hold a CQXObject pointer and order by serial number; no object
// comes before every object.
long CompareObjects(const unsigned char* pA, const unsigned char* pB)
{
    const CQXObject* pObjectA = pA ? ReadRawValue<const CQXObject*>(pA) : nullptr;
    const CQXObject* pObjectB = pB ? ReadRawValue<const CQXObject*>(pB) : nullptr;
    if (!pObjectA || !pObjectB)
        return ThreeWayOrder(pObjectA != nullptr, pObjectB != nullptr);
    return ThreeWayOrder(static_cast<unsigned long>(pObjectA->GetSerialNumber()),
                    static_cast<unsigned long>(pObjectB->GetSerialNumber()));
}

// Two values of type 'eType', of 'cbA' and 'cbB' bytes; a missing value reads as
// zeros.
long CompareSameType(EQXDataType eType, const unsigned char* pA, long cbA, const unsigned char* pB,
                     long cbB)
{
    if (IsIntegerType(eType)) {
        long cbWidth = DescribeType(eType).lAtomSize;
        if (IsUnsignedType(eType))
            return ThreeWayOrder(ReadInteger<std::uint64_t>(pA, cbWidth),
                            ReadInteger<std::uint64_t>(pB, cbWidth));
        return ThreeWayOrder(ReadInteger<std::int64_t>(pA, cbWidth),
                        ReadInteger<std::int64_t>(pB, cbWidth));
    }
    switch (eType) {
    case eQXTypeFloat:
    case eQXTypeNumber:
    case eQXTypeComplex:
        return ThreeWayOrder(ReadOrderedNumber(eType, pA), ReadOrderedNumber(eType, pB));
    case eQXTypeString:
    case eQXTypeHeapString:
        return CompareTexts(pA, cbA, pB, cbB);
    case eQXTypeBoolean: {
        unsigned char uA = pA ? *pA : 0;
        unsigned char uB = pB ? *pB : 0;
        if (uA == uB)
            return 0;
        return uA != 0 ? 1 : -1;
    }
    case eQXTypeDate:
    case eQXTypeTime:
    case eQXTypeTimeStamp:
        return CompareTimeStamps(WidenToTimeStamp(eType, pA), WidenToTimeStamp(eType, pB));
    case eQXTypeObject:
        return CompareObjects(pA, pB);
    default:
        return CompareBytes(pA, pB, cbA < cbB ? cbA : cbB);
    }
}

long ComplexityCode(double dPart)
{
    if (dPart < 0.0)
        return 1;
    return dPart == 0.0 ? 2 : 3;
}

}  // namespace

// Zeroed room for 'lCount' elements of 'lAtomSize' bytes: '*ppStorage' is null when
// that is no bytes. False, the outputs untouched, when the size overflows or the
// allocation fails.
bool CQXDatum::AllocateElements(long lCount, long lAtomSize, void** ppStorage, long* pcbStorage)
{
    long cbStorage = 0;
    if (lCount < 0 || lAtomSize < 0 || __builtin_mul_overflow(lCount, lAtomSize, &cbStorage))
        return false;
    void* pStorage = nullptr;
    if (cbStorage > 0) {
        pStorage = std::calloc(static_cast<std::size_t>(cbStorage), 1);
        if (!pStorage)
            return false;
    }
    *ppStorage = pStorage;
    *pcbStorage = cbStorage;
    return true;
}

CQXDatum::CQXDatum()
{
    SetObjectTag("__OLOD__");
    // The child list holds the proxies viewing this cell, which it does not own.
    SetDestroyChildren(false);
}

CQXDatum::CQXDatum(EQXDataType eType, const char* pszName) : CQXDatum()
{
    SetDatumName(pszName);
    // A new cell has no storage to give up and no proxy to tell of its type, and
    // its inline room is zero from its initializer.
    SetLayout(eType);
    if (!StoreInline(m_lAtomSize) && m_lAtomSize > 0)
        AllocateStorage();
}

CQXDatum::~CQXDatum()
{
    // A call by handle may be reading the value; it ends before the storage goes.
    WithdrawHandle();
    // Most cells die as they were made: no proxy, no target, no shape.
    if (GetFirstChildObject())
        DetachProxies();
    if (m_pProxyTarget)
        LeaveTarget();
    FreeStorage();
    if (m_plDimensions)
        std::free(m_plDimensions);
    if (CQXStorageMoves* pWatch = m_pStorageWatch.load(std::memory_order_relaxed))
        pWatch->Release();
}

bool CQXDatum::WatchStorage(CQXStorageMoves& moves)
{
    CQXStorageMoves* pWatch = m_pStorageWatch.load(std::memory_order_relaxed);
    if (pWatch == &moves)
        return true;
    if (moves.IsShared()) {
        ShareStorageWatch();
        return true;
    }
    if (pWatch)
        return false;
    // Held before it is published: a thread that shares the watch at once gives
    // back what this one took.
    moves.Hold();
    if (m_pStorageWatch.compare_exchange_strong(pWatch, &moves, std::memory_order_relaxed))
        return true;
    moves.Release();
    return pWatch == &moves;
}

void CQXDatum::ShareStorageWatch()
{
    CQXStorageMoves* pOld = m_pStorageWatch.exchange(&CQXStorageMoves::Shared(), std::memory_order_relaxed);
    if (pOld && !pOld->IsShared()) {
        pOld->NoteMove();
        pOld->Release();
    }
}

void CQXDatum::SetDatumName(const char* pszName)
{
    if (pszName)
        SetObjectName(pszName);
}

void CQXDatum::SetDatumType(EQXDataType eType)
{
    if (CQXDatum* pCell = StorageCell())
        pCell->ApplyDataType(eType);
}

void CQXDatum::SetLayout(EQXDataType eType)
{
    STypeLayout tLayout = DescribeType(eType);
    m_eDataType = eType;
    m_eTypeClass = tLayout.eClass;
    m_lPartSize = tLayout.lPartSize;
    if (eType != eQXTypeString)
        m_lAtomSize = tLayout.lAtomSize;
    else if (m_lAtomSize <= 0)
        m_lAtomSize = kDefaultStringCapacity;
}

bool CQXDatum::ApplyDataType(EQXDataType eType)
{
    SetLayout(eType);
    ReleaseStorage();
    bool bStored = !m_bOwnsValue || AllocateStorage();
    UpdateProxyDatums();
    return bStored;
}

void CQXDatum::SetDatumAtomSize(long lSize)
{
    CQXDatum* pCell = StorageCell();
    if (!pCell)
        return;
    long lOldSize = pCell->m_lAtomSize;
    if (lSize == 0)
        pCell->m_lAtomSize = 0;
    else if (lSize > 0 && pCell->m_lAtomSize == 0)
        pCell->m_lAtomSize = lSize;
    if (pCell->m_lAtomSize != lOldSize)
        pCell->NoteStorageMoved();
    pCell->UpdateProxyDatums();
}

void CQXDatum::ChangeDatumType(EQXDataType eType)
{
    if (m_bProxy) {
        if (m_pProxyTarget)
            m_pProxyTarget->ChangeDatumType(eType);
        return;
    }
    if (eType != eQXTypeComplex || (m_eDataType != eQXTypeNumber && m_eDataType != eQXTypeNumeric))
        return;
    STypeLayout tComplex = DescribeType(eQXTypeComplex);
    long lCount = ElementCount();
    void* pStorage = nullptr;
    long cbNew = 0;
    if (!AllocateElements(lCount, tComplex.lAtomSize, &pStorage, &cbNew))
        return;  // stays real: callers then see a real cell
    auto* pNew = static_cast<unsigned char*>(pStorage);
    for (long i = 0; i < lCount; ++i)
        if (const unsigned char* pReal = PartAddress(0, i))
            std::memcpy(pNew + i * tComplex.lAtomSize, pReal, sizeof(double));
    ReleaseStorage();
    m_pValue = pNew;
    m_cbValue = cbNew;
    m_bOwnsValue = true;  // host-linked storage no longer follows the cell
    m_eDataType = eQXTypeComplex;
    m_eTypeClass = tComplex.eClass;
    m_lAtomSize = tComplex.lAtomSize;
    m_lPartSize = tComplex.lPartSize;
    UpdateProxyDatums();
}

bool CQXDatum::AllocateStorage()
{
    ReleaseStorage();
    long cbNeeded = 0;
    if (!__builtin_mul_overflow(ElementCount(), m_lAtomSize, &cbNeeded) && StoreInline(cbNeeded)) {
        std::memset(m_abInlineStorage, 0, sizeof m_abInlineStorage);
        return true;
    }
    void* pStorage = nullptr;
    long cbStorage = 0;
    if (!AllocateElements(ElementCount(), m_lAtomSize, &pStorage, &cbStorage))
        return false;
    m_pValue = pStorage;
    m_cbValue = cbStorage;
    return true;
}

bool CQXDatum::StoreInline(long cbNeeded)
{
    if (cbNeeded <= 0 || cbNeeded > kInlineStorageBytes)
        return false;
    m_pValue = m_abInlineStorage;
    m_cbValue = cbNeeded;
    return true;
}

void CQXDatum::ReleaseStorage()
{
    if (m_pValue)
        NoteStorageMoved();
    FreeStorage();
}

void CQXDatum::FreeStorage()
{
    if (m_cbValue > 0 && m_pValue != m_abInlineStorage)
        std::free(m_pValue);
    m_pValue = nullptr;
    m_cbValue = 0;
}

unsigned char* CQXDatum::ElementAddress(long lFlat) const
{
    if (!m_pValue || m_lAtomSize <= 0)
        return nullptr;
    if (m_lDimensionCount == 0)
        lFlat = 0;
    else if (lFlat < 0 || lFlat >= ElementCount())
        return nullptr;
    long cbOffset = 0;
    if (__builtin_mul_overflow(lFlat, m_lAtomSize, &cbOffset))
        return nullptr;
    // Allocated storage knows its size; the element size may have been set again
    // since it was allocated.
    if (m_cbValue > 0 && (m_lAtomSize > m_cbValue || cbOffset > m_cbValue - m_lAtomSize))
        return nullptr;
    return static_cast<unsigned char*>(m_pValue) + cbOffset;
}

unsigned char* CQXDatum::PartAddress(long lPart, long lFlat) const
{
    if (lPart < 0 || lPart > 1)
        return nullptr;
    unsigned char* pElement = ElementAddress(lFlat);
    if (!pElement || (lPart + 1) * m_lPartSize > m_lAtomSize)
        return nullptr;
    return pElement + lPart * m_lPartSize;
}

void* CQXDatum::ZeroImaginary()
{
    m_dZeroImaginary = 0.0;
    return &m_dZeroImaginary;
}

void* CQXDatum::GetValue(long lPart, bool bPromote)
{
    return GetValue(lPart, bPromote, m_lCurrentElement);
}

void* CQXDatum::GetValue(long lPart, bool bPromote, long lFlat)
{
    CQXDatum* pCell = StorageCell();
    if (!pCell)
        return nullptr;
    if (lPart == 1 && !pCell->IsComplex()) {
        if (bPromote)
            pCell->ChangeDatumType(eQXTypeComplex);
        if (!pCell->IsComplex())
            return ZeroImaginary();
    }
    return pCell->PartAddress(lPart, lFlat);
}

long CQXDatum::SetValue(long lPart, const void* pValue)
{
    return SetValue(lPart, pValue, m_lCurrentElement);
}

long CQXDatum::SetValue(long lPart, const void* pValue, long lFlat)
{
    CQXDatum* pCell = StorageCell();
    if (!pCell)
        return kErrorObjectNotFound;  // a detached proxy
    if (lPart == 1 && !pCell->IsComplex()) {
        pCell->ChangeDatumType(eQXTypeComplex);
        if (!pCell->IsComplex())
            return 0;  // nothing to write an imaginary part into
    }
    return pCell->CopyIntoElement(lPart, pValue, lFlat);
}

long CQXDatum::CopyIntoElement(long lPart, const void* pValue, long lFlat)
{
    bool bOutsideArray = m_lDimensionCount > 0 && (lFlat < 0 || lFlat >= m_lElementCount);
    if (lPart < 0 || lPart > 1 || bOutsideArray)
        return kErrorIndexOutOfBounds;
    if (m_lAtomSize <= 0)
        return 0;  // an undefined cell takes no bytes
    unsigned char* pTarget = PartAddress(lPart, lFlat);
    if (!pTarget)
        return kErrorOutOfMemory;
    long cbCopy = CopyDataLength(pValue);
    // memmove: the value may be this very element (a text stored into itself).
    if (pValue)
        std::memmove(pTarget, pValue, cbCopy);
    if (m_eDataType == eQXTypeString)
        pTarget[cbCopy] = '\0';
    return 0;
}

long CQXDatum::CopyDataLength(const void* pValue) const
{
    const CQXDatum* pCell = StorageCell();
    if (!pCell)
        return 0;
    if (pCell->m_eDataType != eQXTypeString)
        return pCell->m_lPartSize;
    if (!pValue || pCell->m_lAtomSize < 1)
        return 0;
    return static_cast<long>(strnlen(static_cast<const char*>(pValue), pCell->m_lAtomSize - 1));
}

void CQXDatum::SetValuePointer(void* pStorage)
{
    CQXDatum* pCell = StorageCell();
    if (!pCell)
        return;
    pCell->ReleaseStorage();
    pCell->m_pValue = pStorage;
    pCell->UpdateProxyDatums();  // they viewed the storage just given up
}

long CQXDatum::ClearValue()
{
    CQXDatum* pCell = StorageCell();
    long cbLayout = 0;
    if (!pCell || !pCell->m_pValue ||
        __builtin_mul_overflow(pCell->ElementCount(), pCell->m_lAtomSize, &cbLayout))
        return 0;
    if (pCell->m_cbValue > 0 && cbLayout > pCell->m_cbValue)
        cbLayout = pCell->m_cbValue;
    if (cbLayout > 0)
        std::memset(pCell->m_pValue, 0, cbLayout);
    return 0;
}

CQXDatum::SValueView CQXDatum::ViewCurrentValue() const
{
    const CQXDatum* pCell = StorageCell();
    if (!pCell)
        return {m_eDataType, m_eTypeClass, m_lAtomSize, nullptr};
    return {pCell->m_eDataType, pCell->m_eTypeClass, pCell->m_lAtomSize,
            pCell->ElementAddress(m_lCurrentElement)};
}

long CQXDatum::CompareValue(const CQXDatum* pOther) const
{
    if (!pOther)
        return 1;
    SValueView tThis = ViewCurrentValue();
    SValueView tOther = pOther->ViewCurrentValue();
    if (tThis.eType == tOther.eType)
        return CompareSameType(tThis.eType, tThis.pBytes, tThis.lAtomSize, tOther.pBytes,
                               tOther.lAtomSize);
    if (tThis.eClass != tOther.eClass)
        return tOther.lAtomSize > tThis.lAtomSize ? 1 : -1;
    if (tThis.eClass == eQXTypeNumeric)
        return ThreeWayOrder(ReadOrderedNumber(tThis.eType, tThis.pBytes),
                        ReadOrderedNumber(tOther.eType, tOther.pBytes));
    if (tThis.eClass == eQXTypeDate)
        return CompareTimeStamps(WidenToTimeStamp(tThis.eType, tThis.pBytes),
                                 WidenToTimeStamp(tOther.eType, tOther.pBytes));
    return 0;
}

long CQXDatum::GetDatumComplexity() const
{
    SValueView tValue = ViewCurrentValue();
    if (tValue.eType == eQXTypeComplex) {
        double dReal = tValue.pBytes ? ReadRawValue<double>(tValue.pBytes) : 0.0;
        double dImaginary = tValue.pBytes ? ReadRawValue<double>(tValue.pBytes + sizeof(double)) : 0.0;
        return 10 * ComplexityCode(dImaginary) + ComplexityCode(dReal);
    }
    if (IsRealType(tValue.eType))
        return 10 * ComplexityCode(0.0) + ComplexityCode(ReadReal(tValue.eType, tValue.pBytes));
    return 0;
}

void CQXDatum::ConvertToTimeStamp(const CQXDatum* pSource, SQXTimeStamp* pOut)
{
    if (!pOut)
        return;
    *pOut = SQXTimeStamp{};
    if (!pSource)
        return;
    SValueView tValue = pSource->ViewCurrentValue();
    *pOut = WidenToTimeStamp(tValue.eType, tValue.pBytes);
}

double CQXDatum::ConvertToDouble(const CQXDatum* pSource)
{
    if (!pSource)
        return 0.0;
    SValueView tValue = pSource->ViewCurrentValue();
    return ReadReal(tValue.eType, tValue.pBytes);
}

long CQXDatum::GetDatumTypeSize(EQXDataType eType)
{
    bool bSized = (eType >= eQXTypeChar && eType <= eQXTypeComplex) || eType == eQXTypeBoolean ||
                  (eType >= eQXTypeDate && eType <= eQXTypeObject);
    return bSized ? DescribeType(eType).lAtomSize : 0;
}
