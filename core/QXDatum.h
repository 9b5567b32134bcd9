// CQXDatum: the typed value cell behind every variable, constant, literal, operand
// and result: its data type and type class, the storage of one element or of an
// array of one to six dimensions, proxies that view one element of another cell,
// and the flags the expression engine uses to tell literals, temporaries and scopes
// apart.
//
// Values lie in native layout: a number is a double, a complex number two doubles
// (real part first), a boolean one byte (1 true), a fixed-length string a terminated
// text inside an element of fixed capacity. Part 0 of an element is its value (the
// real part), part 1 the imaginary part, one part size further on. Array elements
// lie one after another, the last stored index varying fastest.
//
// A value pointer handed out by a getter stays valid until the cell is retyped,
// converted to complex, made an array or given other storage (SetValuePointer).
//
// A proxy (made by the copy constructor) views one element of its target: reads and
// writes reach the target's storage, typing, conversion and clearing act on the
// target, and shape queries answer for the target. The proxies of a cell are on its
// child list and follow every change of its storage; when the target is destroyed
// they are detached (no target, no storage) and every access through them fails.
#pragma once

#include "QXDataType.h"
#include "QXErrorID.h"
#include "QXLinkedObject.h"
#include "QXStorageMoves.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class CQXExpression;

// The element types of stored index and size lists: longs, or doubles truncated
// toward zero.
template <typename T>
concept QXIndexType = std::is_same_v<T, long> || std::is_same_v<T, double>;

// The arguments of a list written out in a call, as in SetIsArray(3, 2, 3, 4).
template <typename... T>
concept QXIndexArguments = sizeof...(T) > 0 && (std::is_arithmetic_v<T> && ...);

class CQXDatum final : public CQXLinkedObject {
public:
    static constexpr long kDefaultStringCapacity = 256;
    static constexpr long kMaxDimensions = 6;

    CQXDatum();
    // Named when 'pszName' is given, and typed as SetDatumType types.
    CQXDatum(EQXDataType eType, const char* pszName);
    // A proxy of the element 'source' addresses (of the source's target when the
    // source is itself a proxy): it takes the source's name, tag, flags and current
    // element, owns no storage and joins the end of the target's child list.
    CQXDatum(CQXDatum& source);
    // Turns this cell into such a proxy: its storage and shape go, its proxies are
    // detached and its tree links cleared; the undefined flag is taken as well. A
    // cell is never made a proxy of itself or of one of its own proxies.
    CQXDatum& operator=(CQXDatum& source);
    ~CQXDatum() override;

    // A null name is ignored.
    void SetDatumName(const char* pszName);
    const char* GetDatumName() const { return GetObjectName(); }

    // Typing. SetDatumType gives the element size, part size and class of 'eType'
    // and, when the cell owns its storage, fresh zeroed storage; otherwise the
    // storage pointer becomes null until the owner sets it again. A string keeps a
    // capacity set before (SetDatumAtomSize), else gets kDefaultStringCapacity.
    // Without memory the cell is typed but holds no storage.
    void SetDatumType(EQXDataType eType);
    // Sets the element size unless one is set already; 0 always clears it. The
    // storage stays as it is until the next typing.
    void SetDatumAtomSize(long lSize);
    // The one conversion: a real cell (16 or 18) becomes complex, each real value
    // kept with imaginary part 0, in new storage the cell owns. Every other request
    // changes nothing; so does a failed allocation.
    void ChangeDatumType(EQXDataType eType);

