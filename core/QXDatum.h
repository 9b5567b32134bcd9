// CQXDatum: the typed value cell behind every variable, constant, literal, operand
// and result: its data type and type class, the storage of one element, and the
// flags the expression engine uses to tell literals, temporaries and scopes apart.
//
// Values lie in native layout: a number is a double, a complex number two doubles
// (real part first), a boolean one byte (1 true), a fixed-length string a terminated
// text inside an element of fixed capacity. Part 0 of an element is its value (the
// real part), part 1 the imaginary part, one part size further on.
//
// A value pointer handed out by a getter stays valid until the cell is retyped,
// converted to complex or its storage is replaced (SetValuePointer).
#pragma once

#include "QXDataType.h"
#include "QXLinkedObject.h"

class CQXExpression;

class CQXDatum : public CQXLinkedObject {
public:
    static constexpr long kDefaultStringCapacity = 256;

    CQXDatum();
    // Named when 'pszName' is given, then typed.
    CQXDatum(EQXDataType eType, const char* pszName);
    CQXDatum(const CQXDatum&) = delete;
    CQXDatum& operator=(const CQXDatum&) = delete;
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
    // Sets the element size unless one is set already; 0 always clears it.
    void SetDatumAtomSize(long lSize);
    // The one conversion: a real cell (16 or 18) becomes complex, each real value
    // kept with imaginary part 0, in new storage the cell owns. Every other request
    // changes nothing; so does a failed allocation.
    void ChangeDatumType(EQXDataType eType);

    // Value access. GetValue() is the raw storage pointer.
    void* GetValue() const { return m_pValue; }
    // Part 0 or 1 of the current element; null when the cell holds no such part.
    // Part 1 of a cell that is not complex converts it first when 'bPromote' is set;
    // when the cell is still not complex, the address of a zero (zeroed again each
    // time it is handed out, so writes through it are lost).
    void* GetValue(long lPart, bool bPromote);
    // Copies 'pValue' into part 0 or 1 of the current element. A string takes at
    // most capacity - 1 characters of the text and is always terminated; every
    // other type takes one part size. Part 1 of a cell that is not complex converts
    // it first and writes nothing when it stays real. 0, or kErrorOutOfMemory when
    // a typed cell has no storage, kErrorIndexOutOfBounds for a part other than 0, 1.
    long SetValue(long lPart, const void* pValue);
    // The same copy into part 0, without conversion.
    long SetValue(const void* pValue) { return SetValue(0, pValue); }
    // The bytes those copies take from 'pValue'.
    long CopyDataLength(const void* pValue) const;
    // Frees the storage the cell allocated and links 'pStorage' in its place; the
    // cell never frees a linked storage. The owns-value flag is left as it was.
    void SetValuePointer(void* pStorage);
    // Zeroes the storage. Returns 0.
    long ClearValue();

    // Three-way comparison of the two values: -1, 0 or 1 (1 when this one is the
    // greater). Values of different classes compare by element size, never equal.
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

    EQXDataType GetDataType() const { return m_eDataType; }
    EQXDataType GetTypeClass() const { return m_eTypeClass; }
    bool IsComplex() const { return m_eDataType == eQXTypeComplex; }
    bool IsArray() const { return m_lDimensionCount > 0; }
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

private:
    // The bytes of one value as the comparisons read them.
    struct SValueView {
        EQXDataType eType;
        EQXDataType eClass;
        long lAtomSize;
        const unsigned char* pBytes;  // null when the cell holds no value
    };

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
    // Frees the storage the cell allocated; the pointer becomes null in any case.
    void ReleaseStorage();
    void ApplyDataType(EQXDataType eType);
    long CopyIntoElement(long lPart, const void* pValue, long lFlat);
    SValueView ViewCurrentValue() const;
    void* ZeroImaginary();

    void* m_pValue = nullptr;
    // Bytes of the storage the cell allocated itself; 0 for none or linked storage.
    long m_cbValue = 0;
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
    // Array shape: 0 dimensions for a scalar.
    long m_lDimensionCount = 0;
    long m_lElementCount = 0;
    long m_lCurrentElement = 0;
    double m_dZeroImaginary = 0.0;
};
