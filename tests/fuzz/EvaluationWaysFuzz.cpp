// Fuzz target: each input decodes to one text of the language (the call-sequence
// target's grammar), which is then evaluated in every way a host has, each way in a
// fresh private context from the same state: as new text and as the same text three
// more times (built again, then served by the text cache), parsed and run twice, for
// a string result, and with complex results forced. The ways must agree on the error
// ID and on the value to the bit; an input on which two disagree aborts, showing
// the text and both outcomes. Through kovra.h alone, as a host, which has put user
// operators of the grammar's names in the cosmic list.
//
// Where the ways may differ by rule:
// - NaN matches NaN, whatever its sign and payload; a zero must have the other's sign.
// - Cosmic variables outlive a context: each way deletes those of the grammar's
//   names, and an input whose text leaves one of another name is compared no further.
// - The text cache is compared with new builds that went through the same runs: the
//   same text again after one to three leading blanks, which no cache has seen.
// - A parsed expression cubes a power of an integer literal 3 by two products, where
//   the text calls pow, which rounds once: such texts are not compared with the text.
// - A parsed expression was converted and built once and keeps what its runs leave
//   in it (its own variables, the values it writes or dimensions, the settings its
//   mode keywords set, the last result and the random numbers it drew): its second
//   run is compared with its first only for a text that writes no name and reads
//   none of these.
// - For a string result the string form leaves 0 as the real result, where the
//   number form reads the string as a number.
// - With complex results forced, a run goes on where a real run stops: at a status
//   from 1 to 999 that a script set, and at a value that needs complex mode (3140);
//   the imaginary part of a real result is a zero of either sign. The circular and
//   hyperbolic functions and their inverses compute by complex algorithms there (a
//   pole's reciprocal is NaN, not 0), and they and length give complex values, whose
//   quotients and powers (by the complex logarithm, so 0^0 is NaN) round otherwise
//   than real ones: texts that call them are not compared.
//
// Every run ends: a built text calls the host operator "tick" before each back edge,
// and ticks are counted per evaluation.

#include "CallInput.h"
#include "CallTextGrammar.h"
#include "kovra.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kMaxTicks = 400;
constexpr long kTickErrorID = 10900;
// The library's error of a real run whose value needs complex mode, and the last
// status a script sets that stops a real run but not a complex one.
constexpr long kNeedsComplexErrorID = 3140;
constexpr long kLastStatusComplexRunsPast = 999;
constexpr std::size_t kMaxResultTextLength = 1023;
// Runs of the same text in one context: new, built again and kept, and twice from
// the cache.
constexpr int kTextRuns = 4;
constexpr const char* kContextName = "ways";

long g_lTicks = 0;

long TickHost(QXHandle)
{
    return ++g_lTicks > kMaxTicks ? kTickErrorID : 0;
}

// What one evaluation leaves for the host to read.
struct SQXOutcome {
    long lErrorID = 0;
    char cType = 0;
    double dReal = 0.0;
    double dImaginary = 0.0;
};

SQXOutcome ReadOutcome(double dReal)
{
    return {qxGetLastErrorID(), qxGetLastResultType(), dReal, qxGetLastImagResult()};
}

SQXOutcome EvaluateNumber(const std::string& sText)
{
    g_lTicks = 0;
    return ReadOutcome(qxEvalExpStrToNum(sText.c_str()));
}

bool SameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// The values of a failed evaluation are those of an earlier one: only the error ID
// is compared then.
bool SameOutcome(const SQXOutcome& a, const SQXOutcome& b, bool bTypes)
{
    if (a.lErrorID != b.lErrorID)
        return false;
    return a.lErrorID != 0 ||
           (SameValue(a.dReal, b.dReal) && SameValue(a.dImaginary, b.dImaginary) && (!bTypes || a.cType == b.cType));
}

void ExpectSame(const std::string& sText, const char* pszWay, const SQXOutcome& actual, const char* pszReference,
                const SQXOutcome& expected, bool bTypes = true)
{
    if (SameOutcome(actual, expected, bTypes))
        return;
    std::fprintf(stderr,
                 "the ways disagree on the text\n  %s\n"
                 "%s: error %ld, type %c, %.17g %+.17gi\n%s: error %ld, type %c, %.17g %+.17gi\n",
                 sText.c_str(), pszWay, actual.lErrorID, actual.cType ? actual.cType : '0', actual.dReal,
                 actual.dImaginary, pszReference, expected.lErrorID, expected.cType ? expected.cType : '0',
                 expected.dReal, expected.dImaginary);
    std::abort();
}

