// The string functions: their operand checks, the slices, and the edits in place.
// Every text is read no further than its element and every write is cut at the
// target's capacity - 1; a text copied into the variable it comes from is copied
// aside first.

#include "QXStringFunctions.h"

#include "QXArithmeticKernels.h"
#include "QXOperandChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// What an operand of a string function must be.
enum EOperandKind {
    eKindString,       // a fixed-length or a heap string
    eKindStringTarget, // a fixed-length string, which an edit writes into
    eKindNumber,       // a number, complex ones included
};

bool IsOfKind(const CQXDatum* pValue, EOperandKind eKind)
{
    switch (eKind) {
    case eKindString: return IsStringValue(pValue);
    case eKindStringTarget: return pValue->GetDataType() == eQXTypeString;
    default: return IsNumberValue(pValue);
    }
}

// The count checks (3190, 3200), then each operand in order: missing 3190, undefined
// or of type none 3060, of another kind 3090; an edited first operand must not be a
// constant (3050).
long CheckOperands(CQXOperator& op, std::initializer_list<EOperandKind> kinds)
{
    long lCapacity = op.GetOperandCapacity();
    if (lCapacity < op.GetOperandsNeeded())
        return kErrorTooFewOperands;
    if (lCapacity > op.GetOperandsMaximum())
        return kErrorTooManyOperands;
    if (op.GetOperandCount() < lCapacity)
        return kErrorTooFewOperands;  // a slot at the front was never filled
    long i = 0;
    for (EOperandKind eKind : kinds) {
        if (i == lCapacity)
            break;  // the optional count of replace
        const CQXDatum* pOperand = op.GetOperandByIndex(i++);
        if (!pOperand)
            return kErrorTooFewOperands;
        if (pOperand->IsUndefined() || pOperand->GetDataType() == eQXTypeNone)
            return kErrorNotDefined;
        if (!IsOfKind(pOperand, eKind))
            return kVerifyTypeMismatch;
        if (eKind == eKindStringTarget && pOperand->IsConstant())
            return kErrorAssignToConstant;
    }
    return kVerifyAccepted;
}

// The text of a string value. A fixed-length string is read no further than its
// element, which host storage need not terminate; a heap string is a terminated text.
std::string_view TextOf(CQXDatum* pString)
{
    const auto* pszText = pString ? static_cast<const char*>(pString->GetValue(0, false)) : nullptr;
    if (!pszText)
        return {};
    if (pString->GetDataType() != eQXTypeString)
        return pszText;
    return {pszText, strnlen(pszText, static_cast<std::size_t>(std::max(pString->GetAtomSize(), 0L)))};
}

// A count or position given as a number; one that is no int64 (NaN, beyond 2^63) is
// the least int64, which every function refuses or reads as nothing.
std::int64_t IntegerOf(CQXOperator& op, long lIndex)
{
    double dValue = 0.0;
    CQXOperator::ReadReal(op.GetOperandByIndex(lIndex), &dValue);
    return QXK_TruncateToInt64(dValue);
}

std::int64_t LengthOf(std::string_view text)
{
    return static_cast<std::int64_t>(text.size());
}

// The characters a fixed-length string holds at most.
std::int64_t TextRoomOf(const CQXDatum* pString)
{
    return std::max(pString->GetAtomSize(), 1L) - 1;
}

// memmove, which areas that overlap may take; an empty text may have no storage at
// all, which memmove must not be given.
void MoveText(char* pTarget, const char* pSource, std::size_t cb)
{
    if (cb > 0)
        std::memmove(pTarget, pSource, cb);
}

// Stores 'text' and then 'more' into the fixed-length string 'pString', cut at its
// capacity - 1.
long StoreText(CQXDatum* pString, std::string_view text, std::string_view more = {})
{
    auto* pszTarget = pString ? static_cast<char*>(pString->GetValue(0, false)) : nullptr;
    if (!pszTarget || pString->GetDataType() != eQXTypeString || pString->GetAtomSize() < 1)
        return kErrorOutOfMemory;
    auto cchRoom = static_cast<std::size_t>(TextRoomOf(pString));
    std::size_t cchText = std::min(text.size(), cchRoom);
    std::size_t cchMore = std::min(more.size(), cchRoom - cchText);
    MoveText(pszTarget, text.data(), cchText);
    MoveText(pszTarget + cchText, more.data(), cchMore);
    pszTarget[cchText + cchMore] = '\0';
    return 0;
}

