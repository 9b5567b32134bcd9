// CQXColumn: the per-type rules of a column (atom sizes, text forms, comparisons) and
// the storage of its values in a region.

#include "QXColumn.h"

#include "QXRawValue.h"

#include "QXDataSpaceRegion.h"
#include "QXTextCopy.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A column made by the plain constructor is a 32-bit integer column of this code.
constexpr EQXDataType kDefaultColumnType = static_cast<EQXDataType>(10);
// Working storage of DumpColumn for one value text; longer texts are cut.
constexpr std::size_t kDumpValueCapacity = 2048;
// The longest path a dump file may have.
constexpr std::size_t kDumpPathCapacity = 4096;

// One field of a non-text value: where it lies in the atom and how it compares.
enum class EQXFieldKind : unsigned char { eInt8, eInt16, eUInt16, eInt32, eUInt32, eInt64, eFloat, eDouble, eAddress };

// The offset is in bytes from the atom's start. OrderField adds it to both values before reading,
// so one table says where each field lies in every atom of a type.
struct SQXField {
    unsigned char uOffset;
    EQXFieldKind eKind;
};

// A type's fields in comparison order. OrderValues walks them from the first, and the first field
// that differs decides, so a date compares by year, then month, then day.
struct SQXLayout {
    const SQXField* pFields;
    int nFields;
};

// Each scalar type compares by one field at offset 0, whose kind gives the width and signedness of
// the read.
constexpr SQXField kInt8Fields[] = {{0, EQXFieldKind::eInt8}};
constexpr SQXField kInt16Fields[] = {{0, EQXFieldKind::eInt16}};
constexpr SQXField kInt32Fields[] = {{0, EQXFieldKind::eInt32}};
constexpr SQXField kInt64Fields[] = {{0, EQXFieldKind::eInt64}};
constexpr SQXField kFloatFields[] = {{0, EQXFieldKind::eFloat}};
constexpr SQXField kDoubleFields[] = {{0, EQXFieldKind::eDouble}};  // a complex value: its real part
constexpr SQXField kAddressFields[] = {{0, EQXFieldKind::eAddress}};
// Year signed, month and day unsigned.
constexpr SQXField kDateFields[] = {
    {0, EQXFieldKind::eInt16}, {2, EQXFieldKind::eUInt16}, {4, EQXFieldKind::eUInt16}};
// Hour, minute, second.
constexpr SQXField kTimeFields[] = {
    {0, EQXFieldKind::eUInt16}, {2, EQXFieldKind::eUInt16}, {4, EQXFieldKind::eUInt16}};
// Year signed; month, day, hour, minute, second and the fraction unsigned.
constexpr SQXField kTimeStampFields[] = {
    {0, EQXFieldKind::eInt16},  {2, EQXFieldKind::eUInt16},  {4, EQXFieldKind::eUInt16},
    {6, EQXFieldKind::eUInt16}, {8, EQXFieldKind::eUInt16}, {10, EQXFieldKind::eUInt16},
    {12, EQXFieldKind::eUInt32}};

// N is deduced from the array, so a layout's count always matches the table it points at.
template <std::size_t N>
constexpr SQXLayout Layout(const SQXField (&aFields)[N])
{
    return {aFields, static_cast<int>(N)};
}

// The fields a type compares by; none for the types whose values are always equal
// (18, 26 and every unknown code) and for the text types, which compare as texts.
SQXLayout LayoutOf(EQXDataType eType)
{
    // Codes 0 to 5 and the boolean compare one byte, 6 to 8 two bytes, 9 to 11 four and 12 to 14
    // eight, the same widths ShapeOf gives their atoms.
    switch (static_cast<int>(eType)) {
    case 0: case 1: case 2: case 3: case 4: case 5:
    case eQXTypeBoolean:
        return Layout(kInt8Fields);
    case 6: case 7: case 8:
        return Layout(kInt16Fields);
    case 9: case 10: case 11:
        return Layout(kInt32Fields);
    case 12: case 13: case 14:
        return Layout(kInt64Fields);
    case eQXTypeFloat:
        return Layout(kFloatFields);
    case eQXTypeNumber:
    case eQXTypeComplex:
        return Layout(kDoubleFields);
    case eQXTypeDate:
        return Layout(kDateFields);
    case eQXTypeTime:
        return Layout(kTimeFields);
    case eQXTypeTimeStamp:
        return Layout(kTimeStampFields);
    case eQXTypeObject:
        return Layout(kAddressFields);
    default:
        return {nullptr, 0};
    }
}