// A fresh private context, current for the length of a scope, made from the
// thread's settings at their defaults. At the end it goes, and so do the cosmic
// variables its texts declared by the grammar's names.
class CQXFreshContext {
public:
    CQXFreshContext()
    {
        qxClearContext();
        if (!qxCreatePrivateContext(kContextName) || !qxSetContext(kContextName, false))
            std::abort();
    }
    ~CQXFreshContext()
    {
        qxClearContext();
        qxDestroyPrivateContext(kContextName);
        for (const char* pszName : kScalarNames)
            qxDeleteVar('C', pszName);
        for (const char* pszName : kArrayNames)
            qxDeleteVar('C', pszName);
        qxClearContext();
    }
    CQXFreshContext(const CQXFreshContext&) = delete;
    CQXFreshContext& operator=(const CQXFreshContext&) = delete;
};

bool Contains(const std::string& sText, const char* pszPart)
{
    return sText.find(pszPart) != std::string::npos;
}

// Whether the text raises something to the integer literal 3: a "^" or "**", then
// blanks and opening parentheses, then the digit alone.
bool CubesALiteral(const std::string& sText)
{
    for (std::size_t i = 0; i < sText.size(); ++i) {
        if (sText[i] != '^' && sText.compare(i, 2, "**") != 0)
            continue;
        std::size_t j = i + (sText[i] == '^' ? 1 : 2);
        while (j < sText.size() && (sText[j] == ' ' || sText[j] == '('))
            ++j;
        if (j < sText.size() && sText[j] == '3' &&
            (j + 1 == sText.size() || !(std::isalnum(static_cast<unsigned char>(sText[j + 1])) ||
                                        sText[j + 1] == '.' || sText[j + 1] == '_')))
            return true;
    }
    return false;
}

// Whether an "=" at 'i' assigns: not a comparison (==, <=, >=, !=), but a swap (<=>).
bool IsAssigningEquals(const std::string& sText, std::size_t i)
{
    char cBefore = i > 0 ? sText[i - 1] : ' ';
    char cAfter = i + 1 < sText.size() ? sText[i + 1] : ' ';
    if (cBefore == '<' && cAfter == '>')
        return true;
    return cAfter != '=' && cBefore != '=' && cBefore != '<' && cBefore != '>' && cBefore != '!';
}

// Whether a run of the text may leave what its next run reads: a name written
// (assigned, incremented, declared, indexed, changed in place), a mode set, the
// last result or a random number read.
bool MayReadWhatARunLeft(const std::string& sText)
{
    for (std::size_t i = sText.find('='); i != std::string::npos; i = sText.find('=', i + 1))
        if (IsAssigningEquals(sText, i))
            return true;
    static constexpr const char* kParts[] = {
        "++", "--", "[", "number", "string", "boolean", "insert", "replace", "last", "rand", "roll",
        "radians", "degrees", "grads", "millicles", "polar", "rect", "hex", "duodec", "decimal", "octal", "binary",
        "realonly", "allowcomplex", "forcecomplex", "precision",
    };
    for (const char* pszPart : kParts)
        if (Contains(sText, pszPart))
            return true;
    return false;
}

// What every way starts from: the objects alive before the first. A text may
// declare a cosmic variable by a name of raw bytes, which no way deletes, so that
// the ways after it start from another state: the input is compared no further.
class CQXStartState {
public:
    explicit CQXStartState(const std::string& sText)
        : m_bMayLeaveCosmic(Contains(sText, "cosmic"))
        , m_lObjects(qxGetKovraObjectCount())
    {
    }
    bool Holds() const { return !m_bMayLeaveCosmic || qxGetKovraObjectCount() == m_lObjects; }

private:
    bool m_bMayLeaveCosmic;
    long m_lObjects;
};

// The text run again and again in one context against new builds that went
// through the same runs; the first run is what the other ways compare with.
bool CompareTextRuns(const std::string& sText, const CQXStartState& start, SQXOutcome* pFirst)
{
    SQXOutcome aRuns[kTextRuns];
    {
        CQXFreshContext tContext;
        for (SQXOutcome& tRun : aRuns)
            tRun = EvaluateNumber(sText);
    }
    *pFirst = aRuns[0];
    if (!start.Holds())
        return false;
    CQXFreshContext tContext;
    for (int nRun = 0; nRun < kTextRuns; ++nRun) {
        SQXOutcome tNew = EvaluateNumber(std::string(static_cast<std::size_t>(nRun), ' ') + sText);
        static constexpr const char* kRunNames[kTextRuns] = {"text, new", "text, kept", "text, from the cache",
                                                             "text, from the cache again"};
        ExpectSame(sText, kRunNames[nRun], aRuns[nRun], "a new build after the same runs", tNew);
    }
    return true;
}