// The result of a slice or an edit, and the program counter past the operator.
long FinishWithText(CQXOperator& op, std::string_view text, long& pc)
{
    return CQXOperator::Advance(StoreText(op.GetResultOperand(), text), pc);
}

// Replaces the 'lCut' characters of the fixed-length string 'pString' from 'lAt' by
// 'insertion', in place: the rest moves first, then the insertion is copied in. The
// caller has checked that the cut lies within the text and that the new text fits;
// only a text that fills its whole element (host storage need not be terminated)
// is still cut at the capacity - 1. An insertion read from the string itself is
// copied aside first.
void SpliceText(CQXDatum* pString, std::int64_t lAt, std::int64_t lCut, std::string_view insertion)
{
    auto* pszText = static_cast<char*>(pString->GetValue(0, false));
    std::int64_t lLength = LengthOf(TextOf(pString));
    std::int64_t lRoom = TextRoomOf(pString);
    std::string tAside;
    const char* pInsertion = insertion.data();
    std::less<const char*> tBefore;
    if (!insertion.empty() && tBefore(pInsertion, pszText + pString->GetAtomSize()) &&
        tBefore(pszText, pInsertion + insertion.size())) {
        tAside.assign(insertion);
        pInsertion = tAside.data();
    }
    std::int64_t lInserted = std::min(LengthOf(insertion), lRoom - lAt);
    std::int64_t lRest = std::min(lLength - lAt - lCut, lRoom - lAt - lInserted);
    MoveText(pszText + lAt + lInserted, pszText + lAt + lCut, static_cast<std::size_t>(lRest));
    MoveText(pszText + lAt, pInsertion, static_cast<std::size_t>(lInserted));
    pszText[lAt + lInserted + lRest] = '\0';
}

// The first operand after an edit becomes the result.
long FinishEdit(CQXOperator& op, long& pc)
{
    return FinishWithText(op, TextOf(op.GetOperandByIndex(0)), pc);
}

// Whether 'lPosition' addresses a character of 'text'.
bool IsPositionIn(std::int64_t lPosition, std::string_view text)
{
    return lPosition >= 0 && lPosition < LengthOf(text);
}

}  // namespace

CQXLengthOperator::CQXLengthOperator()
{
    SetObjectTag("__OLOLOD__");
}

long CQXLengthOperator::DoOperation(long& pc)
{
    auto dLength = static_cast<double>(TextOf(GetOperandByIndex(0)).size());
    return Advance(WriteRealOnly(m_pResultOperand, dLength), pc);
}

// In complex mode the length is a complex number with imaginary part 0.
long CQXLengthOperator::DoComplexOperation(long& pc)
{
    auto dLength = static_cast<double>(TextOf(GetOperandByIndex(0)).size());
    return Advance(WriteComplex(m_pResultOperand, dLength, 0.0), pc);
}

long CQXLengthOperator::VerifyOperands()
{
    return CheckOperands(*this, {eKindString});
}

// A negative count fails and leaves the result as it was.
template <bool kRight>
long CQXSliceOperator<kRight>::DoOperation(long& pc)
{
    std::string_view text = TextOf(GetOperandByIndex(0));
    std::int64_t lCount = std::min(LengthOf(text), IntegerOf(*this, 1));
    if (lCount < 0)
        return kErrorOverflow;
    auto cchCount = static_cast<std::size_t>(lCount);
    return FinishWithText(*this, kRight ? text.substr(text.size() - cchCount) : text.substr(0, cchCount), pc);
}

template <bool kRight>
long CQXSliceOperator<kRight>::VerifyOperands()
{
    return CheckOperands(*this, {eKindString, eKindNumber});
}

template class CQXSliceOperator<false>;
template class CQXSliceOperator<true>;

CQXLeftOperator::CQXLeftOperator()
{
    SetObjectTag("__OLOLOC__");
}

CQXRightOperator::CQXRightOperator()
{
    SetObjectTag("__OLOROL__");
}

CQXMidOperator::CQXMidOperator()
{
    SetObjectTag("__OLOMOC__");
}