// The atom size and the type class of a column type; 'lLength' is the capacity of a
// fixed-length string.
void ShapeOf(EQXDataType eType, long lLength, long* plAtomSize, EQXDataType* peClass)
{
    *peClass = eQXTypeNumeric;
    // The class starts as numeric; only the string, date, object and opaque cases change it.
    switch (static_cast<int>(eType)) {
    case 6: case 7: case 8:
        *plAtomSize = 2;
        return;
    case 9: case 10: case 11:
    case eQXTypeFloat:
        *plAtomSize = 4;
        return;
    case 12: case 13: case 14:
    case eQXTypeNumber:
    case eQXTypeNumeric:
        *plAtomSize = 8;
        return;
    // Two doubles. Comparison and text read only the first of them, the real part at offset 0.
    case eQXTypeComplex:
        *plAtomSize = 16;
        return;
    // A fixed string keeps one byte for its terminator, so a length of 20 gives a 21-byte atom. A
    // length below 1 or above kMaxTextCapacity gives kOversizeTextAtom.
    case eQXTypeString:
        *plAtomSize = (lLength < 1 || lLength > CQXColumn::kMaxTextCapacity) ? CQXColumn::kOversizeTextAtom
                                                                              : lLength + 1;
        *peClass = eQXTypeString;
        return;
    // The atom holds only the char pointer to the text, which HeapText reads and StoreHeapText
    // writes.
    case eQXTypeHeapString:
        *plAtomSize = 8;
        *peClass = eQXTypeString;
        return;
    // Three shorts, either year, month and day or hour, minute and second, read by FieldAt.
    case eQXTypeDate:
    case eQXTypeTime:
        *plAtomSize = 6;
        *peClass = eQXTypeDate;
        return;
    // Six shorts at offsets 0 to 10 and the 32-bit fraction at offset 12 fill the 16 bytes.
    case eQXTypeTimeStamp:
        *plAtomSize = 16;
        *peClass = eQXTypeDate;
        return;
    case eQXTypeObject:
        *plAtomSize = 8;
        *peClass = eQXTypeObject;
        return;
    case eQXTypeOpaque:
        *plAtomSize = 8;
        *peClass = eQXTypeOpaque;
        return;
    default:  // the 1-byte types, the boolean and every unknown code
        *plAtomSize = 1;
        return;
    }
}

// strcmp's sign is passed through ThreeWayOrder against 0, as every field comparison's result is.
long OrderTexts(const char* pszA, const char* pszB)
{
    return ThreeWayOrder(std::strcmp(pszA, pszB), 0);
}

// Both atoms are read at the field's offset as the field's own type, so a signed year of -1 sorts
// below 1 rather than as a large unsigned value.
long OrderField(const SQXField& tField, const unsigned char* pA, const unsigned char* pB)
{
    pA += tField.uOffset;
    pB += tField.uOffset;
    switch (tField.eKind) {
    case EQXFieldKind::eInt8:
        return ThreeWayOrder(ReadRawValue<std::int8_t>(pA), ReadRawValue<std::int8_t>(pB));
    case EQXFieldKind::eInt16:
        return ThreeWayOrder(ReadRawValue<std::int16_t>(pA), ReadRawValue<std::int16_t>(pB));
    case EQXFieldKind::eUInt16:
        return ThreeWayOrder(ReadRawValue<std::uint16_t>(pA), ReadRawValue<std::uint16_t>(pB));
    case EQXFieldKind::eInt32:
        return ThreeWayOrder(ReadRawValue<std::int32_t>(pA), ReadRawValue<std::int32_t>(pB));
    case EQXFieldKind::eUInt32:
        return ThreeWayOrder(ReadRawValue<std::uint32_t>(pA), ReadRawValue<std::uint32_t>(pB));
    case EQXFieldKind::eInt64:
        return ThreeWayOrder(ReadRawValue<std::int64_t>(pA), ReadRawValue<std::int64_t>(pB));
    case EQXFieldKind::eFloat:
        return ThreeWayOrder(ReadRawValue<float>(pA), ReadRawValue<float>(pB));
    case EQXFieldKind::eDouble:
        return ThreeWayOrder(ReadRawValue<double>(pA), ReadRawValue<double>(pB));
    case EQXFieldKind::eAddress:
        return ThreeWayOrder(ReadRawValue<std::uintptr_t>(pA), ReadRawValue<std::uintptr_t>(pB));
    }
    // No enumerator reaches this line; any other kind value counts as equal.
    return 0;
}

// Where 'lOrderLow' (value against low) and 'lOrderHigh' (value against high) put
// a value: -1 below the range, 0 inside, 1 above.
long PlaceInRange(long lOrderLow, long lOrderHigh, bool bLowIn, bool bHighIn)
{
    // Example: for the range 5 to 10 with the low end in and the high end out, the value 10 gives
    // lOrderLow 1 and lOrderHigh 0, so it is above (1). The value 5 gives 0 and -1, so it is
    // inside (0).
    if (lOrderLow < 0 || (lOrderLow == 0 && !bLowIn))
        return -1;
    if (lOrderHigh > 0 || (lOrderHigh == 0 && !bHighIn))
        return 1;
    return 0;
}

// The attribute lets the compiler check each call's format string against its arguments.
__attribute__((format(printf, 3, 4)))
std::size_t PrintText(char* pszText, std::size_t cbCapacity, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // vsnprintf returns the length the whole text needs, not the part that fit. A null buffer with
    // capacity 0 only measures, and an encoding error gives 0.
    int nLength = std::vsnprintf(pszText, cbCapacity, pszFormat, args);
    va_end(args);
    return nLength < 0 ? 0 : static_cast<std::size_t>(nLength);
}

// The integer text forms of the scalar types read a whole number of the widest type
// of their sign first and keep its low bits, as the narrow forms of scanf do; the
// narrowing conversions are modular.
long long ReadSigned(const char* pszText)
{
    // No end pointer is asked for. A text without leading digits reads as 0, trailing characters
    // are ignored, and values past the long long range come back clamped by strtoll.
    return std::strtoll(pszText, nullptr, 10);
}