// Parsed: an error only where the text fails to build, with the text's error; the
// first run as the text's, the second as the first.
void CompareParsed(const std::string& sText, const SQXOutcome& text)
{
    CQXFreshContext tContext;
    QXHandle hParsed = qxParseExp(sText.c_str());
    if (!hParsed) {
        SQXOutcome tParse{qxGetLastErrorID(), 0, 0.0, 0.0};
        ExpectSame(sText, "parse", tParse, "text", text);
        return;
    }
    g_lTicks = 0;
    SQXOutcome tFirst = ReadOutcome(qxEvalExpHndlToNum(hParsed));
    g_lTicks = 0;
    SQXOutcome tSecond = ReadOutcome(qxEvalExpHndlToNum(hParsed));
    qxDeleteExp(hParsed);
    if (!CubesALiteral(sText))
        ExpectSame(sText, "parsed, first run", tFirst, "text", text);
    if (!MayReadWhatARunLeft(sText))
        ExpectSame(sText, "parsed, second run", tSecond, "parsed, first run", tFirst);
}

void CompareStringForm(const std::string& sText, const SQXOutcome& text)
{
    CQXFreshContext tContext;
    g_lTicks = 0;
    const char* pszResult = qxEvalExpStrToStr(sText.c_str());
    if (!pszResult || std::strlen(pszResult) > kMaxResultTextLength)
        std::abort();
    SQXOutcome tString = ReadOutcome(qxGetLastRealResult());
    if (tString.lErrorID == 0 && tString.cType == 'S')
        tString.dReal = text.dReal;  // read as a number only by the number form
    ExpectSame(sText, "string form", tString, "text", text, false);
}

// Whether the text may call a function whose complex form gives a complex value of
// real operands: a circular or hyperbolic function or an inverse of one (every name
// of them holds one of these parts), and length.
bool MayMakeAComplexValue(const std::string& sText)
{
    for (const char* pszPart : {"sin", "cos", "tan", "cot", "sec", "csc", "length"})
        if (Contains(sText, pszPart))
            return true;
    return false;
}

void CompareForcedComplex(const std::string& sText, const SQXOutcome& text)
{
    if (text.lErrorID == kNeedsComplexErrorID || (text.lErrorID >= 1 && text.lErrorID <= kLastStatusComplexRunsPast) ||
        MayMakeAComplexValue(sText))
        return;
    CQXFreshContext tContext;
    qxSetForceComplexResults();
    g_lTicks = 0;
    double dImaginary = 0.0;
    SQXOutcome tComplex = ReadOutcome(qxEvalExpStrToComp(sText.c_str(), &dImaginary));
    ExpectSame(sText, "imaginary part handed out", {tComplex.lErrorID, tComplex.cType, tComplex.dReal, dImaginary},
               "last imaginary result", tComplex);
    if (tComplex.dImaginary == 0.0 && text.dImaginary == 0.0)
        tComplex.dImaginary = text.dImaginary;  // the complex forms leave a zero of either sign
    ExpectSame(sText, "complex results forced", tComplex, "text", text, false);
}

// User operators of the grammar's names in each of their shapes, whose bodies keep
// no state of their own; the one that calls itself ticks first.
struct SQXUserOperator {
    const char* pszName;
    const char* pszFix;
    const char* pszReturnType;
    const char* pszParameters;
    const char* pszBody;
};

constexpr SQXUserOperator kUserOperators[] = {
    {"f", "prefix", "number", "number p", "p * 2 + 1"},
    {"g", "prefix", "number", "number p, number q", "p - q / 2"},
    {"h", "prefix", "number", "number p", "if (p < 0) then return -p; end; p ^ 2"},
    {"rec", "prefix", "number", "number p", "tick(); if (p <= 0) then return 0; end; return (p + rec(p - 1))"},
    {"ix", "infix", "number", "number p, number q", "p * q + 1"},
    {"px", "postfix", "number", "number p", "p % 3"},
    {"nx", "nofix", "number", "", "pi / 2"},
    {"cc", "prefix", "string", "string p", "p $+ \"!\""},
};

// Once per process: the library started, and "tick" and the user operators put in
// the cosmic list for every context.
bool StartLibrary()
{
    if (!qxLoadKovra() || !qxInitialize(nullptr))
        std::abort();
    if (qxLinkCallbackOp('C', kTickOperatorName, "prefix", "number", "0", nullptr, TickHost) != 0)
        std::abort();
    qxDefineError('C', kTickErrorID, "the text has used its ticks");
    for (const SQXUserOperator& op : kUserOperators)
        if (qxDefineExpOp('C', op.pszName, op.pszFix, op.pszReturnType, op.pszParameters, nullptr, op.pszBody) != 0)
            std::abort();
    CQXFreshContext tContext;  // what a first evaluation makes once, made before any count
    EvaluateNumber("f(1)");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    static bool bStarted = StartLibrary();
    (void)bStarted;
    CQXCallInput input;
    input.Start(pbData, cbData);
    const std::string sText = CQXTextGrammar(input, '"').BuildScript();
    const CQXStartState start(sText);
    SQXOutcome text;
    if (!CompareTextRuns(sText, start, &text))
        return 0;
    for (auto pfnCompare : {CompareParsed, CompareStringForm, CompareForcedComplex}) {
        if (!start.Holds())
            return 0;
        pfnCompare(sText, text);
    }
    return 0;
}