    // Value access. GetValue() is the raw storage pointer: element 0 of an array, the
    // viewed element for a proxy.
    void* GetValue() const { return m_pValue; }
    // Part 0 or 1 of the current element; null when the cell holds no such part.
    // Part 1 of a cell that is not complex converts it first when 'bPromote' is set;
    // when the cell is still not complex, the address of a zero (zeroed again each
    // time it is handed out, so writes through it are lost).
    void* GetValue(long lPart, bool bPromote);
    // Copies 'pValue' into part 0 or 1 of the current element. A string takes at
    // most capacity - 1 characters of the text and is always terminated; every
    // other type takes one part size. Part 1 of a cell that is not complex converts
    // it first and writes nothing when it stays real. 0; kErrorIndexOutOfBounds for
    // a part other than 0 and 1; kErrorOutOfMemory when a typed cell has no storage;
    // kErrorObjectNotFound through a detached proxy.
    long SetValue(long lPart, const void* pValue);
    // The same copy into part 0, without conversion.
    long SetValue(const void* pValue) { return SetValue(0, pValue); }
    // The forms with a flat index address element 'lFlat' of an array, or the only
    // element of a scalar (the index is then ignored); an index outside the array
    // gives null or kErrorIndexOutOfBounds.
    void* GetValue(long lPart, bool bPromote, long lFlat);
    long SetValue(long lPart, const void* pValue, long lFlat);
    // The forms with an index list address the element the list names (null or
    // kErrorIndexOutOfBounds when it names none, see GetFlatIndex).
    template <QXIndexType T>
    void* GetValue(long lPart, bool bPromote, long lCount, const T* pIndices)
    {
        long lFlat = GetFlatIndex(lCount, pIndices);
        return lFlat < 0 ? nullptr : GetValue(lPart, bPromote, lFlat);
    }
    template <typename... TIndex>
        requires QXIndexArguments<TIndex...>
    void* GetValue(long lPart, bool bPromote, long lCount, TIndex... indices)
    {
        return GetValue(lPart, bPromote, FitCount(lCount, sizeof...(indices)),
                        MakeList(indices...).data());
    }
    template <QXIndexType T>
    long SetValue(long lPart, const void* pValue, long lCount, const T* pIndices)
    {
        long lFlat = GetFlatIndex(lCount, pIndices);
        return lFlat < 0 ? kErrorIndexOutOfBounds : SetValue(lPart, pValue, lFlat);
    }
    template <typename... TIndex>
        requires QXIndexArguments<TIndex...>
    long SetValue(long lPart, const void* pValue, long lCount, TIndex... indices)
    {
        return SetValue(lPart, pValue, FitCount(lCount, sizeof...(indices)),
                        MakeList(indices...).data());
    }
    // The bytes those copies take from 'pValue'.
    long CopyDataLength(const void* pValue) const;
    // Frees the storage the cell allocated and links 'pStorage' in its place; the
    // cell never frees a linked storage. The owns-value flag is left as it was.
    void SetValuePointer(void* pStorage);
    // Zeroes the storage: the only element of a scalar, every element of an array.
    // Returns 0.
    long ClearValue();

    // Shape. The base (lowest index of every dimension) and the index inversion are
    // taken only while the cell is not an array.
    void SetArrayBase(long lBase);
    void SetInvertArrayIndices(bool bInvert);
    // Makes the cell an array of the 'lCount' sizes given, once. For a string the
    // last size is the capacity: it becomes the element size, and with no dimension
    // left the cell is retyped as a scalar string of it. With inversion the sizes
    // are stored in reverse order. Owned storage (or none) is replaced by zeroed
    // room for every element; linked storage is kept, the host providing that room.
    // 0; kErrorIndexOutOfBounds, the cell unchanged, for an array already, a proxy,
    // a count outside 1 to 6 dimensions, a negative or non-finite size or sizes that
    // overflow; kErrorOutOfMemory, the cell unchanged, without memory.
    long SetIsArray(long lCount, const long* plSizes);
    long SetIsArray(long lCount, const double* pdSizes);
    template <typename... TSize>
        requires QXIndexArguments<TSize...>
    long SetIsArray(long lCount, TSize... sizes)
    {
        return SetIsArray(FitCount(lCount, sizeof...(sizes)), MakeList(sizes...).data());
    }
    // Whether the cell has the shape SetIsArray would give it from these sizes: the
    // same dimensions in stored order and, for a string, the last size as its
    // capacity (no dimension left: a scalar string of that capacity).
    bool HasArrayShape(long lCount, const double* pdSizes) const;
    // Replaces the storage by zeroed room for 'lElements' elements and keeps the
    // shape: owned storage is freed first, linked storage given up, and the cell owns
    // the new room. An element beyond the room is refused by every access. 0;
    // kErrorIndexOutOfBounds, the cell unchanged, for a proxy or fewer than one
    // element; kErrorOutOfMemory, the cell unchanged, without memory.
    long SetIsArray(long lElements);
    long GetDimensionCount() const;
    bool IsArray() const { return GetDimensionCount() > 0; }
    // The number of elements; 0 for a scalar.
    long GetArraySize() const;
    // Stored size 'lDimension', counting from 1; 0 outside 1 to the dimension count.
    long GetArrayDim(long lDimension) const;
    long GetArrayBase() const;
    bool GetInvertArrayIndices() const;