unsigned long long ReadUnsigned(const char* pszText)
{
    // strtoull accepts a leading minus and negates, so "-1" reads as the largest unsigned value
    // and an 8-bit unsigned column keeps 255.
    return std::strtoull(pszText, nullptr, 10);
}

// Reads the value of a non-text type from 'pszText' into the zeroed atom 'pValue'.
void ReadValue(EQXDataType eType, const char* pszText, unsigned char* pValue)
{
    // Each case writes only the bytes of its own width; the rest of the atom, such as a
    // timestamp's fraction, keeps the zero it came with.
    switch (static_cast<int>(eType)) {
    case 0: case 1: case 2:
        // The character codes store the first byte of the text itself, so an empty text stores its
        // terminator, 0.
        pValue[0] = static_cast<unsigned char>(pszText[0]);
        return;
    case 3: case 4:
        // Example: "300" reads as 300 and keeps its low byte, 44.
        WriteRawValue(pValue, static_cast<std::int8_t>(ReadSigned(pszText)));
        return;
    case 5:
        WriteRawValue(pValue, static_cast<std::uint8_t>(ReadUnsigned(pszText)));
        return;
    case 6: case 7:
        WriteRawValue(pValue, static_cast<std::int16_t>(ReadSigned(pszText)));
        return;
    case 8:
        WriteRawValue(pValue, static_cast<std::uint16_t>(ReadUnsigned(pszText)));
        return;
    case 9: case 10:
        WriteRawValue(pValue, static_cast<std::int32_t>(ReadSigned(pszText)));
        return;
    case 11:
        WriteRawValue(pValue, static_cast<std::uint32_t>(ReadUnsigned(pszText)));
        return;
    case 12: case 13:
        WriteRawValue(pValue, static_cast<std::int64_t>(ReadSigned(pszText)));
        return;
    case 14:
        WriteRawValue(pValue, static_cast<std::uint64_t>(ReadUnsigned(pszText)));
        return;
    case eQXTypeFloat:
        WriteRawValue(pValue, std::strtof(pszText, nullptr));
        return;
    case eQXTypeNumber:
    case eQXTypeComplex:  // the real part; the imaginary part stays 0
        WriteRawValue(pValue, std::atof(pszText));
        return;
    case eQXTypeBoolean:
        // pszText[0] is tested first because strchr finds its set's terminator when searched for
        // '\0', which would make an empty text true.
        pValue[0] = (pszText[0] && std::strchr("TtYy1", pszText[0])) ? 1 : 0;
        return;
    case eQXTypeDate: {
        // At most two digits a field keep every field within a short.
        short nMonth = 0, nDay = 0, nYear = 0;
        // Example: "12/31/99" scans month 12, day 31 and year 99 and is stored year first as {99,
        // 12, 31}, the order kDateFields and FieldAt expect. Fields that do not scan stay 0.
        std::sscanf(pszText, "%2hd/%2hd/%2hd", &nMonth, &nDay, &nYear);
        const short anFields[] = {nYear, nMonth, nDay};
        std::memcpy(pValue, anFields, sizeof anFields);
        return;
    }
    case eQXTypeTime: {
        short anFields[3] = {0, 0, 0};
        // Hour, minute and second scan straight into storage order.
        std::sscanf(pszText, "%2hd:%2hd:%2hd", &anFields[0], &anFields[1], &anFields[2]);
        std::memcpy(pValue, anFields, sizeof anFields);
        return;
    }
    case eQXTypeTimeStamp: {
        short nMonth = 0, nDay = 0, nYear = 0, nHour = 0, nMinute = 0, nSecond = 0;
        std::sscanf(pszText, "%2hd/%2hd/%2hd %2hd:%2hd:%2hd", &nMonth, &nDay, &nYear, &nHour, &nMinute, &nSecond);
        const short anFields[] = {nYear, nMonth, nDay, nHour, nMinute, nSecond};
        std::memcpy(pValue, anFields, sizeof anFields);  // the fraction stays 0
        return;
    }
    default:  // 18, 25, 26 and unknown codes read as zero
        return;
    }
}

// Compares two comparable values of one column type; null is below every value.
long OrderValues(EQXDataType eType, const unsigned char* pA, const unsigned char* pB)
{
    // A heap-string row without text reaches here as null from ComparableValue.
    if (!pA || !pB)
        return ThreeWayOrder(pA != nullptr, pB != nullptr);
    // Both text types compare as C strings: a fixed string's atom is its text, and a heap string's
    // comparable value is the text it points to.
    if (eType == eQXTypeString || eType == eQXTypeHeapString)
        return OrderTexts(reinterpret_cast<const char*>(pA), reinterpret_cast<const char*>(pB));
    // Other types compare field by field; a type with no fields compares equal.
    SQXLayout tLayout = LayoutOf(eType);
    for (int i = 0; i < tLayout.nFields; ++i)
        if (long lOrder = OrderField(tLayout.pFields[i], pA, pB))
            return lOrder;
    return 0;
}

short FieldAt(const unsigned char* pValue, int nField)
{
    // The date and time fields are shorts laid end to end, so field n starts 2·n bytes into the
    // atom.
    return ReadRawValue<short>(pValue + 2 * nField);
}

}  // namespace

