// CQXPostFixer's renderings of postfix text for people: the annotated listing (one
// item a line, operator tokens beside them) and the reverted infix text. Both read
// the text within its length, whatever it holds, and only read the operator lists.

#include "QXPostFixer.h"

#include "QXErrorID.h"
#include "QXOpInfo.h"
#include "QXOperand.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr long kNoSuchOperator = -3;  // FindOperatorByID found no row
// A listing line of at most this many characters gets two tabs before its note.
constexpr std::size_t kShortLineLength = 7;
constexpr char kImpliedTokenMark = '_';  // such tokens are never written
constexpr std::string_view kIndexToken = "[";
constexpr std::string_view kStatementJoint = "; ";

// The language's character classes, on any byte.
bool IsLetter(char c) { return CQXPostFixer::IsLetter(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return CQXPostFixer::IsDigit(static_cast<unsigned char>(c)); }
bool IsPunctuation(char c) { return CQXPostFixer::IsPunctuation(static_cast<unsigned char>(c)); }

bool IsMarker(char c)
{
    return c == '@' || c == '#' || c == '$' || c == '!' || c == '&' || c == ';';
}

// The last and first characters of a text, NUL for an empty one (NUL is in no class).
char LastOf(std::string_view sv) { return sv.empty() ? '\0' : sv.back(); }
char FirstOf(std::string_view sv) { return sv.empty() ? '\0' : sv.front(); }

// Reads the decimal digits that begin 'sv' into 'lValue', saturating at LONG_MAX;
// returns the number of digits read (0 and 'lValue' 0 when there are none).
std::size_t ReadDecimal(std::string_view sv, long& lValue)
{
    lValue = 0;
    std::size_t cDigits = 0;
    while (cDigits < sv.size() && IsDigit(sv[cDigits])) {
        const long lDigit = sv[cDigits] - '0';
        lValue = lValue > (LONG_MAX - lDigit) / 10 ? LONG_MAX : lValue * 10 + lDigit;
        ++cDigits;
    }
    return cDigits;
}

// One item of postfix text.
struct SQXPostfixItem {
    char cMarker = '\0';
    std::string_view svWhole;    // the item as it stands, marker included
    std::string_view svText;     // after the marker
    std::string_view svContent;  // a string's bytes
    bool bWellFormed = true;     // false for a string without its count and ":"
};

// The offset of the first marker at or after 'nOffset' (the size when none).
std::size_t FindMarker(std::string_view svPostfix, std::size_t nOffset)
{
    while (nOffset < svPostfix.size() && !IsMarker(svPostfix[nOffset]))
        ++nOffset;
    return nOffset;
}

// Reads the item whose marker stands at 'nOffset'; returns the offset after it.
// item: marker { byte } up to the next marker
// string: "$" count ":" and the bytes the count covers, as far as the text goes;
// markers among those bytes do not end it.
std::size_t ReadItem(std::string_view svPostfix, std::size_t nOffset, SQXPostfixItem& item)
{
    item = SQXPostfixItem{};
    item.cMarker = svPostfix[nOffset];
    std::size_t nEnd = nOffset + 1;
    if (item.cMarker == '$') {
        long lCount = 0;
        const std::size_t cDigits = ReadDecimal(svPostfix.substr(nEnd), lCount);
        const std::size_t nColon = nEnd + cDigits;
        item.bWellFormed = cDigits > 0 && nColon < svPostfix.size() && svPostfix[nColon] == ':';
        if (item.bWellFormed) {
            const std::size_t cLeft = svPostfix.size() - nColon - 1;
            const std::size_t cBytes = std::min(static_cast<std::size_t>(lCount), cLeft);
            item.svContent = svPostfix.substr(nColon + 1, cBytes);
            nEnd = nColon + 1 + cBytes;
        }
    }
    nEnd = FindMarker(svPostfix, nEnd);
    item.svWhole = svPostfix.substr(nOffset, nEnd - nOffset);
    item.svText = item.svWhole.substr(1);
    return nEnd;
}

// Calls 'fnVisit' with every item of the text in order; bytes before the first
// marker belong to no item and are passed over.
template <typename TVisit>
long VisitItems(std::string_view svPostfix, TVisit fnVisit)
{
    SQXPostfixItem item;
    for (std::size_t nOffset = FindMarker(svPostfix, 0); nOffset < svPostfix.size();) {
        nOffset = ReadItem(svPostfix, nOffset, item);
        const long lError = fnVisit(item);
        if (lError != kErrorNone)
            return lError;
    }
    return kErrorNone;
}

// The ID and operand count of an operator item's text: ID digits, then "." and the
// count. A missing count is 0. False when the ID is not all digits.
bool ReadOperatorItem(std::string_view svText, long& lOperatorID, long& lCount)
{
    const std::size_t nPoint = std::min(svText.find('.'), svText.size());
    const std::string_view svID = svText.substr(0, nPoint);
    lCount = 0;
    if (nPoint < svText.size())
        ReadDecimal(svText.substr(nPoint + 1), lCount);
    return !svID.empty() && ReadDecimal(svID, lOperatorID) == svID.size();
}

// The text a caller hands over: 'lLength' bytes, or up to the NUL for a negative one.
std::string_view PostfixView(const char* pszPostfix, long lLength)
{
    if (!pszPostfix)
        return {};
    if (lLength < 0)
        return pszPostfix;
    return {pszPostfix, static_cast<std::size_t>(lLength)};
}

// Copies 'strText' with its terminator into the caller's heap buffer, replacing it
// by a larger zero-filled one first when it is too small (it never shrinks). When
// no larger one can be had the old buffer is left empty.
long StoreOutput(const std::string& strText, char*& pszOutput, long& lOutputCapacity)
{
    const std::size_t cbNeeded = strText.size() + 1;
    if (!pszOutput || lOutputCapacity < 0 || static_cast<std::size_t>(lOutputCapacity) < cbNeeded) {
        if (pszOutput && lOutputCapacity > 0)
            pszOutput[0] = '\0';
        if (cbNeeded > static_cast<std::size_t>(LONG_MAX))
            return kErrorOutOfMemory;
        char* pszGrown = static_cast<char*>(std::calloc(cbNeeded, 1));
        if (!pszGrown)
            return kErrorOutOfMemory;
        std::free(pszOutput);
        pszOutput = pszGrown;
        lOutputCapacity = static_cast<long>(cbNeeded);
    }
    std::memcpy(pszOutput, strText.data(), cbNeeded);
    return kErrorNone;
}

// Whether a value text beginning with 'cFirst' written straight after text ending
// with 'cLast' needs a blank so that the two do not run together.
bool NeedsBlankBeforeValue(char cLast, char cFirst)
{
    if (IsLetter(cLast))
        return IsLetter(cFirst) || IsDigit(cFirst);
    if (IsDigit(cLast))
        return IsDigit(cFirst);
    return IsPunctuation(cLast) && IsPunctuation(cFirst) && cLast != ']' && cFirst != '[';
}

// A number item's text (base letter and digits) in the context's base 'cBase': the
// letter is dropped in that base and written as a prefix ("0d", "0x", ...) in others.
std::string RevertNumber(std::string_view svText, char cBase)
{
    if (svText.empty())
        return "0";
    const char cLetter = svText.front();
    std::string_view svDigits = svText.substr(1);
    while (svDigits.size() > 1 && svDigits.front() == '0')
        svDigits.remove_prefix(1);
    if (cLetter == cBase)
        return svDigits.empty() ? std::string("0") : std::string(svDigits);
    std::string strNumber = "0";
    strNumber += cLetter == 'h' ? 'x' : cLetter;
    strNumber += svDigits;
    return strNumber;
}

char LowerCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The reverted text under construction. A value's text is kept as parts (bytes, or
// the values it was made of) and written out only when its statement ends, so that
// an operator costs the parts it adds, however long its operands' texts are. Value
// texts hold no NUL byte (a literal's text ends at its first one), so a first or last
// character of NUL stands for an empty text.
class CQXRevertWriter {
public:
    CQXRevertWriter(const CQXPostFixer& postFixer, char cArgumentSeparator, char cQuoteMark, char cNumberBase)
        : m_postFixer(postFixer), m_cArgumentSeparator(cArgumentSeparator), m_cQuoteMark(cQuoteMark),
          m_cNumberBase(LowerCase(cNumberBase))
    {
    }

    long AddItem(const SQXPostfixItem& item)
    {
        switch (item.cMarker) {
        case '@':
        case '&':
            return PushLiteral(item.svText);
        case '#':
            return PushLiteral(RevertNumber(item.svText, m_cNumberBase));
        case '$':
            return item.bWellFormed ? PushLiteral(QuoteString(item.svContent)) : kErrorNone;
        case '!':
            return ApplyOperator(item.svText);
        default:
            EndStatement();
            return kErrorNone;
        }
    }

    const std::string& GetText() const { return m_strText; }

private:
    // One value: its parts, the first and last character of its text, and the
    // precedence of the operator that made it (CQXOperand::kNoTokenID for a name,
    // number or string, which never needs parentheses).
    struct SQXValue {
        std::size_t nFirstPart = 0;
        std::size_t cParts = 0;
        char cFirst = '\0';
        char cLast = '\0';
        long lPrecedence = CQXOperand::kNoTokenID;
    };
    // A part of a value: the value 'nValue', or for kBytes 'cBytes' bytes at 'nOffset'
    // of m_strBytes.
    struct SQXPart {
        std::size_t nValue;
        std::size_t nOffset;
        std::size_t cBytes;
    };
    static constexpr std::size_t kBytes = static_cast<std::size_t>(-1);

    long PushLiteral(std::string_view svText);
    long ApplyOperator(std::string_view svItemText);
    // The value an operator and its operands (first operand first) make.
    SQXValue BuildOperatorValue(const CQXOpInfo& opInfo, const std::vector<std::size_t>& vOperands);
    void AppendBytes(SQXValue& value, std::string_view svBytes);
    void AppendValue(SQXValue& value, std::size_t nValue);
    // Appends an operator token, with a blank where the two would run together.
    // Implied-operator tokens are not written.
    void JoinToken(SQXValue& value, std::string_view svToken);
    // Writes the value's text at the end of 'strText'.
    void WriteValue(std::size_t nValue, std::string& strText) const;
    void EndStatement();

    std::string QuoteString(std::string_view svContent) const
    {
        std::string strQuoted(1, m_cQuoteMark);
        strQuoted += svContent;
        strQuoted += m_cQuoteMark;
        return strQuoted;
    }

    const CQXPostFixer& m_postFixer;
    char m_cArgumentSeparator;
    char m_cQuoteMark;
    char m_cNumberBase;
    CQXOpInfo m_opInfo;  // the record of the operator at hand
    // The values of the statement at hand; what they are made of; the values
    // produced and not yet consumed.
    std::vector<SQXValue> m_vValues;
    std::vector<SQXPart> m_vParts;
    std::string m_strBytes;
    std::vector<std::size_t> m_vStack;
    std::string m_strText;
};

long CQXRevertWriter::PushLiteral(std::string_view svText)
{
    SQXValue value;
    value.nFirstPart = m_vParts.size();
    AppendBytes(value, svText.substr(0, svText.find('\0')));
    m_vValues.push_back(value);
    m_vStack.push_back(m_vValues.size() - 1);
    return kErrorNone;
}

long CQXRevertWriter::ApplyOperator(std::string_view svItemText)
{
    long lOperatorID = 0;
    long lCount = 0;
    if (!ReadOperatorItem(svItemText, lOperatorID, lCount))
        return kErrorNone;
    const long lFound = m_postFixer.FindOperatorByID(lOperatorID, &m_opInfo);
    // An operator in neither list is passed over; its operands stay where they are.
    if (lFound == kNoSuchOperator)
        return kErrorNone;
    if (lFound != kErrorNone)
        return lFound;
    if (static_cast<std::size_t>(lCount) > m_vStack.size())
        return kErrorStackEmpty;
    std::vector<std::size_t> vOperands(m_vStack.end() - lCount, m_vStack.end());
    m_vStack.resize(m_vStack.size() - static_cast<std::size_t>(lCount));
    m_vValues.push_back(BuildOperatorValue(m_opInfo, vOperands));
    m_vStack.push_back(m_vValues.size() - 1);
    return kErrorNone;
}

void CQXRevertWriter::AppendBytes(SQXValue& value, std::string_view svBytes)
{
    if (svBytes.empty())
        return;
    m_vParts.push_back(SQXPart{kBytes, m_strBytes.size(), svBytes.size()});
    m_strBytes += svBytes;
    ++value.cParts;
    if (value.cFirst == '\0')
        value.cFirst = svBytes.front();
    value.cLast = svBytes.back();
}

void CQXRevertWriter::AppendValue(SQXValue& value, std::size_t nValue)
{
    const SQXValue& part = m_vValues[nValue];
    if (part.cFirst == '\0')
        return;
    m_vParts.push_back(SQXPart{nValue, 0, 0});
    ++value.cParts;
    if (value.cFirst == '\0')
        value.cFirst = part.cFirst;
    value.cLast = part.cLast;
}

void CQXRevertWriter::JoinToken(SQXValue& value, std::string_view svToken)
{
    if (FirstOf(svToken) == kImpliedTokenMark)
        return;
    const char cLast = value.cLast;
    const char cFirst = FirstOf(svToken);
    if ((IsLetter(cLast) && IsLetter(cFirst))
        || (IsPunctuation(cLast) && IsPunctuation(cFirst) && cLast != ']' && cFirst != '['))
        AppendBytes(value, " ");
    AppendBytes(value, svToken);
}

CQXRevertWriter::SQXValue CQXRevertWriter::BuildOperatorValue(const CQXOpInfo& opInfo,
                                                              const std::vector<std::size_t>& vOperands)
{
    const std::string_view svToken = opInfo.GetToken() ? opInfo.GetToken() : "";
    const long lFixType = opInfo.m_lFixType;
    const long lCount = static_cast<long>(vOperands.size());
    const bool bImplied = FirstOf(svToken) == kImpliedTokenMark;
    const bool bIndex = svToken == kIndexToken;
    const bool bPrefixOrPostfix = lFixType == FIX_PREFIX || lFixType == FIX_POSTFIX;
    // A function of several arguments: its operands are grouped by the call's own
    // parentheses and separators.
    const bool bMultiArgument = bPrefixOrPostfix && opInfo.m_lMinOperands >= 2 && !bImplied;
    const bool bCall = bPrefixOrPostfix && !bImplied
        && (opInfo.m_lMinOperands >= 2 || lCount >= 2 || opInfo.m_bEnclose);
    // Function arguments are separated from the first one on, array indices after
    // the array.
    const long lFirstSeparated = (bPrefixOrPostfix && lCount >= 2 && !bImplied) ? 0 : 1;
    const char szSeparator[] = {m_cArgumentSeparator, '\0'};

    SQXValue value;
    value.nFirstPart = m_vParts.size();
    value.lPrecedence = opInfo.m_lPrecedence;
    if (lFixType == FIX_PREFIX) {
        JoinToken(value, svToken);
        if (lCount > 0 && !opInfo.m_bEnclose && !bImplied)
            AppendBytes(value, " ");
    }
    if (bCall)
        AppendBytes(value, "(");
    for (long k = 0; k < lCount; ++k) {
        const std::size_t nOperand = vOperands[static_cast<std::size_t>(k)];
        const SQXValue operand = m_vValues[nOperand];
        if (lFixType == FIX_INFIX && k == 1)
            JoinToken(value, svToken);
        // An operand of equal precedence on the side the operator does not associate
        // to keeps its grouping: a-(b-c), (a^b)^c.
        const bool bAgainstAssociativity = lFixType == FIX_INFIX && !bIndex
            && opInfo.m_lPrecedence == operand.lPrecedence && (opInfo.m_bRightAssociative ? k == 0 : k > 0);
        const bool bParenthesised =
            (opInfo.m_lPrecedence > operand.lPrecedence && !bIndex && !bMultiArgument) || bAgainstAssociativity
            || (lFixType == FIX_INFIX && bImplied && IsPunctuation(operand.cFirst));
        if (bParenthesised) {
            AppendBytes(value, "(");
            AppendValue(value, nOperand);
            AppendBytes(value, ")");
        } else {
            if (NeedsBlankBeforeValue(value.cLast, operand.cFirst))
                AppendBytes(value, " ");
            AppendValue(value, nOperand);
        }
        if (k >= lFirstSeparated && k < lCount - 1)
            AppendBytes(value, szSeparator);
    }
    if (bIndex)
        AppendBytes(value, "]");
    if (bCall)
        AppendBytes(value, ")");
    // Postfix operators follow their operand; operator words without operands and
    // keywords follow whatever was written (a keyword follows its condition).
    if (lFixType != FIX_PREFIX && lFixType != FIX_INFIX)
        JoinToken(value, svToken);
    return value;
}

void CQXRevertWriter::WriteValue(std::size_t nValue, std::string& strText) const
{
    // Depth first with a stack of its own: a value may nest as deep as its text.
    std::vector<std::pair<std::size_t, std::size_t>> vPending{{nValue, 0}};
    while (!vPending.empty()) {
        auto& [nAt, nPart] = vPending.back();
        const SQXValue& value = m_vValues[nAt];
        if (nPart == value.cParts) {
            vPending.pop_back();
            continue;
        }
        const SQXPart& part = m_vParts[value.nFirstPart + nPart++];
        if (part.nValue == kBytes)
            strText.append(m_strBytes, part.nOffset, part.cBytes);
        else
            vPending.emplace_back(part.nValue, 0);
    }
}

// Joins the values on the stack into one statement and appends it to the text.
void CQXRevertWriter::EndStatement()
{
    std::string strStatement;
    for (std::size_t i = 0; i < m_vStack.size(); ++i) {
        const char cLast = LastOf(strStatement);
        const char cFirst = m_vValues[m_vStack[i]].cFirst;
        if (i > 0 && (IsLetter(cLast) || IsLetter(cFirst) || (IsDigit(cLast) && IsDigit(cFirst))))
            strStatement += ' ';
        WriteValue(m_vStack[i], strStatement);
    }
    // Nothing refers to the statement's values any more.
    m_vStack.clear();
    m_vValues.clear();
    m_vParts.clear();
    m_strBytes.clear();
    if (!m_strText.empty())
        m_strText += kStatementJoint;
    m_strText += strStatement;
}

}  // namespace