// Empty for a start past the last character or a negative count; a negative start
// counts from 0.
long CQXMidOperator::DoOperation(long& pc)
{
    std::string_view text = TextOf(GetOperandByIndex(0));
    std::int64_t lStart = std::max<std::int64_t>(IntegerOf(*this, 1), 0);
    std::int64_t lCount = IntegerOf(*this, 2);
    if (lStart >= LengthOf(text) || lCount < 0)
        return FinishWithText(*this, {}, pc);
    return FinishWithText(*this, text.substr(static_cast<std::size_t>(lStart), static_cast<std::size_t>(lCount)), pc);
}

long CQXMidOperator::VerifyOperands()
{
    return CheckOperands(*this, {eKindString, eKindNumber, eKindNumber});
}

CQXConcatOperator::CQXConcatOperator()
{
    SetObjectTag("__OLOCOC__");
}

long CQXConcatOperator::DoOperation(long& pc)
{
    return Advance(StoreText(m_pResultOperand, TextOf(GetOperandByIndex(0)), TextOf(GetOperandByIndex(1))), pc);
}

CQXAppendOperator::CQXAppendOperator()
{
    SetObjectTag("__OLOAOD__");
}

// A joined text that does not fit the variable fails and changes nothing.
long CQXAppendOperator::DoOperation(long& pc)
{
    CQXDatum* pTarget = GetOperandByIndex(0);
    std::string_view addition = TextOf(GetOperandByIndex(1));
    std::int64_t lLength = LengthOf(TextOf(pTarget));
    if (!pTarget || lLength + LengthOf(addition) > TextRoomOf(pTarget))
        return kErrorOverflow;
    SpliceText(pTarget, lLength, 0, addition);
    return FinishEdit(*this, pc);
}

// The default check, then a constant first operand is refused.
long CQXAppendOperator::VerifyOperands()
{
    long lStatus = CQXOperator::VerifyOperands();
    if (lStatus != kVerifyAccepted)
        return lStatus;
    return GetOperandByIndex(0)->IsConstant() ? kErrorAssignToConstant : kVerifyAccepted;
}

CQXInsertOperator::CQXInsertOperator()
{
    SetObjectTag("__OLOIOC__");
}

// An empty text changes nothing wherever it goes; any other needs a position within
// the text and room in the variable.
long CQXInsertOperator::DoOperation(long& pc)
{
    CQXDatum* pTarget = GetOperandByIndex(0);
    std::string_view insertion = TextOf(GetOperandByIndex(1));
    if (insertion.empty())
        return FinishEdit(*this, pc);
    std::string_view text = TextOf(pTarget);
    std::int64_t lPosition = IntegerOf(*this, 2);
    if (!IsPositionIn(lPosition, text))
        return kErrorIndexOutOfBounds;
    if (LengthOf(text) + LengthOf(insertion) > TextRoomOf(pTarget))
        return kErrorOverflow;
    SpliceText(pTarget, lPosition, 0, insertion);
    return FinishEdit(*this, pc);
}

long CQXInsertOperator::VerifyOperands()
{
    return CheckOperands(*this, {eKindStringTarget, eKindString, eKindNumber});
}

CQXReplaceOperator::CQXReplaceOperator()
{
    SetObjectTag("__OLOROJ__");
}

// The replaced length is that of the new text, or the count; it ends at the end of
// the text. A position or count outside the text clears the result and fails.
long CQXReplaceOperator::DoOperation(long& pc)
{
    CQXDatum* pTarget = GetOperandByIndex(0);
    std::string_view text = TextOf(pTarget);
    std::string_view replacement = TextOf(GetOperandByIndex(1));
    std::int64_t lPosition = IntegerOf(*this, 2);
    std::int64_t lReplaced = LengthOf(replacement);
    bool bCounted = GetOperandCount() > 3;
    if (bCounted)
        lReplaced = IntegerOf(*this, 3);
    if (!IsPositionIn(lPosition, text) || (bCounted && (lReplaced < 1 || lReplaced > LengthOf(text)))) {
        if (m_pResultOperand)
            m_pResultOperand->ClearValue();
        return kErrorIndexOutOfBounds;
    }
    lReplaced = std::min(lReplaced, LengthOf(text) - lPosition);
    auto cchCopied = static_cast<std::size_t>(std::min(lReplaced, LengthOf(replacement)));
    SpliceText(pTarget, lPosition, lReplaced, replacement.substr(0, cchCopied));
    return FinishEdit(*this, pc);
}

long CQXReplaceOperator::VerifyOperands()
{
    return CheckOperands(*this, {eKindStringTarget, eKindString, eKindNumber, eKindNumber});
}