// No region is made here; SetColumnAttributes makes one later and sets the name and shape.
CQXColumn::CQXColumn()
    : m_eDataType(kDefaultColumnType)
{
    SetObjectTag("__OLOC__");
}

CQXColumn::CQXColumn(const char* pszName, EQXDataType eType, long lLength)
{
    SetObjectTag("__OLOC__");
    SetColumnAttributes(pszName, eType, lLength);
}

// Heap texts are freed before the region because their pointers live in its atoms.
CQXColumn::~CQXColumn()
{
    FreeHeapTexts();
    delete m_pRegion;
}

long CQXColumn::SetColumnAttributes(const char* pszName, EQXDataType eType, long lLength)
{
    // Once a region exists, the type and shape are fixed: a later call changes nothing and returns
    // the current atom size.
    if (m_pRegion)
        return m_lAtomSize;
    // The name is stored lower-cased. If the copy cannot be made, the name is left unset and the
    // type and region are still set.
    char* pszLowered = DuplicateText(pszName);
    if (pszLowered) {
        for (char* pc = pszLowered; *pc; ++pc)
            *pc = static_cast<char>(std::tolower(static_cast<unsigned char>(*pc)));
        SetObjectName(pszLowered);
        std::free(pszLowered);
    }
    m_eDataType = eType;
    // ShapeOf runs before the region is made because the region's atom size comes from it.
    ShapeOf(eType, lLength, &m_lAtomSize, &m_eTypeClass);
    m_pRegion = new (std::nothrow) CQXDataSpaceRegion(m_lAtomSize, nullptr);
    // A region without its first chunk would make the column look usable until its
    // first append fails; it is refused at once instead.
    if (m_pRegion && m_pRegion->GetChunksInUse() == 0) {
        delete m_pRegion;
        m_pRegion = nullptr;
    }
    return m_lAtomSize;
}

long CQXColumn::GetAtomsInColumn() const
{
    return m_pRegion ? m_pRegion->GetAtomCount() : 0;
}

long CQXColumn::GetBytesInColumn() const
{
    return m_pRegion ? m_pRegion->GetBytesUsed() : 0;
}

long CQXColumn::GetChunksInColumn() const
{
    return m_pRegion ? m_pRegion->GetChunksInUse() : 0;
}

// Every loop here runs rows from 1 to the atom count, and AppendAtom's 0 means no row was added.
bool CQXColumn::IsValidRow(long lRow) const
{
    return m_pRegion && m_pRegion->ValidateItemNumber(lRow);
}

long CQXColumn::ReserveAtom()
{
    // The region's result, or -1 when the column has no region.
    return m_pRegion ? m_pRegion->ExtendRegion(1) : -1;
}

void* CQXColumn::GetColumnValue(long lRow)
{
    if (!IsValidRow(lRow))
        return nullptr;
    // For every type but the heap string, this is the atom's address, which the caller may write
    // through.
    if (m_eDataType != eQXTypeHeapString)
        return m_pRegion->GetAtomPtr(lRow);
    // A heap-string row without text is given an empty one so the caller always gets a text to
    // read; making it is a change, so NoteChange follows.
    if (!HeapText(lRow)) {
        SetHeapText(lRow, "", kReplace);
        NoteChange();
    }
    return HeapText(lRow);
}

// Unlike GetColumnValue, this never makes a text: for a heap string it gives the slot that holds
// the pointer, not the text.
void* CQXColumn::GetColumnValueLocation(long lRow) const
{
    return IsValidRow(lRow) ? m_pRegion->GetAtomPtr(lRow) : nullptr;
}