long CQXPostFixer::AnnotateExpression(const char* pszPostfix, long lLength, char*& pszOutput,
                                      long& lOutputCapacity) const
{
    // The first line stays empty: the line feed it ends starts the first item's line.
    std::string strListing = "\n";
    bool bFirstLine = true;
    CQXOpInfo opInfo;
    VisitItems(PostfixView(pszPostfix, lLength), [&](const SQXPostfixItem& item) {
        if (!bFirstLine)
            strListing += '\n';
        bFirstLine = false;
        strListing += item.svWhole;
        if (item.cMarker == ';' || item.cMarker == '&')
            return kErrorNone;
        strListing += item.svWhole.size() <= kShortLineLength ? "\t\t" : "\t";
        if (item.cMarker != '!') {
            strListing += item.svText;
            return kErrorNone;
        }
        long lOperatorID = 0;
        long lCount = 0;
        if (ReadOperatorItem(item.svText, lOperatorID, lCount) && FindOperatorByID(lOperatorID, &opInfo) == 0
            && opInfo.GetToken())
            strListing += opInfo.GetToken();
        return kErrorNone;
    });
    return StoreOutput(strListing, pszOutput, lOutputCapacity);
}

long CQXPostFixer::AnnotateExpression(const char* pszPostfix, char*& pszOutput, long& lOutputCapacity) const
{
    return AnnotateExpression(pszPostfix, -1, pszOutput, lOutputCapacity);
}

long CQXPostFixer::RevertExpression(const char* pszPostfix, long lLength, char*& pszOutput, long& lOutputCapacity,
                                    long& lOutputLength, char cNumberBase) const
{
    lOutputLength = 0;
    CQXRevertWriter writer(*this, m_cArgumentSeparator, m_cQuoteMark, cNumberBase);
    long lError = kErrorNone;
    try {
        lError = VisitItems(PostfixView(pszPostfix, lLength),
                            [&writer](const SQXPostfixItem& item) { return writer.AddItem(item); });
    } catch (const std::bad_alloc&) {
        lError = kErrorOutOfMemory;
    }
    // On an error the text holds the statements finished before it.
    const long lStoreError = StoreOutput(writer.GetText(), pszOutput, lOutputCapacity);
    if (lStoreError != kErrorNone)
        return lStoreError;
    lOutputLength = static_cast<long>(writer.GetText().size());
    return lError;
}

long CQXPostFixer::RevertExpression(const char* pszPostfix, char*& pszOutput, long& lOutputCapacity,
                                    char cNumberBase) const
{
    long lOutputLength = 0;
    return RevertExpression(pszPostfix, -1, pszOutput, lOutputCapacity, lOutputLength, cNumberBase);
}
