// CQXExecutor's result text: a value written as text in the context's number base,
// coordinate form, precision and radix mark, and the polar ordinates of a complex value.

#include "QXExecutor.h"

#include "QXDatum.h"
#include "QXNumberBase.h"
#include "QXNumericFunctions.h"
#include "QXRawValue.h"
#include "QXTextCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kMaxResultTextLength = CQXExecutor::kResultTextCapacity - 1;
// A complex text is cut as a whole only if no ordinate is cut shorter on its way
// through the part buffer.
static_assert(CQXExecutor::kPartBufferCapacity >= CQXExecutor::kResultTextCapacity,
              "an ordinate in the part buffer must not be cut before the result text is");

// The language's rectangular and polar complex operators, so that a decimal complex
// text reads back as the same number.
constexpr const char* kRectangularSeparator = " |_ ";
constexpr const char* kPolarSeparator = " |/ ";

// What the number texts of one result are written with, read once from the context.
struct SQXResultFormat {
    char cNumberBase;
    char cRadixMark;
    int nPrecision;  // already clamped for printf
};

// Turns every "." of a decimal text into "," for the comma radix mark.
void ApplyRadixMark(char* pszText, char cRadixMark)
{
    if (cRadixMark != 'C')
        return;
    for (char* pch = pszText; *pch; ++pch)
        if (*pch == '.')
            *pch = ',';
}

// 'dValue' in the format's base and precision into 'pszText' of 'cbText' bytes,
// cut to fit.
void WriteNumberText(double dValue, const SQXResultFormat& tFormat, char* pszText, std::size_t cbText)
{
    if (tFormat.cNumberBase == 'D') {
        std::snprintf(pszText, cbText, "%.*f", tFormat.nPrecision, dValue);
        ApplyRadixMark(pszText, tFormat.cRadixMark);
        return;
    }
    QXU_ConvertNumberFromBaseTen(dValue, tFormat.cNumberBase, tFormat.cRadixMark, tFormat.nPrecision, pszText,
                                 cbText);
}

// Appends 'pszPiece' to the result text of length 'cch', cut to fit; returns the
// new length.
std::size_t AppendResultText(char* pszText, std::size_t cch, const char* pszPiece)
{
    return cch + CopyTextBounded(pszText + cch, CQXExecutor::kResultTextCapacity - cch, pszPiece);
}

// "( first separator second )", each ordinate written through 'pszPart'.
void WriteComplexText(double dFirst, double dSecond, const char* pszSeparator, const SQXResultFormat& tFormat,
                      char* pszText, char* pszPart)
{
    std::size_t cch = AppendResultText(pszText, 0, "( ");
    WriteNumberText(dFirst, tFormat, pszPart, CQXExecutor::kPartBufferCapacity);
    cch = AppendResultText(pszText, cch, pszPart);
    cch = AppendResultText(pszText, cch, pszSeparator);
    WriteNumberText(dSecond, tFormat, pszPart, CQXExecutor::kPartBufferCapacity);
    cch = AppendResultText(pszText, cch, pszPart);
    AppendResultText(pszText, cch, " )");
}

double ReadDouble(const void* pPart)
{
    return pPart ? ReadRawValue<double>(static_cast<const unsigned char*>(pPart)) : 0.0;
}

}  // namespace

const char* CQXExecutor::FormatResultString(CQXDatum* pValue)
{
    if (!HasBuffers())
        return m_pszLastStringResult;
    if (!pValue || pValue->GetDataType() == eQXTypeUndefined) {
        m_pszLastStringResult[0] = '\0';
        m_dLastRealResult = 0.0;
        m_dLastImagResult = 0.0;
        return m_pszLastStringResult;
    }
    const void* pStorage = pValue->GetValue(0, false);
    if (!pStorage)
        return m_pszLastStringResult;

    const SQXResultFormat tFormat = {m_cNumberBase, m_cRadixMark,
                                     std::clamp(m_nFormattedResultPrecisionLimit, 0, kMaxFormattedFractionDigits)};
    const EQXDataType eType = pValue->GetDataType();
    switch (eType) {
    case eQXTypeNumber:
    case eQXTypeComplex: {
        double dReal = ReadDouble(pStorage);
        double dImag = eType == eQXTypeComplex ? ReadDouble(pValue->GetValue(1, false)) : 0.0;
        m_dLastRealResult = dReal;
        m_dLastImagResult = dImag;
        if (dImag == 0.0)  // -0.0 too; a NaN is not 0
            WriteNumberText(dReal, tFormat, m_pszLastStringResult, kResultTextCapacity);
        else if (m_cCoordinateFormat == 'P')
            WriteComplexText(GetRadiusOrdinate(dReal, dImag), GetThetaOrdinate(dReal, dImag), kPolarSeparator,
                             tFormat, m_pszLastStringResult, m_pszPartBuffer);
        else
            WriteComplexText(dReal, dImag, kRectangularSeparator, tFormat, m_pszLastStringResult, m_pszPartBuffer);
        break;
    }
    case eQXTypeBoolean: {
        bool bTrue = *static_cast<const unsigned char*>(pStorage) != 0;
        m_dLastRealResult = !bTrue ? 0.0 : m_cBooleanTrue == 'N' ? -1.0 : 1.0;
        m_dLastImagResult = 0.0;
        CopyTextBounded(m_pszLastStringResult, kResultTextCapacity, bTrue ? "true" : "false");
        break;
    }
    case eQXTypeString:
    case eQXTypeHeapString: {
        // A fixed-length string need not be terminated within its element (host
        // storage); a heap string is a terminated text of its own length.
        std::size_t cchLimit = kMaxResultTextLength;
        if (eType == eQXTypeString)
            cchLimit = std::min(cchLimit, static_cast<std::size_t>(std::max(pValue->GetAtomSize(), 0L)));
        std::size_t cch = strnlen(static_cast<const char*>(pStorage), cchLimit);
        std::memcpy(m_pszLastStringResult, pStorage, cch);
        m_pszLastStringResult[cch] = '\0';
        m_dLastRealResult = 0.0;
        m_dLastImagResult = 0.0;
        break;
    }
    default:
        break;
    }
    return m_pszLastStringResult;
}

double CQXExecutor::GetRadiusOrdinate(double dReal, double dImag) const
{
    // The plain root of the sum of squares overflows for ordinates above about 1e154.
    return QXU_Hypotenuse(dReal, dImag);
}

double CQXExecutor::GetThetaOrdinate(double dReal, double dImag) const
{
    return std::atan2(dImag, dReal) * m_dRadiansToAngleFactor;
}