std::size_t CQXColumn::FormatColumnValue(long lRow, char* pszText, std::size_t cbCapacity) const
{
    // A null buffer is treated as capacity 0, so a call without a buffer only returns the length
    // the value's text needs.
    if (!pszText)
        cbCapacity = 0;
    if (!IsValidRow(lRow))
        return PrintText(pszText, cbCapacity, "%s", "");
    const unsigned char* pValue = m_pRegion->GetAtomPtr(lRow);
    switch (static_cast<int>(m_eDataType)) {
    // The 1-byte codes print as one character each.
    case 0: case 1: case 2: case 3: case 4:
        return PrintText(pszText, cbCapacity, "%c", ReadRawValue<std::int8_t>(pValue));
    case 5:
        return PrintText(pszText, cbCapacity, "%c", ReadRawValue<std::uint8_t>(pValue));
    case 6: case 7:
        return PrintText(pszText, cbCapacity, "%hd", ReadRawValue<std::int16_t>(pValue));
    case 8:
        return PrintText(pszText, cbCapacity, "%hu", ReadRawValue<std::uint16_t>(pValue));
    case 9: case 10:
        return PrintText(pszText, cbCapacity, "%" PRId32, ReadRawValue<std::int32_t>(pValue));
    case 11:
        return PrintText(pszText, cbCapacity, "%" PRIu32, ReadRawValue<std::uint32_t>(pValue));
    case 12: case 13:
        return PrintText(pszText, cbCapacity, "%" PRId64, ReadRawValue<std::int64_t>(pValue));
    case 14:
        return PrintText(pszText, cbCapacity, "%" PRIu64, ReadRawValue<std::uint64_t>(pValue));
    case eQXTypeFloat:
        return PrintText(pszText, cbCapacity, "%f", static_cast<double>(ReadRawValue<float>(pValue)));
    case eQXTypeNumber:
    case eQXTypeComplex:
        return PrintText(pszText, cbCapacity, "%f", ReadRawValue<double>(pValue));
    case eQXTypeString:
        // strnlen stops at the atom size, so a cell without a terminator is not read past its
        // atom.
        return PrintText(pszText, cbCapacity, "%.*s",
                         static_cast<int>(strnlen(reinterpret_cast<const char*>(pValue), m_lAtomSize)),
                         reinterpret_cast<const char*>(pValue));
    case eQXTypeBoolean:
        return PrintText(pszText, cbCapacity, "%s", pValue[0] ? "true" : "false");
    case eQXTypeHeapString: {
        const char* pszValue = HeapText(lRow);
        return PrintText(pszText, cbCapacity, "%s", pszValue ? pszValue : "");
    }
    // Stored year, month, day and printed month/day/year, the reverse of ReadValue: {99, 12, 31}
    // gives "12/31/99".
    case eQXTypeDate:  // month/day/year
        return PrintText(pszText, cbCapacity, "%02hd/%02hd/%02hd", FieldAt(pValue, 1), FieldAt(pValue, 2),
                         FieldAt(pValue, 0));
    case eQXTypeTime:
        return PrintText(pszText, cbCapacity, "%02hd:%02hd:%02hd", FieldAt(pValue, 0), FieldAt(pValue, 1),
                         FieldAt(pValue, 2));
    case eQXTypeTimeStamp:
        return PrintText(pszText, cbCapacity, "%02hd/%02hd/%02hd %02hd:%02hd:%02hd", FieldAt(pValue, 1),
                         FieldAt(pValue, 2), FieldAt(pValue, 0), FieldAt(pValue, 3), FieldAt(pValue, 4),
                         FieldAt(pValue, 5));
    default:  // 18, 25, 26 and unknown codes have no text
        return PrintText(pszText, cbCapacity, "%s", "");
    }
}

// Returns the buffer so the call can sit inside an expression; the length FormatColumnValue gives
// is dropped.
char* CQXColumn::GetFormatedColumnValue(long lRow, char* pszText, std::size_t cbCapacity) const
{
    FormatColumnValue(lRow, pszText, cbCapacity);
    return pszText;
}

// Always 0, also for an invalid row, whose text is empty.
long CQXColumn::GetColumnValueString(long lRow, char* pszText, std::size_t cbCapacity) const
{
    FormatColumnValue(lRow, pszText, cbCapacity);
    return 0;
}

long CQXColumn::AppendFormattedColumnValue(long lRow, char* pszText, std::size_t cbCapacity) const
{
    // Returns 1 for an invalid row and leaves the buffer alone; otherwise 0.
    if (!IsValidRow(lRow))
        return 1;
    if (!pszText)
        return 0;
    // The value goes after the text already there: with capacity 16 and "abc" in place, it is
    // formatted into the 13 bytes after. A buffer without a terminator within its capacity gets
    // nothing.
    std::size_t cchText = strnlen(pszText, cbCapacity);
    if (cchText < cbCapacity)
        FormatColumnValue(lRow, pszText + cchText, cbCapacity - cchText);
    return 0;
}

// The raw form: a text for the text types, else m_lAtomSize bytes in the column's own layout.
long CQXColumn::SetColumnValue(long lRow, const void* pValue, long lMode)
{
    if (!IsValidRow(lRow))
        return -2;
    long lResult = 0;
    // A null value counts as an empty text for the text types and as a zeroed atom for the rest.
    const char* pszText = pValue ? static_cast<const char*>(pValue) : "";
    // Fixed and heap strings go through their setters with lMode. Other types copy the whole atom
    // with memmove, which stays correct when pValue points into the atom itself, as a pointer from
    // GetColumnValue does.
    if (m_eDataType == eQXTypeString)
        lResult = SetFixedText(lRow, pszText, lMode);
    else if (m_eDataType == eQXTypeHeapString)
        lResult = SetHeapText(lRow, pszText, lMode);
    else if (pValue)
        std::memmove(m_pRegion->GetAtomPtr(lRow), pValue, static_cast<std::size_t>(m_lAtomSize));
    else
        std::memset(m_pRegion->GetAtomPtr(lRow), 0, static_cast<std::size_t>(m_lAtomSize));
    // The change is noted for every valid row, whether or not a text setter altered the cell.
    NoteChange();
    return lResult;
}

// The text is first converted into the column's raw form in a scratch copy, and -1 comes back when
// that copy cannot be had. Internal calls cast to const void* to reach the raw overload instead of
// this one.
long CQXColumn::SetColumnValue(long lRow, const char* pszText, long lMode)
{
    if (!IsValidRow(lRow))
        return -2;
    void* pValue = ConvertStringToLocalDataType(pszText);
    if (!pValue)
        return -1;
    long lResult = SetColumnValue(lRow, static_cast<const void*>(pValue), lMode);
    std::free(pValue);
    return lResult;
}