    // Index lists. A list fits when it has one index per dimension and each index
    // (after reversing the list when inversion is set) lies between the base and
    // base + size - 1 of its dimension. Double indices are truncated toward zero.
    // The flat index of the list, -1 when it does not fit.
    long GetFlatIndex(long lCount, const long* plIndices) const;
    long GetFlatIndex(long lCount, const double* pdIndices) const;
    template <typename... TIndex>
        requires QXIndexArguments<TIndex...>
    long GetFlatIndex(long lCount, TIndex... indices) const
    {
        return GetFlatIndex(FitCount(lCount, sizeof...(indices)), MakeList(indices...).data());
    }
    // 0 when the list fits, else kErrorIndexOutOfBounds.
    template <QXIndexType T>
    long VerifyElement(long lCount, const T* pIndices) const
    {
        return GetFlatIndex(lCount, pIndices) < 0 ? kErrorIndexOutOfBounds : 0;
    }
    template <typename... TIndex>
        requires QXIndexArguments<TIndex...>
    long VerifyElement(long lCount, TIndex... indices) const
    {
        return VerifyElement(FitCount(lCount, sizeof...(indices)), MakeList(indices...).data());
    }
    // The element the operations without an index address; a proxy then views that
    // element of its target. kErrorIndexOutOfBounds for an index outside the array
    // (anything but 0 for a scalar); kErrorObjectNotFound for a detached proxy.
    long SetCurrentElement(long lFlat);
    template <QXIndexType T>
    long SetCurrentElement(long lCount, const T* pIndices)
    {
        long lFlat = GetFlatIndex(lCount, pIndices);
        return lFlat < 0 ? kErrorIndexOutOfBounds : SetCurrentElement(lFlat);
    }
    long GetCurrentElement() const { return m_lCurrentElement; }

    // Proxies.
    bool IsProxy() const { return m_bProxy; }
    // The viewed cell; null for a cell that is no proxy and for a detached proxy.
    CQXDatum* GetProxyTarget() const { return m_pProxyTarget; }
    // Every proxy of this cell, last to first, refreshes itself.
    void UpdateProxyDatums();
    // Takes type, class, element and part size from the target and views the
    // target's element at the current element.
    void UpdateFromProxyTarget();

    // Three-way comparison of the values of the two current elements: -1, 0 or 1
    // (1 when this one is the greater). A complex number counts by its modulus,
    // negated when its real part is negative; values of different classes compare
    // by element size, never equal.
    long CompareValue(const CQXDatum* pOther) const;
    bool operator>(const CQXDatum& other) const { return CompareValue(&other) == 1; }
    bool operator>=(const CQXDatum& other) const { return CompareValue(&other) >= 0; }
    bool operator==(const CQXDatum& other) const { return CompareValue(&other) == 0; }
    bool operator<=(const CQXDatum& other) const { return CompareValue(&other) <= 0; }
    bool operator<(const CQXDatum& other) const { return CompareValue(&other) == -1; }
    // 10 x imaginary code + real code, each part coded 1 negative, 2 zero, 3
    // positive (NaN counts as positive); 0 for a value that is not numeric.
    long GetDatumComplexity() const;
    // The record of a date, time or timestamp cell, the missing fields 0; all zeros
    // for any other type.
    static void ConvertToTimeStamp(const CQXDatum* pSource, SQXTimeStamp* pOut);
    // The value as a double: integers of their width, float, double, the real part
    // of a complex number, 1.0 or 0.0 for a boolean, 0.0 for the rest.
    static double ConvertToDouble(const CQXDatum* pSource);
    // The bytes of one value of the types whose size the type tells: 1 for 0-5 and
    // 20, 2 for 6-8, 4 for 9-11 and 15, 6 for 22 and 23, 8 for 12-14, 16 and 25, 16
    // for 17 and 24; 0 for every other type, the strings among them.
    static long GetDatumTypeSize(EQXDataType eType);