// The texts are joined in a buffer of their own first, so a text taken from the cell
// itself can be joined to it.
long CQXColumn::SetFixedText(long lRow, const char* pszText, long lMode)
{
    char* pszCell = reinterpret_cast<char*>(m_pRegion->GetAtomPtr(lRow));
    // One byte of the atom is kept for the terminator.
    std::size_t cchCapacity = static_cast<std::size_t>(m_lAtomSize) - 1;
    std::size_t cchOld = strnlen(pszCell, cchCapacity);
    std::size_t cchNew = std::strlen(pszText);
    // A replacing text longer than the capacity is dropped; the cell stays as it was, and the call
    // still returns 0.
    if (lMode == kReplace) {
        if (cchNew <= cchCapacity)
            std::memmove(pszCell, pszText, cchNew + 1);
        return 0;
    }
    // Example: with a capacity of 10 characters, an old text of 6 and a new one of 4 make 10,
    // which is refused.
    if (cchOld + cchNew >= cchCapacity)
        return 0;  // the joined text must stay below the capacity
    char* pszJoined = static_cast<char*>(std::malloc(cchOld + cchNew + 1));
    if (!pszJoined)
        return -1;
    // A mode above 0 appends the new text after the old; any other mode but kReplace puts the new
    // text first.
    const char* pszFirst = lMode > 0 ? pszCell : pszText;
    std::size_t cchFirst = lMode > 0 ? cchOld : cchNew;
    const char* pszSecond = lMode > 0 ? pszText : pszCell;
    std::memcpy(pszJoined, pszFirst, cchFirst);
    std::memcpy(pszJoined + cchFirst, pszSecond, cchOld + cchNew - cchFirst);
    pszJoined[cchOld + cchNew] = '\0';
    std::memcpy(pszCell, pszJoined, cchOld + cchNew + 1);
    std::free(pszJoined);
    return 0;
}

// The new heap text is made before the old one is freed, so a failed allocation
// leaves the row as it was.
long CQXColumn::SetHeapText(long lRow, const char* pszText, long lMode)
{
    char* pszOld = HeapText(lRow);
    char* pszNew = nullptr;
    // On replacement, or with nothing to join to, the text is just copied. Heap texts have no
    // capacity, so joining is refused only when memory runs out.
    if (lMode == kReplace || !pszOld || !*pszOld) {
        pszNew = DuplicateText(pszText);
    } else {
        std::size_t cchOld = std::strlen(pszOld);
        std::size_t cchNew = std::strlen(pszText);
        pszNew = static_cast<char*>(std::malloc(cchOld + cchNew + 1));
        if (pszNew) {
            // A mode above 0 appends; any other puts the new text first, as in SetFixedText.
            const char* pszFirst = lMode > 0 ? pszOld : pszText;
            std::size_t cchFirst = lMode > 0 ? cchOld : cchNew;
            std::memcpy(pszNew, pszFirst, cchFirst);
            std::memcpy(pszNew + cchFirst, lMode > 0 ? pszText : pszOld, cchOld + cchNew - cchFirst);
            pszNew[cchOld + cchNew] = '\0';
        }
    }
    if (!pszNew)
        return -1;
    StoreHeapText(lRow, pszNew);
    std::free(pszOld);
    return 0;
}

void* CQXColumn::ConvertStringToLocalDataType(const char* pszText) const
{
    if (!pszText)
        pszText = "";
    // The buffer is at least an atom long because the raw setters copy m_lAtomSize bytes from it.
    // A text gets room for all of itself and its terminator, which may exceed a fixed string's
    // capacity; cutting or refusing is left to the setters.
    std::size_t cbValue = static_cast<std::size_t>(std::max(m_lAtomSize, 1L));
    if (IsTextType())
        cbValue = std::max(cbValue, std::strlen(pszText) + 1);
    // calloc zeroes the buffer, which ReadValue relies on for the bytes it does not write. The
    // caller frees the result with free.
    unsigned char* pValue = static_cast<unsigned char*>(std::calloc(cbValue, 1));
    if (!pValue)
        return nullptr;
    if (IsTextType())
        std::memcpy(pValue, pszText, std::strlen(pszText) + 1);
    else
        ReadValue(m_eDataType, pszText, pValue);
    return pValue;
}

long CQXColumn::AppendValue(const void* pValue)
{
    if (!m_pRegion)
        return -1;
    // The heap text is copied before the row is added, so a failed copy adds no row.
    char* pszHeapText = nullptr;
    if (m_eDataType == eQXTypeHeapString && pValue) {
        pszHeapText = DuplicateText(static_cast<const char*>(pValue));
        if (!pszHeapText)
            return -1;
    }
    // AppendAtom gives 0 when it adds no row; the copied text is freed then.
    long lRow = m_pRegion->AppendAtom();
    if (lRow == 0) {
        std::free(pszHeapText);
        return -1;
    }
    unsigned char* pAtom = m_pRegion->GetAtomPtr(lRow);
    // The new atom is zeroed, so a null value leaves a zero number, an empty fixed string or a
    // null heap-text pointer.
    std::memset(pAtom, 0, static_cast<std::size_t>(m_lAtomSize));
    if (m_eDataType == eQXTypeString)
        CopyTextBounded(reinterpret_cast<char*>(pAtom), static_cast<std::size_t>(m_lAtomSize),
                        pValue ? static_cast<const char*>(pValue) : "");
    else if (m_eDataType == eQXTypeHeapString)
        StoreHeapText(lRow, pszHeapText);
    else if (pValue)
        std::memcpy(pAtom, pValue, static_cast<std::size_t>(m_lAtomSize));
    NoteChange();
    // Returns 0, not the new row's number.
    return 0;
}

long CQXColumn::AppendValue()
{
    return AppendValue(static_cast<const void*>(nullptr));
}

long CQXColumn::AppendValue(const char* pszText)
{
    // A null text appends a zeroed row. For a heap-string column, an empty text instead appends a
    // row with an empty heap text.
    if (!pszText)
        return AppendValue();
    void* pValue = ConvertStringToLocalDataType(pszText);
    if (!pValue)
        return -1;
    long lResult = AppendValue(static_cast<const void*>(pValue));
    std::free(pValue);
    return lResult;
}

long CQXColumn::DeleteValue(long lRow)
{
    if (!IsValidRow(lRow))
        return -2;
    // The text is freed and its pointer cleared before the region deletes the atom, so the text
    // neither leaks nor stays reachable.
    if (m_eDataType == eQXTypeHeapString) {
        std::free(HeapText(lRow));
        StoreHeapText(lRow, nullptr);
    }
    m_pRegion->DeleteAtom(lRow);
    NoteChange();
    return 0;
}

long CQXColumn::ResetValue(long lRow)
{
    if (!IsValidRow(lRow))
        return -2;
    // The freed pointer is overwritten by the zeroing that follows.
    if (m_eDataType == eQXTypeHeapString)
        std::free(HeapText(lRow));
    std::memset(m_pRegion->GetAtomPtr(lRow), 0, static_cast<std::size_t>(m_lAtomSize));
    // Clearing the empty flag makes the row count as present again, so CompareValue sees its zero
    // value rather than treating it as missing.
    m_pRegion->ClearAtomFlags(lRow, CQXDataSpaceRegion::kAtomEmpty | CQXDataSpaceRegion::kAtomDeleted);
    NoteChange();
    return 0;
}

void CQXColumn::TruncateColumn(long lRows)
{
    if (!m_pRegion)
        return;
    // Rows past lRows lose their heap texts before the region drops their atoms, and max(lRows +
    // 1, 1) starts at row 1 for a negative count. Example: 5 rows truncated to 3 free rows 4 and
    // 5.
    if (m_eDataType == eQXTypeHeapString)
        for (long lRow = std::max(lRows + 1, 1L); lRow <= m_pRegion->GetAtomCount(); ++lRow)
            std::free(HeapText(lRow));
    m_pRegion->TruncateRegion(lRows);
}

long CQXColumn::StartRefill()
{
    if (!m_pRegion)
        return -1;
    // Texts are freed while their atoms still hold the pointers; then the region gives back its
    // storage and a fresh first chunk is asked for.
    FreeHeapTexts();
    m_pRegion->ReleaseRegion();
    m_pRegion->ExtendRegion(0);  // a failure here is retried by the first append
    NoteChange();
    return 0;
}

long CQXColumn::InflateIndex(long lCount, bool bReverse)
{
    // Only types from eQXTypeLong to eQXTypeULong take numbers; -3 for any other type or for a
    // column without a region.
    if (m_eDataType < eQXTypeLong || m_eDataType > eQXTypeULong || !m_pRegion)
        return -3;
    if (StartRefill() != 0)
        return -1;
    for (long i = 1; i <= lCount; ++i) {
        // Rows get 1 to lCount, or lCount down to 1 when reversed: a count of 3 reversed gives 3,
        // 2, 1. Each number goes as an int64 to the raw AppendValue, and a failed append returns
        // -1 with the rows before it kept.
        std::int64_t iNumber = bReverse ? lCount - i + 1 : i;
        if (AppendValue(static_cast<const void*>(&iNumber)) != 0)
            return -1;
    }
    return 0;
}

long CQXColumn::InflateColumn(long lCount, const char* pszText)
{
    // The text is converted once, and its raw form is copied into every row.
    void* pValue = ConvertStringToLocalDataType(pszText);
    if (!pValue)
        return -1;
    long lResult = InflateColumn(lCount, static_cast<const void*>(pValue));
    std::free(pValue);
    return lResult;
}

long CQXColumn::InflateColumn(long lCount, const void* pValue)
{
    if (StartRefill() != 0)
        return -1;
    // A count of 0 or less leaves the column empty after the refill.
    for (long i = 1; i <= lCount; ++i)
        if (AppendValue(pValue) != 0)
            return -1;
    return 0;
}

long CQXColumn::InflateColumn(long lCount)
{
    return InflateColumn(lCount, static_cast<const void*>(nullptr));
}

// What a comparison reads for 'lRow': the text of the text types (null for a
// heap-string row without text), else the atom.
const unsigned char* CQXColumn::ComparableValue(long lRow) const
{
    if (m_eDataType == eQXTypeHeapString)
        return reinterpret_cast<const unsigned char*>(HeapText(lRow));
    return m_pRegion->GetAtomPtr(lRow);
}

long CQXColumn::CompareValue(const void* pKey, long lRow) const
{
    // An invalid or empty row answers 1. 'pKey' must be in comparable form, a text for the text
    // types and atom bytes otherwise; the sign is the key's against the row's.
    if (!IsValidRow(lRow) || m_pRegion->TestAtomFlags(lRow, CQXDataSpaceRegion::kAtomEmpty))
        return 1;
    return OrderValues(m_eDataType, static_cast<const unsigned char*>(pKey), ComparableValue(lRow));
}