    EQXDataType GetDataType() const { return m_eDataType; }
    EQXDataType GetTypeClass() const { return m_eTypeClass; }
    bool IsComplex() const { return m_eDataType == eQXTypeComplex; }
    long GetAtomSize() const { return m_lAtomSize; }
    long GetPartSize() const { return m_lPartSize; }

    CQXExpression* GetOwner() const { return m_pOwner; }
    void SetOwner(CQXExpression* pOwner) { m_pOwner = pOwner; }
    bool IsConstant() const { return m_bConstant; }
    void SetConstant(bool bConstant) { m_bConstant = bConstant; }
    bool IsIntegerLiteral() const { return m_bIntegerLiteral; }
    void SetIntegerLiteral(bool bInteger) { m_bIntegerLiteral = bInteger; }
    // 'D' not placed yet, 'C' cosmic, 'G' global, 'L' local.
    char GetScope() const { return m_cScope; }
    void SetScope(char cScope) { m_cScope = cScope; }
    // Whether typing allocates the storage; false for host-linked storage.
    bool OwnsValue() const { return m_bOwnsValue; }
    void SetOwnsValue(bool bOwns) { m_bOwnsValue = bOwns; }
    bool IsUndefined() const { return m_bUndefined; }
    void SetUndefined(bool bUndefined) { m_bUndefined = bUndefined; }
    bool IsTemporary() const { return m_bTemporary; }
    void SetTemporary(bool bTemporary) { m_bTemporary = bTemporary; }

    // The address of the number of a plain number cell: type 16, a scalar, no proxy,
    // storage aligned for a double. Null for every other cell, whose value is read
    // through its type. The address holds until the storage moves (below).
    double* GetNumberAddress() const
    {
        if (m_eDataType != eQXTypeNumber || m_bProxy || m_lDimensionCount != 0 ||
            m_lAtomSize != static_cast<long>(sizeof(double)) ||
            reinterpret_cast<std::uintptr_t>(m_pValue) % alignof(double) != 0)
            return nullptr;
        return static_cast<double*>(m_pValue);
    }

    // The moves of the cell's storage: retyping, conversion to complex, new or linked
    // storage, an element size set again, the cell made an array or a proxy. Whoever
    // keeps the address of the value has them counted in a count it reads
    // (CQXStorageMoves); while that count is what it was when the address was taken,
    // the address holds. A destroyed cell is not counted: nothing keeps the address
    // of a value whose cell it lets die.
    // Has the moves counted in 'moves' (also when they were already); false, with
    // nothing changed, when another count watches them: a holder of values that
    // different counts watch reads the shared one (ShareStorageWatch).
    bool WatchStorage(CQXStorageMoves& moves);
    // Has them counted in the shared count from now on; a count that watched them
    // before sees a move, so that its holders look again.
    void ShareStorageWatch();
    // The count that watches them; null while none does.
    const CQXStorageMoves* GetStorageWatch() const { return m_pStorageWatch.load(std::memory_order_relaxed); }

private:
    void NoteStorageMoved()
    {
        if (CQXStorageMoves* pWatch = m_pStorageWatch.load(std::memory_order_relaxed))
            pWatch->NoteMove();
    }
    // The bytes of one value as the comparisons read them.
    struct SValueView {
        EQXDataType eType;
        EQXDataType eClass;
        long lAtomSize;
        const unsigned char* pBytes;  // null when the cell holds no value
    };