long CQXColumn::CompareValue(long lRowA, long lRowB) const
{
    // A missing row, invalid or marked empty, sorts below one that has a value.
    bool bHasA = IsValidRow(lRowA) && !m_pRegion->TestAtomFlags(lRowA, CQXDataSpaceRegion::kAtomEmpty);
    bool bHasB = IsValidRow(lRowB) && !m_pRegion->TestAtomFlags(lRowB, CQXDataSpaceRegion::kAtomEmpty);
    if (!bHasA || !bHasB)
        return ThreeWayOrder(bHasA, bHasB);
    return OrderValues(m_eDataType, ComparableValue(lRowA), ComparableValue(lRowB));
}

long CQXColumn::CompareRange(const void* pLow, const void* pHigh, long lRow, bool bLowIn, bool bHighIn) const
{
    // -1 when the row has no value or either bound is null.
    if (!IsValidRow(lRow) || m_pRegion->TestAtomFlags(lRow, CQXDataSpaceRegion::kAtomEmpty) || !pLow || !pHigh)
        return -1;
    const unsigned char* pValue = ComparableValue(lRow);
    if (!pValue)
        return -1;  // a heap-string row without text
    const unsigned char* pLowValue = static_cast<const unsigned char*>(pLow);
    const unsigned char* pHighValue = static_cast<const unsigned char*>(pHigh);
    // Text types place the whole text against both bounds.
    if (IsTextType())
        return PlaceInRange(OrderValues(m_eDataType, pValue, pLowValue), OrderValues(m_eDataType, pValue, pHighValue),
                            bLowIn, bHighIn);
    // Other types place each field against the same field of both bounds on its own. The first
    // field that falls outside decides, and the value is inside only when every field is.
    SQXLayout tLayout = LayoutOf(m_eDataType);
    for (int i = 0; i < tLayout.nFields; ++i) {
        const SQXField& tField = tLayout.pFields[i];
        if (long lPlace = PlaceInRange(OrderField(tField, pValue, pLowValue), OrderField(tField, pValue, pHighValue),
                                       bLowIn, bHighIn))
            return lPlace;
    }
    return 0;
}

// The low end out and the high end in: low < value <= high.
long CQXColumn::CompareRangeMaxIn(const void* pLow, const void* pHigh, long lRow) const
{
    return CompareRange(pLow, pHigh, lRow, false, true);
}

// The low end in and the high end out: low <= value < high.
long CQXColumn::CompareRangeMinIn(const void* pLow, const void* pHigh, long lRow) const
{
    return CompareRange(pLow, pHigh, lRow, true, false);
}

// Both ends in: low <= value <= high.
long CQXColumn::CompareRangeBothIn(const void* pLow, const void* pHigh, long lRow) const
{
    return CompareRange(pLow, pHigh, lRow, true, true);
}

// Both ends out: low < value < high.
long CQXColumn::CompareRangeBothOut(const void* pLow, const void* pHigh, long lRow) const
{
    return CompareRange(pLow, pHigh, lRow, false, false);
}

bool CQXColumn::DumpColumn(const char* pszName) const
{
    char szFile[kDumpPathCapacity];
    // The file is the name with ".txt", or "column_" with the serial number. A path that would not
    // fit in kDumpPathCapacity is refused rather than opened under a cut name.
    std::size_t cchFile = pszName ? PrintText(szFile, sizeof szFile, "%s.txt", pszName)
                                  : PrintText(szFile, sizeof szFile, "column_%ld.txt", GetSerialNumber());
    std::FILE* pFile = cchFile < sizeof szFile ? std::fopen(szFile, "w") : nullptr;
    if (!pFile)
        return false;
    // The first line holds the column's name and each line after it "row: text"; values longer
    // than kDumpValueCapacity - 1 characters are cut.
    std::fprintf(pFile, "%s\n", GetObjectName());
    char szValue[kDumpValueCapacity];
    for (long lRow = 1; lRow <= GetAtomsInColumn(); ++lRow) {
        FormatColumnValue(lRow, szValue, sizeof szValue);
        std::fprintf(pFile, "%ld: %s\n", lRow, szValue);
    }
    // fclose's result is returned, so a failed final write reports false.
    return std::fclose(pFile) == 0;
}

// The char pointer stored in the row's atom, possibly null; no text is made or freed here.
char* CQXColumn::HeapText(long lRow) const
{
    return ReadRawValue<char*>(m_pRegion->GetAtomPtr(lRow));
}

// Overwrites the pointer without freeing the old one; callers free or keep that one themselves.
void CQXColumn::StoreHeapText(long lRow, char* pszText)
{
    WriteRawValue(m_pRegion->GetAtomPtr(lRow), pszText);
}

void CQXColumn::FreeHeapTexts()
{
    if (m_eDataType != eQXTypeHeapString || !m_pRegion)
        return;
    for (long lRow = 1; lRow <= m_pRegion->GetAtomCount(); ++lRow) {
        std::free(HeapText(lRow));
        // The slot is cleared so that a later free of this row's text, as in the destructor, does
        // not free it twice.
        StoreHeapText(lRow, nullptr);
    }
}