    // A count of written-out arguments: one the list forms refuse when the call gave
    // fewer arguments than it counts.
    static long FitCount(long lCount, std::size_t cArguments)
    {
        return lCount >= 0 && static_cast<std::size_t>(lCount) <= cArguments ? lCount : -1;
    }
    // The written-out arguments as a stored list: doubles when any is a floating
    // point value, else longs.
    template <typename... TIndex>
    static auto MakeList(TIndex... indices)
    {
        if constexpr ((std::is_floating_point_v<TIndex> || ...))
            return std::array<double, sizeof...(TIndex)>{static_cast<double>(indices)...};
        else
            return std::array<long, sizeof...(TIndex)>{static_cast<long>(indices)...};
    }
    // The first 'lCount' doubles of 'pdList' truncated into 'plList', which holds
    // 'lCapacity'; false for a bad count or a value that is no long.
    static bool TruncateList(long lCount, const double* pdList, long* plList, long lCapacity);
    static bool AllocateElements(long lCount, long lAtomSize, void** ppStorage, long* pcbStorage);

    // The cell whose storage this one uses: its target for a proxy (null when
    // detached), else itself.
    CQXDatum* StorageCell() { return m_bProxy ? m_pProxyTarget : this; }
    const CQXDatum* StorageCell() const { return m_bProxy ? m_pProxyTarget : this; }
    // Element 'lFlat' of the storage (element 0 of a scalar); null when the cell
    // has no storage for it.
    unsigned char* ElementAddress(long lFlat) const;
    // Part 'lPart' of element 'lFlat'; null when there is no such part.
    unsigned char* PartAddress(long lPart, long lFlat) const;
    // Elements in the storage: 1 for a scalar.
    long ElementCount() const { return m_lDimensionCount > 0 ? m_lElementCount : 1; }
    // Replaces the storage by zeroed room for the current shape; false (and no
    // storage) when there is no memory.
    bool AllocateStorage();
    // Points a cell without storage at its inline room, left as it is, when
    // 'cbNeeded' bytes (more than 0) fit there; false otherwise.
    bool StoreInline(long cbNeeded);
    // Frees the storage the cell allocated; the pointer becomes null in any case, and
    // a value that was there counts as moved.
    void ReleaseStorage();
    // The same without the count, for a cell being destroyed.
    void FreeStorage();
    // The type, class, part size and element size of 'eType', storage aside.
    void SetLayout(EQXDataType eType);
    // Retypes this cell (no proxy); false when it owns its storage and got none.
    bool ApplyDataType(EQXDataType eType);
    void BecomeProxyOf(CQXDatum& source);
    void DetachProxies();
    // Takes this proxy off its target's child list and forgets the target.
    void LeaveTarget();
    long CopyIntoElement(long lPart, const void* pValue, long lFlat);
    SValueView ViewCurrentValue() const;
    void* ZeroImaginary();

    // Room inside the cell for storage of up to this many bytes (a scalar number,
    // complex number or boolean), which then costs no allocation of its own.
    static constexpr long kInlineStorageBytes = 16;

    void* m_pValue = nullptr;
    // Bytes of the storage the cell allocated itself; 0 for none or linked storage.
    long m_cbValue = 0;
    alignas(16) unsigned char m_abInlineStorage[kInlineStorageBytes] = {};
    CQXExpression* m_pOwner = nullptr;
    EQXDataType m_eDataType = eQXTypeUndefined;
    EQXDataType m_eTypeClass = eQXTypeUndefined;
    long m_lAtomSize = 0;
    long m_lPartSize = 0;
    bool m_bConstant = false;
    bool m_bIntegerLiteral = false;
    char m_cScope = 'D';
    bool m_bOwnsValue = true;
    bool m_bUndefined = false;
    bool m_bTemporary = false;
    bool m_bProxy = false;
    CQXDatum* m_pProxyTarget = nullptr;
    // Array shape: 0 dimensions for a scalar; the sizes in stored order and a
    // trailing 1. A proxy keeps none: it answers with its target's.
    long m_lDimensionCount = 0;
    long* m_plDimensions = nullptr;
    long m_lElementCount = 0;
    long m_lArrayBase = 0;
    bool m_bInvertArrayIndices = false;
    long m_lCurrentElement = 0;
    double m_dZeroImaginary = 0.0;
    // Written by a holder of the cell's address, read by whoever moves its storage.
    std::atomic<CQXStorageMoves*> m_pStorageWatch{nullptr};
};
