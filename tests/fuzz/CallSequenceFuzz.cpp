// Fuzz target: each input decodes to a sequence of calls of the exported interface,
// made as a host makes them, through kovra.h alone: operators defined, read from
// files, linked to host functions and deleted; text evaluated in every form; parsed
// expressions run, annotated, reverted and deleted (handle 0 and stale handles
// among them); variables and arrays created, linked to host storage, set, read and
// deleted by name and by handle; contexts created, selected, locked, released and
// destroyed; error callbacks; settings; resets. Host functions and error callbacks
// read their own plans from the same bytes, so they re-enter the library too.
//
// libFuzzer runs every input in one process, and the library cannot start again
// once unloaded, so each input begins with a reset and puts "Kovra" and the cosmic
// tables back as they were (see StartInput). Every run ends: built texts call the
// host operator "tick" before each back edge, and ticks, host calls and error
// callbacks are counted per input and refused past their bounds.

#include "CallInput.h"
#include "CallTextGrammar.h"
#include "kovra.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What one input may spend. The error IDs are the host's; their texts are defined
// when the process starts.
constexpr long kMaxTicks = 400;
constexpr long kTickErrorID = 10900;
constexpr long kMaxHostCalls = 20000;
constexpr long kHostBudgetErrorID = 10901;
constexpr long kMaxErrorCallbacks = 2000;
constexpr std::size_t kMaxNestedSteps = 4;

constexpr std::size_t kMaxKeptHandles = 64;
constexpr std::size_t kMaxKeptTexts = 32;
constexpr std::size_t kMaxRawText = 200;

// What the library promises about the texts it returns.
constexpr std::size_t kMaxResultTextLength = 1023;
constexpr std::size_t kMaxContextNameLength = 127;

// Host storage for linked variables. It lives as long as the process, so a linked
// variable that outlives the input that linked it never reads freed memory.
constexpr std::size_t kStorageSlots = 4;
constexpr long kMaxLinkedElements = 64;
constexpr std::size_t kTextCells = 4096;  // the largest linked length times elements

struct SQXHostStorage {
    double adNumbers[kStorageSlots][2 * kMaxLinkedElements];  // complex: two doubles each
    bool abBooleans[kStorageSlots][kMaxLinkedElements];
    char aszTexts[kStorageSlots][kTextCells + 1];            // the last cell stays 0
};

SQXHostStorage gStorage;

constexpr double kNumbers[] = {
    0.0, 1.0, -1.0, 2.0, 0.5, 3.0, 7.0, 12.0, 100.0, 170.0, 171.0, 255.5, -7.25,
    -0.0, 1e15, 9007199254740993.0, 1e308, -1e308, 1e-308, 4.9e-324,
    9.2233720368547758e18, -9.2233720368547758e18, 1.8446744073709552e19,
    HUGE_VAL, -HUGE_VAL, NAN,
};

// Indices and sizes: in range, at the edges, and far past them.
constexpr long kIndices[] = {0, 1, 2, 3, -1, 5, 20, 63, 64, 1023, LONG_MAX, LONG_MIN, 1L << 32};
// Sizes of arrays in library storage: small ones, and ones whose byte count
// overflows, alone or in a product; none that would really take gigabytes.
constexpr long kArraySizes[] = {1, 2, 3, 4, 1, 2, 5, 8, 0, -1, 1L << 61, 1L << 62, LONG_MAX, LONG_MIN};
constexpr long kDimensionCounts[] = {1, 2, 1, 3, 6, 0, 7, -1};
constexpr long kStringLengths[] = {0, 1, 2, 16, 255, 256, 257, -1, 4096, LONG_MAX, 1L << 40};
// Linked lengths fit the host storage: kTextCells over kMaxLinkedElements elements.
constexpr long kLinkedLengths[] = {1, 2, 16, 64};
constexpr long kLinkedSizes[] = {1, 2, 3, 4};

constexpr const char* kHostTexts[] = {
    "", "abc", "a string of host text", "%s%n", "x;y",
    "0123456789012345678901234567890123456789012345678901234567890123456789",
};

constexpr char kScopes[] = {'G', 'C', 'L', 'X', '\0'};
constexpr const char* kFixes[] = {"prefix", "infix", "postfix", "nofix", "Prefix", "", nullptr};
constexpr const char* kReturnTypes[] = {"number", "complex", "string", "boolean", "void", "int", "", nullptr};
constexpr const char* kParameterLists[] = {
    nullptr, "", "number p", "number p, number q", "number p, string q", "string p", "boolean p",
    "number p, number q, number r", "number p; number q", "number p, boolean q, string r",
    "complex p", "number", "number p,", ",,,", "p",
    "0", "2", "1 3", "4 2", "number 3", "string 2", "33", "40 1",  // operand counts, for host functions
};
constexpr const char* kLikeOperators[] = {nullptr, "*", "^", "-", "+", "sin", "=", "if", "$+", "|_", "&&", "bogus"};

// What a host function returns: mostly success, then the statuses with a meaning
// of their own, then errors.
constexpr long kReturnCodes[] = {0, 0, 0, 0, 200, 1000, 3110, 10001, 10002, kTickErrorID, 1, 999, -1, 9999, LONG_MAX};

constexpr long kErrorIDs[] = {10001, 10002, 10003, 10000, 9999, 0, -1, 3110, LONG_MAX, LONG_MIN};
constexpr const char* kErrorTexts[] = {"host error", "another host error", "", nullptr};

constexpr QXHandle kOddHandles[] = {
    1, 1ULL << 32, (1ULL << 32) | 1, 0x3FF00000001ULL, 1023, 0x7FFFFFFFFFFFFFFFULL, ~0ULL,
};

// Texts worth running often, beside the built ones.
constexpr const char* kFixedTexts[] = {
    "cb(1, \"s\", true) + cb(cc(2))",
    "f(3) + g(1, 2) * h(4)",
    "rec(5)",
    "number v[3]; v[1] = cb(v[0]); v[1]",
    "string w[3, 21]; w[1] = \"two\"; w[1] $+ cc(w[1])",
    "a = 1; a ix 2 ix cb(a)",
    "3 px + 1",
    "nx",
    "allowcomplex; sqrt(-4) * cb(1 |_ 2)",
    "forcecomplex; cb(2) + cc()",
    "global number a; a = cb(a); cosmic string s; s = cc(s)",
    "k = 0; while (k < 3) do k += cb(k); tick(); next; return k",
    "seterror 1000; 5",
    "seterror 200; cb(5)",
    "precision 3; hex; cb(255.5)",
};

// One of the names a step passes: the texts' own, and the ones at and past the
// limits, empty and absent.
class CQXNames {
public:
    CQXNames()
        : m_sName64(64, 'o'), m_sName65(65, 'o'), m_sName127(127, 'n'), m_sName128(128, 'n'),
          m_sName129(129, 'n'), m_sName200(200, 'n')
    {
        for (const char* pszName : kScalarNames)
            m_vVariables.push_back(pszName);
        for (const char* pszName : kArrayNames)
            m_vVariables.push_back(pszName);
        for (const char* pszName : {"x1", "sin", "pi", "1a", "a b", "Kovra"})
            m_vVariables.push_back(pszName);
        m_vVariables.insert(m_vVariables.end(), {m_sName128.c_str(), m_sName129.c_str(), "", nullptr});
        for (const char* pszName : kOperatorNames)
            m_vOperators.push_back(pszName);
        m_vOperators.insert(m_vOperators.end(), {m_sName64.c_str(), m_sName65.c_str(), "if", "", nullptr});
        m_vContexts = {"P", "Q", "R", "P", "Kovra", "kovra", "", nullptr, m_sName127.c_str(), m_sName200.c_str()};
    }

    const char* Variable(CQXCallInput& input) const { return m_vVariables[input.Pick(m_vVariables.size())]; }
    const char* Operator(CQXCallInput& input) const { return m_vOperators[input.Pick(m_vOperators.size())]; }
    const char* Context(CQXCallInput& input) const { return m_vContexts[input.Pick(m_vContexts.size())]; }

private:
    std::string m_sName64, m_sName65, m_sName127, m_sName128, m_sName129, m_sName200;
    std::vector<const char*> m_vVariables;
    std::vector<const char*> m_vOperators;
    std::vector<const char*> m_vContexts;
};

// Operator files the target writes once into a folder of its own, a FIFO, and
// paths that name nothing readable.
class CQXOperatorFiles {
public:
    CQXOperatorFiles()
    {
        char szFolder[] = "/tmp/kovra_call_fuzz_XXXXXX";
        if (!mkdtemp(szFolder))
            std::abort();
        m_sFolder = szFolder;
        WriteFile("square.qxo", "tick(); p * p");
        WriteFile("rec.qxo", "tick(); if (p <= 0) then return 0; end; return (p + rec(p - 1))");
        WriteFile("join.qxo", "tick(); p $+ q");
        WriteFile("loop.qxo", "tick(); k = 0; while (k < p) do k++; tick(); next; return k");
        WriteFile("empty.qxo", "");
        WriteFile("bad.qxo", "1 +");
        static constexpr char kBinaryBody[] = "tick(); 1\0\xff\xfe + 2";
        WriteFile("binary.qxo", std::string(kBinaryBody, sizeof kBinaryBody - 1));
        std::string sLong = "tick(); 1";
        for (int i = 0; i < 1000; ++i)
            sLong += " + 1";
        WriteFile("long.qxo", sLong);
        std::string sFifo = m_sFolder + "/fifo.qxo";
        if (mkfifo(sFifo.c_str(), 0600) != 0)
            std::abort();
        m_vCreated.push_back(sFifo);
        m_vPaths = m_vCreated;
        m_vPaths.push_back(m_sFolder + "/missing.qxo");
        m_vPaths.push_back(m_sFolder);  // a folder
        m_vPaths.push_back("");
    }

    ~CQXOperatorFiles()
    {
        for (const std::string& sPath : m_vCreated)
            unlink(sPath.c_str());
        rmdir(m_sFolder.c_str());
    }

    // A path, or null (which declares the operator without a body).
    const char* Path(CQXCallInput& input) const
    {
        std::size_t i = input.Pick(m_vPaths.size() + 1);
        return i < m_vPaths.size() ? m_vPaths[i].c_str() : nullptr;
    }

private:
    void WriteFile(const char* pszName, const std::string& sContents)
    {
        std::string sPath = m_sFolder + "/" + pszName;
        std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
        if (!pFile || std::fwrite(sContents.data(), 1, sContents.size(), pFile) != sContents.size())
            std::abort();
        std::fclose(pFile);
        m_vCreated.push_back(sPath);
    }

    std::string m_sFolder;
    std::vector<std::string> m_vCreated;
    std::vector<std::string> m_vPaths;
};

// Everything the steps share: the input, what earlier calls handed back, and the
// counts that bound an input.
struct SQXSession {
    CQXCallInput input;
    CQXNames names;
    CQXOperatorFiles files;
    std::vector<QXHandle> vHandles;      // a ring of handles met, stale ones included
    std::size_t iNextHandle = 0;
    std::vector<QXHandle> vParsed;       // every parse, deleted when the next input starts
    std::vector<std::string> vTexts;     // a ring of texts run, to run again
    std::size_t iNextText = 0;
    std::vector<QXHandle> vRunning;      // the handles of the host functions running now
    long lTicks = 0;
    long lHostCalls = 0;
    long lErrorCallbacks = 0;
};

SQXSession* pSession = nullptr;

void Step(SQXSession& s);

void RunSteps(SQXSession& s, std::size_t cSteps)
{
    for (std::size_t i = 0; i < cSteps && !s.input.IsDone(); ++i)
        Step(s);
}

// Reads a text the library returned, as a host would, so that the sanitizers see
// every byte of it.
std::size_t ReadText(const char* pszText)
{
    return pszText ? std::strlen(pszText) : 0;
}

void CheckResultText(const char* pszText)
{
    if (ReadText(pszText) > kMaxResultTextLength)
        std::abort();
}

void CheckContextName(const char* pszName)
{
    if (!pszName || std::strlen(pszName) > kMaxContextNameLength)
        std::abort();
}

void RememberHandle(SQXSession& s, QXHandle hHandle)
{
    if (!hHandle)
        return;
    if (s.vHandles.size() < kMaxKeptHandles)
        s.vHandles.push_back(hHandle);
    else
        s.vHandles[s.iNextHandle++ % kMaxKeptHandles] = hHandle;
}

QXHandle KeptHandle(SQXSession& s)
{
    return s.vHandles.empty() ? 0 : s.vHandles[s.input.Pick(s.vHandles.size())];
}

// Mostly a handle met before, live or stale; else 0, a running host function's,
// one next to a kept one, or one that was never handed out.
QXHandle PickHandle(SQXSession& s)
{
    switch (s.input.Pick(8)) {
    case 0: return 0;
    case 1: return s.vRunning.empty() ? KeptHandle(s) : s.vRunning.back();
    case 2: return s.input.PickFrom(kOddHandles);
    case 3: return KeptHandle(s) + 1;
    case 4: return KeptHandle(s) ^ (1ULL << 32);
    default: return KeptHandle(s);
    }
}

double PickNumber(SQXSession& s)
{
    return s.input.Chance(16) ? s.input.RawDouble() : s.input.PickFrom(kNumbers);
}

bool PickBool(SQXSession& s)
{
    return s.input.Byte() & 1;
}

long PickIndex(SQXSession& s)
{
    return s.input.PickFrom(kIndices);
}

char QuoteOfCurrentContext()
{
    return qxGetQuoteMark() == '1' ? '\'' : '"';
}

void KeepText(SQXSession& s, const std::string& sText)
{
    if (s.vTexts.size() < kMaxKeptTexts)
        s.vTexts.push_back(sText);
    else
        s.vTexts[s.iNextText++ % kMaxKeptTexts] = sText;
}

// A text to run: a new one of the grammar, one run before, raw bytes, or a fixed
// one. A copy: the host functions the run calls change the ring.
std::string ChooseText(SQXSession& s)
{
    std::string sText;
    switch (s.input.Pick(8)) {
    case 4:
    case 5:
        if (!s.vTexts.empty())
            return s.vTexts[s.input.Pick(s.vTexts.size())];
        [[fallthrough]];
    case 0:
    case 1:
    case 2:
    case 3: sText = CQXTextGrammar(s.input, QuoteOfCurrentContext()).BuildScript(); break;
    case 6: sText = CQXTextGrammar::WithoutBackEdges(s.input.Bytes(kMaxRawText)); break;
    case 7: return s.input.PickFrom(kFixedTexts);
    }
    KeepText(s, sText);
    return sText;
}

// Six indices or sizes, and how many of them count.
struct SQXShape {
    long lDimensions = 1;
    std::array<long, 6> alExtents{};
};

SQXShape PickShape(SQXSession& s, const long* plChoices, std::size_t cChoices)
{
    SQXShape shape;
    shape.lDimensions = s.input.PickFrom(kDimensionCounts);
    for (long& lExtent : shape.alExtents)
        lExtent = plChoices[s.input.Pick(cChoices)];
    return shape;
}

// A shape that fits the host storage, now and then one the library must refuse.
SQXShape PickLinkedShape(SQXSession& s)
{
    SQXShape shape;
    shape.lDimensions = 1 + static_cast<long>(s.input.Pick(3));
    shape.alExtents.fill(1);
    for (long i = 0; i < shape.lDimensions; ++i)
        shape.alExtents[i] = s.input.PickFrom(kLinkedSizes);
    if (s.input.Chance(16))
        shape.lDimensions = s.input.Chance(2) ? 0 : 7;
    else if (s.input.Chance(16))
        shape.alExtents[0] = s.input.Chance(2) ? 0 : -1;
    return shape;
}

#define QX_EXTENTS(shape)                                                                           \
    (shape).lDimensions, (shape).alExtents[0], (shape).alExtents[1], (shape).alExtents[2],             \
        (shape).alExtents[3], (shape).alExtents[4], (shape).alExtents[5]

long TickHost(QXHandle)
{
    return ++pSession->lTicks > kMaxTicks ? kTickErrorID : 0;
}

// The handle of a running host function, kept while it runs (and, in the ring of
// handles, after it has gone).
class CQXRunningHost {
public:
    CQXRunningHost(SQXSession& s, QXHandle hOperator) : m_session(s)
    {
        s.vRunning.push_back(hOperator);
        RememberHandle(s, hOperator);
    }
    ~CQXRunningHost() { m_session.vRunning.pop_back(); }
    CQXRunningHost(const CQXRunningHost&) = delete;
    CQXRunningHost& operator=(const CQXRunningHost&) = delete;

private:
    SQXSession& m_session;
};

// Every operand by its type, and the indices just outside them.
void ReadOperands(QXHandle hOperator)
{
    long cOperands = qxGetParmCount(hOperator);
    ReadText(qxGetParmSig(hOperator));
    for (long i = -1; i <= cOperands && i <= 40; ++i) {
        switch (qxGetParmType(hOperator, i)) {
        case 'N': qxGetNumParm(hOperator, i); break;
        case 'C':
            qxGetRealParm(hOperator, i);
            qxGetImagParm(hOperator, i);
            break;
        case 'S': ReadText(qxGetStrParm(hOperator, i)); break;
        case 'B': qxGetBoolParm(hOperator, i); break;
        default: qxGetNumParm(hOperator, i); break;
        }
    }
}

// 'uKind': 0 a number, 1 a string, 2 a boolean, 3 both parts of a complex number,
// 4 the first three (one of them fits), 5 none, 6 the real part, 7 the imaginary part.
void SetResults(SQXSession& s, QXHandle hOperator, unsigned uKind)
{
    if (uKind == 0 || uKind == 4)
        qxSetNumResult(hOperator, PickNumber(s));
    if (uKind == 1 || uKind == 4)
        qxSetStrResult(hOperator, s.input.Chance(8) ? nullptr : s.input.PickFrom(kHostTexts));
    if (uKind == 2 || uKind == 4)
        qxSetBoolResult(hOperator, PickBool(s));
    if (uKind == 3 || uKind == 6)
        qxSetRealResult(hOperator, PickNumber(s));
    if (uKind == 3 || uKind == 7)
        qxSetImagResult(hOperator, PickNumber(s));
}

// Its plan: which results to set (bits 0-2), how many calls to make into the
// library (bits 3-4), whether to throw (bits 5-7 all set), then the code to return.
long ActingHost(QXHandle hOperator)
{
    SQXSession& s = *pSession;
    if (++s.lHostCalls > kMaxHostCalls)
        return kHostBudgetErrorID;
    CQXRunningHost running(s, hOperator);
    ReadOperands(hOperator);
    unsigned uPlan = s.input.Byte();
    SetResults(s, hOperator, uPlan & 7);
    RunSteps(s, (uPlan >> 3) & 3);
    if ((uPlan >> 5) == 7)
        throw std::runtime_error("the host function failed");
    return s.input.PickFrom(kReturnCodes);
}

void ActingErrorCallback(long)
{
    SQXSession& s = *pSession;
    if (++s.lErrorCallbacks <= kMaxErrorCallbacks)
        RunSteps(s, s.input.Pick(kMaxNestedSteps));
}

void QuietErrorCallback(long) {}

QXCallbackFunction PickHostFunction(SQXSession& s)
{
    switch (s.input.Pick(8)) {
    case 0: return TickHost;
    case 1: return nullptr;
    default: return ActingHost;
    }
}

// The forms a result comes back in, from text or from a parsed expression.
template <class TSource>
struct SQXEvaluationForms {
    char (*pfnToType)(TSource);
    double (*pfnToNumber)(TSource);
    double (*pfnToComplex)(TSource, double*);
    char* (*pfnToText)(TSource);
    bool (*pfnToBoolean)(TSource);
    char* (*pfnToListing)(TSource);
};

constexpr SQXEvaluationForms<const char*> kTextForms = {
    qxEvalExpStr, qxEvalExpStrToNum, qxEvalExpStrToComp, qxEvalExpStrToStr, qxEvalExpStrToBool, qxAnnotateExp,
};
constexpr SQXEvaluationForms<QXHandle> kParsedForms = {
    qxEvalExpHndl, qxEvalExpHndlToNum, qxEvalExpHndlToComp, qxEvalExpHndlToStr, qxEvalExpHndlToBool,
    qxAnnotateParsedExp,
};
constexpr unsigned kEvaluationFormCount = 6;

template <class TSource>
void EvaluateInForm(SQXSession& s, const SQXEvaluationForms<TSource>& forms, unsigned uForm, TSource source)
{
    double dImag = 0.0;
    switch (uForm) {
    case 0: forms.pfnToType(source); break;
    case 1: forms.pfnToNumber(source); break;
    case 2: forms.pfnToComplex(source, PickBool(s) ? &dImag : nullptr); break;
    case 3: CheckResultText(forms.pfnToText(source)); break;
    case 4: forms.pfnToBoolean(source); break;
    case 5: ReadText(forms.pfnToListing(source)); break;
    }
}

void StepEvaluateText(SQXSession& s)
{
    std::string sText = ChooseText(s);
    const char* pszText = s.input.Chance(64) ? nullptr : sText.c_str();
    unsigned uForm = s.input.Pick(kEvaluationFormCount + 2);
    if (uForm < kEvaluationFormCount) {
        EvaluateInForm(s, kTextForms, uForm, pszText);
    } else if (uForm == kEvaluationFormCount) {
        ReadText(qxCheckExp(pszText));
    } else {
        QXHandle hParsed = qxParseExp(pszText);
        if (hParsed)
            s.vParsed.push_back(hParsed);
        RememberHandle(s, hParsed);
    }
}

void StepEvaluateHandle(SQXSession& s)
{
    QXHandle hParsed = PickHandle(s);
    unsigned uForm = s.input.Pick(kEvaluationFormCount + 2);
    if (uForm < kEvaluationFormCount) {
        EvaluateInForm(s, kParsedForms, uForm, hParsed);
    } else if (uForm == kEvaluationFormCount) {
        ReadText(qxRevertParsedExp(hParsed));
    } else {
        qxDeleteExp(hParsed);
    }
}

void StepReadLastResults(SQXSession&)
{
    qxGetLastResultType();
    qxGetLastNumResult();
    qxGetLastRealResult();
    qxGetLastImagResult();
    CheckResultText(qxGetLastStrResult());
    qxGetLastBoolResult();
    qxGetLastParseIndex();
}

void StepCreateVariable(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    QXHandle hVariable = 0;
    switch (s.input.Pick(4)) {
    case 0: hVariable = qxCreateNumVar(cScope, pszName, PickNumber(s)); break;
    case 1: hVariable = qxCreateComplexVar(cScope, pszName, PickNumber(s), PickNumber(s)); break;
    case 2: hVariable = qxCreateBoolVar(cScope, pszName, PickBool(s)); break;
    case 3: {
        long lLength = s.input.PickFrom(kStringLengths);
        hVariable = qxCreateStrVar(cScope, pszName, lLength, s.input.Chance(8) ? nullptr : s.input.PickFrom(kHostTexts));
        break;
    }
    }
    RememberHandle(s, hVariable);
}

void StepCreateArray(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    unsigned uKind = s.input.Pick(4);
    long lLength = s.input.PickFrom(kStringLengths);
    SQXShape shape = PickShape(s, kArraySizes, std::size(kArraySizes));
    QXHandle hArray = 0;
    switch (uKind) {
    case 0: hArray = qxCreateNumArray(cScope, pszName, QX_EXTENTS(shape)); break;
    case 1: hArray = qxCreateComplexArray(cScope, pszName, QX_EXTENTS(shape)); break;
    case 2: hArray = qxCreateBoolArray(cScope, pszName, QX_EXTENTS(shape)); break;
    case 3: hArray = qxCreateStrArray(cScope, pszName, lLength, QX_EXTENTS(shape)); break;
    }
    RememberHandle(s, hArray);
}

void StepLinkVariable(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    std::size_t iSlot = s.input.Pick(kStorageSlots);
    bool bNull = s.input.Chance(16);
    switch (s.input.Pick(4)) {
    case 0: qxLinkNumVar(cScope, pszName, bNull ? nullptr : gStorage.adNumbers[iSlot]); break;
    case 1: qxLinkComplexVar(cScope, pszName, bNull ? nullptr : gStorage.adNumbers[iSlot]); break;
    case 2: qxLinkBoolVar(cScope, pszName, bNull ? nullptr : gStorage.abBooleans[iSlot]); break;
    case 3: {
        long lLength = s.input.Chance(4) ? static_cast<long>(kTextCells) : s.input.PickFrom(kLinkedLengths);
        qxLinkStrVar(cScope, pszName, bNull ? nullptr : gStorage.aszTexts[iSlot], s.input.Chance(16) ? 0 : lLength);
        break;
    }
    }
}

void StepLinkArray(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    std::size_t iSlot = s.input.Pick(kStorageSlots);
    bool bNull = s.input.Chance(16);
    unsigned uKind = s.input.Pick(4);
    long lLength = s.input.PickFrom(kLinkedLengths);
    SQXShape shape = PickLinkedShape(s);
    switch (uKind) {
    case 0: qxLinkNumArray(cScope, pszName, bNull ? nullptr : gStorage.adNumbers[iSlot], QX_EXTENTS(shape)); break;
    case 1: qxLinkComplexArray(cScope, pszName, bNull ? nullptr : gStorage.adNumbers[iSlot], QX_EXTENTS(shape)); break;
    case 2: qxLinkBoolArray(cScope, pszName, bNull ? nullptr : gStorage.abBooleans[iSlot], QX_EXTENTS(shape)); break;
    case 3:
        qxLinkStrArray(cScope, pszName, bNull ? nullptr : gStorage.aszTexts[iSlot], lLength, QX_EXTENTS(shape));
        break;
    }
}

// The host writes its linked storage in place, as linked variables allow.
void StepWriteHostStorage(SQXSession& s)
{
    std::size_t iSlot = s.input.Pick(kStorageSlots);
    std::size_t iCell = s.input.Pick(kMaxLinkedElements);
    switch (s.input.Pick(3)) {
    case 0: gStorage.adNumbers[iSlot][2 * iCell + s.input.Pick(2)] = PickNumber(s); break;
    case 1: gStorage.abBooleans[iSlot][iCell] = PickBool(s); break;
    case 2: {
        const char* pszText = s.input.PickFrom(kHostTexts);
        std::size_t iStart = s.input.Byte() * 16u % (kTextCells - std::strlen(pszText));
        std::memcpy(gStorage.aszTexts[iSlot] + iStart, pszText, std::strlen(pszText) + 1);
        break;
    }
    }
}

void StepSetVariable(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    switch (s.input.Pick(6)) {
    case 0: qxSetNumVar(cScope, pszName, PickNumber(s)); break;
    case 1: qxSetRealVar(cScope, pszName, PickNumber(s)); break;
    case 2: qxSetImagVar(cScope, pszName, PickNumber(s)); break;
    case 3: qxSetComplexVar(cScope, pszName, PickNumber(s), PickNumber(s)); break;
    case 4: qxSetBoolVar(cScope, pszName, PickBool(s)); break;
    case 5: qxSetStrVar(cScope, pszName, s.input.Chance(8) ? nullptr : s.input.PickFrom(kHostTexts)); break;
    }
}

void StepSetElement(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    unsigned uKind = s.input.Pick(6);
    double dValue = PickNumber(s);
    SQXShape at = PickShape(s, kIndices, std::size(kIndices));
    switch (uKind) {
    case 0: qxSetNumArrayElement(cScope, pszName, dValue, QX_EXTENTS(at)); break;
    case 1: qxSetRealArrayElement(cScope, pszName, dValue, QX_EXTENTS(at)); break;
    case 2: qxSetImagArrayElement(cScope, pszName, dValue, QX_EXTENTS(at)); break;
    case 3: qxSetComplexArrayElement(cScope, pszName, dValue, -dValue, QX_EXTENTS(at)); break;
    case 4: qxSetBoolArrayElement(cScope, pszName, dValue != 0.0, QX_EXTENTS(at)); break;
    case 5: qxSetStrArrayElement(cScope, pszName, s.input.PickFrom(kHostTexts), QX_EXTENTS(at)); break;
    }
}

void StepGetVariable(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    double dReal = 0.0;
    double dImag = 0.0;
    switch (s.input.Pick(4)) {
    case 0: qxGetNumVarValue(cScope, pszName); break;
    case 1: qxGetBoolVarValue(cScope, pszName); break;
    case 2: ReadText(qxGetStrVarValue(cScope, pszName)); break;
    case 3: qxGetComplexVarValue(cScope, pszName, PickBool(s) ? &dReal : nullptr, PickBool(s) ? &dImag : nullptr); break;
    }
}

void StepGetElement(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Variable(s.input);
    unsigned uKind = s.input.Pick(4);
    SQXShape at = PickShape(s, kIndices, std::size(kIndices));
    double dReal = 0.0;
    double dImag = 0.0;
    switch (uKind) {
    case 0: qxGetNumArrayElement(cScope, pszName, QX_EXTENTS(at)); break;
    case 1: qxGetBoolArrayElement(cScope, pszName, QX_EXTENTS(at)); break;
    case 2: ReadText(qxGetStrArrayElement(cScope, pszName, QX_EXTENTS(at))); break;
    case 3: qxGetComplexArrayElement(cScope, pszName, &dReal, PickBool(s) ? &dImag : nullptr, QX_EXTENTS(at)); break;
    }
}

void StepAskName(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.input.Chance(4) ? s.names.Operator(s.input) : s.names.Variable(s.input);
    switch (s.input.Pick(6)) {
    case 0: qxGetVarType(cScope, pszName); break;
    case 1: RememberHandle(s, qxGetVarHandle(cScope, pszName)); break;
    case 2: qxIsSymbol(cScope, pszName); break;
    case 3: qxIsOp(cScope, pszName); break;
    case 4: qxIsVar(cScope, pszName); break;
    case 5: qxIsArray(cScope, pszName); break;
    }
}

void StepDeleteVariable(SQXSession& s)
{
    qxDeleteVar(s.input.PickFrom(kScopes), s.names.Variable(s.input));
}

void StepVariableByHandle(SQXSession& s)
{
    QXHandle hVariable = PickHandle(s);
    double dReal = 0.0;
    double dImag = 0.0;
    switch (s.input.Pick(13)) {
    case 0: qxGetNumVarValueByHandle(hVariable); break;
    case 1: qxGetBoolVarValueByHandle(hVariable); break;
    case 2: ReadText(qxGetStrVarValueByHandle(hVariable)); break;
    case 3: qxGetComplexVarValueByHandle(hVariable, PickBool(s) ? &dReal : nullptr, &dImag); break;
    case 4: qxSetNumVarByHandle(hVariable, PickNumber(s)); break;
    case 5: qxSetRealVarByHandle(hVariable, PickNumber(s)); break;
    case 6: qxSetImagVarByHandle(hVariable, PickNumber(s)); break;
    case 7: qxSetComplexVarByHandle(hVariable, PickNumber(s), PickNumber(s)); break;
    case 8: qxSetBoolVarByHandle(hVariable, PickBool(s)); break;
    case 9: qxSetStrVarByHandle(hVariable, s.input.Chance(8) ? nullptr : s.input.PickFrom(kHostTexts)); break;
    case 10: qxGetVarTypeByHandle(hVariable); break;
    case 11: qxIsVarHandle(hVariable); break;
    case 12: qxIsArrayHandle(hVariable); break;
    }
}

void StepElementByHandle(SQXSession& s)
{
    QXHandle hArray = PickHandle(s);
    unsigned uKind = s.input.Pick(10);
    double dValue = PickNumber(s);
    SQXShape at = PickShape(s, kIndices, std::size(kIndices));
    double dImag = 0.0;
    switch (uKind) {
    case 0: qxGetNumArrayElementByHandle(hArray, QX_EXTENTS(at)); break;
    case 1: qxGetBoolArrayElementByHandle(hArray, QX_EXTENTS(at)); break;
    case 2: ReadText(qxGetStrArrayElementByHandle(hArray, QX_EXTENTS(at))); break;
    case 3: qxGetComplexArrayElementByHandle(hArray, &dValue, &dImag, QX_EXTENTS(at)); break;
    case 4: qxSetNumArrayElementByHandle(hArray, dValue, QX_EXTENTS(at)); break;
    case 5: qxSetRealArrayElementByHandle(hArray, dValue, QX_EXTENTS(at)); break;
    case 6: qxSetImagArrayElementByHandle(hArray, dValue, QX_EXTENTS(at)); break;
    case 7: qxSetComplexArrayElementByHandle(hArray, dValue, dImag, QX_EXTENTS(at)); break;
    case 8: qxSetBoolArrayElementByHandle(hArray, dValue != 0.0, QX_EXTENTS(at)); break;
    case 9: qxSetStrArrayElementByHandle(hArray, s.input.PickFrom(kHostTexts), QX_EXTENTS(at)); break;
    }
}

// What every way of adding an operator is told.
struct SQXOperatorSignature {
    char cScope;
    const char* pszName;
    const char* pszFix;
    const char* pszReturnType;
    const char* pszParameters;
    const char* pszLikeOperator;
};

SQXOperatorSignature PickSignature(SQXSession& s)
{
    SQXOperatorSignature signature{};
    signature.cScope = s.input.PickFrom(kScopes);
    signature.pszName = s.names.Operator(s.input);
    signature.pszFix = s.input.PickFrom(kFixes);
    signature.pszReturnType = s.input.PickFrom(kReturnTypes);
    signature.pszParameters = s.input.PickFrom(kParameterLists);
    signature.pszLikeOperator = s.input.PickFrom(kLikeOperators);
    return signature;
}

// A body of the grammar; now and then none, which declares the operator for a body
// given later.
void StepDefineOperator(SQXSession& s)
{
    SQXOperatorSignature sig = PickSignature(s);
    std::string sBody = s.input.Chance(4) ? "" : CQXTextGrammar(s.input, QuoteOfCurrentContext()).BuildBody();
    qxDefineExpOp(sig.cScope, sig.pszName, sig.pszFix, sig.pszReturnType, sig.pszParameters, sig.pszLikeOperator,
                  sBody.empty() ? nullptr : sBody.c_str());
}

void StepDefineBody(SQXSession& s)
{
    char cScope = s.input.PickFrom(kScopes);
    const char* pszName = s.names.Operator(s.input);
    std::string sBody = s.input.Chance(8) ? "" : CQXTextGrammar(s.input, QuoteOfCurrentContext()).BuildBody();
    qxDefineExpOpStr(cScope, pszName, sBody.empty() ? nullptr : sBody.c_str());
}

void StepReadOperator(SQXSession& s)
{
    if (s.input.Chance(3)) {
        char cScope = s.input.PickFrom(kScopes);
        const char* pszName = s.names.Operator(s.input);
        qxReadExpOpStr(cScope, pszName, s.files.Path(s.input));
        return;
    }
    SQXOperatorSignature sig = PickSignature(s);
    qxReadExpOp(sig.cScope, sig.pszName, sig.pszFix, sig.pszReturnType, sig.pszParameters, sig.pszLikeOperator,
                s.files.Path(s.input));
}

void StepLinkHostFunction(SQXSession& s)
{
    SQXOperatorSignature sig = PickSignature(s);
    qxLinkCallbackOp(sig.cScope, sig.pszName, sig.pszFix, sig.pszReturnType, sig.pszParameters, sig.pszLikeOperator,
                     PickHostFunction(s));
}

void StepDeleteOperator(SQXSession& s)
{
    qxDeleteOp(s.input.PickFrom(kScopes), s.names.Operator(s.input));
}

void StepErrors(SQXSession& s)
{
    switch (s.input.Pick(9)) {
    case 0: {
        char cScope = s.input.PickFrom(kScopes);
        long lID = s.input.PickFrom(kErrorIDs);
        qxDefineError(cScope, lID, s.input.PickFrom(kErrorTexts));
        break;
    }
    case 1: qxSetErrorCallback(ActingErrorCallback); break;
    case 2: qxSetErrorCallback(s.input.Chance(2) ? QuietErrorCallback : nullptr); break;
    case 3: qxClearErrorCallback(); break;
    case 4: qxSetLastError(s.input.PickFrom(kErrorIDs)); break;
    case 5: qxClearLastError(); break;
    case 6: qxGetLastErrorID(); break;
    case 7: ReadText(qxGetLastErrorText()); break;
    case 8: ReadText(qxGetErrorText(s.input.PickFrom(kErrorIDs))); break;
    }
}

// The callback functions, with a running host function's handle or any other.
void StepCallbackFunctions(SQXSession& s)
{
    QXHandle hOperator = PickHandle(s);
    long lIndex = s.input.Chance(2) ? static_cast<long>(s.input.Pick(4)) : PickIndex(s);
    switch (s.input.Pick(12)) {
    case 0: qxGetParmCount(hOperator); break;
    case 1: ReadText(qxGetParmSig(hOperator)); break;
    case 2: qxGetParmType(hOperator, lIndex); break;
    case 3: qxGetNumParm(hOperator, lIndex); break;
    case 4: qxGetRealParm(hOperator, lIndex); break;
    case 5: qxGetImagParm(hOperator, lIndex); break;
    case 6: ReadText(qxGetStrParm(hOperator, lIndex)); break;
    case 7: qxGetBoolParm(hOperator, lIndex); break;
    case 8: ReadOperands(hOperator); break;
    case 9: SetResults(s, hOperator, s.input.Pick(8)); break;
    case 10: qxSetStrResult(hOperator, s.input.PickFrom(kHostTexts)); break;
    case 11: qxSetImagResult(hOperator, PickNumber(s)); break;
    }
}

void StepCreateContext(SQXSession& s)
{
    const char* pszName = s.names.Context(s.input);
    RememberHandle(s, s.input.Chance(2) ? qxCreatePublicContext(pszName) : qxCreatePrivateContext(pszName));
}

void StepDestroyContext(SQXSession& s)
{
    const char* pszName = s.names.Context(s.input);
    if (s.input.Chance(2))
        qxDestroyPublicContext(pszName);
    else
        qxDestroyPrivateContext(pszName);
}

void StepSelectContext(SQXSession& s)
{
    const char* pszName = s.names.Context(s.input);
    switch (s.input.Pick(6)) {
    case 0:
    case 1: RememberHandle(s, qxSetContext(pszName, PickBool(s))); break;
    case 2: RememberHandle(s, qxGetContextHandle(pszName)); break;
    case 3: qxSetDefaultContext(pszName); break;
    case 4: qxClearContext(); break;
    case 5: qxResetDefaultContext(); break;
    }
}

void StepLockContext(SQXSession& s)
{
    switch (s.input.Pick(5)) {
    case 0: qxLockContext(); break;
    case 1: qxReleaseContext(); break;
    case 2: CheckContextName(qxGetCurrentContextName()); break;
    case 3: RememberHandle(s, qxGetCurrentContextHandle()); break;
    case 4: CheckContextName(qxGetContextName(PickHandle(s))); break;
    }
}

void StepSetting(SQXSession& s)
{
    // The letters of every setting's set, and some of none (the NUL among them).
    static constexpr char kLetters[] = "PC21NBODTHGMRLX p";
    char cLetter = s.input.PickFrom(kLetters);
    static constexpr int kPrecisions[] = {0, 1, 3, 12, 20, 1023, 1024, INT_MAX, -1, INT_MIN};
    switch (s.input.Pick(12)) {
    case 0: qxSetAllowImpliedMult(PickBool(s)); break;
    case 1: qxSetRadixMark(cLetter); break;
    case 2: qxSetQuoteMark(cLetter); break;
    case 3: qxSetBooleanTrue(cLetter); break;
    case 4: qxSetInvertArrayIndices(PickBool(s)); break;
    case 5: qxSetOutputBase(cLetter); break;
    case 6: qxSetAngleUnit(cLetter); break;
    case 7: qxSetCoordinateFormat(cLetter); break;
    case 8: qxSetDefaultVariableScope(cLetter); break;
    case 9: qxSetFormattedResultPrecisionLimit(s.input.PickFrom(kPrecisions)); break;
    case 10: qxSetAllowComplexResults(PickBool(s)); break;
    case 11: qxSetForceComplexResults(); break;
    }
}

// A getter gives a letter of its set, or the space of no record.
void CheckLetter(char cLetter, const char* pszSet)
{
    if (cLetter == '\0' || (cLetter != ' ' && !std::strchr(pszSet, cLetter)))
        std::abort();
}

void StepReadSettings(SQXSession&)
{
    qxGetAllowImpliedMult();
    CheckLetter(qxGetRadixMark(), "PC");
    CheckLetter(qxGetQuoteMark(), "21");
    CheckLetter(qxGetBooleanTrue(), "CN");
    qxGetInvertArrayIndices();
    CheckLetter(qxGetOutputBase(), "BODTH");
    CheckLetter(qxGetAngleUnit(), "DGMR");
    CheckLetter(qxGetCoordinateFormat(), "RP");
    CheckLetter(qxGetDefaultVariableScope(), "CGL");
    if (qxGetFormattedResultPrecisionLimit() < 0)
        std::abort();
    qxGetAllowComplexResults();
    qxGetForceComplexResults();
}

// qxUnloadKovra is never called: the library cannot start again in the process.
void StepLifecycle(SQXSession& s)
{
    switch (s.input.Pick(8)) {
    case 0: qxReset(); break;
    case 1: qxRelease(); break;
    case 2: qxResetDefaultContext(); break;
    case 3: qxInitialize(nullptr); break;
    case 4: qxLoadKovra(); break;
    case 5: qxVersion(); break;
    case 6: qxGetKovraObjectCount(); break;
    case 7: qxGetNextKovraObjectSerialNumber(); break;
    }
}

using StepFunction = void (*)(SQXSession&);

// Evaluation comes twice: it is what reaches deepest.
constexpr StepFunction kSteps[] = {
    StepEvaluateText, StepEvaluateText, StepEvaluateHandle, StepReadLastResults,
    StepCreateVariable, StepCreateArray, StepLinkVariable, StepLinkArray, StepWriteHostStorage,
    StepSetVariable, StepSetElement, StepGetVariable, StepGetElement, StepAskName, StepDeleteVariable,
    StepVariableByHandle, StepElementByHandle,
    StepDefineOperator, StepDefineBody, StepReadOperator, StepLinkHostFunction, StepDeleteOperator,
    StepErrors, StepCallbackFunctions,
    StepCreateContext, StepDestroyContext, StepSelectContext, StepLockContext,
    StepSetting, StepReadSettings, StepLifecycle,
};

void Step(SQXSession& s)
{
    kSteps[s.input.Pick(std::size(kSteps))](s);
}

// Once per process: the library started, "tick" linked for every context, and the
// host's error texts.
SQXSession& StartSession()
{
    static SQXSession session;
    if (!qxLoadKovra() || !qxInitialize(nullptr))
        std::abort();
    if (qxLinkCallbackOp('C', kTickOperatorName, "prefix", "number", "0", nullptr, TickHost) != 0)
        std::abort();
    qxDefineError('C', kTickErrorID, "the input has used its ticks");
    qxDefineError('C', kHostBudgetErrorID, "the input has used its host calls");
    pSession = &session;
    return session;
}

// A reset takes the public and private contexts; what is left is "Kovra" and the
// cosmic tables, which get back their settings and lose what the last input put
// there by the names it uses.
void StartInput(SQXSession& s, const std::uint8_t* pbData, std::size_t cbData)
{
    if (!qxReset())
        std::abort();
    for (QXHandle hParsed : s.vParsed)
        qxDeleteExp(hParsed);
    qxClearErrorCallback();  // attaches the thread to "Kovra"
    for (const char* pszName : kScalarNames)
        for (char cScope : {'G', 'C'})
            qxDeleteVar(cScope, pszName);
    for (const char* pszName : kArrayNames)
        for (char cScope : {'G', 'C'})
            qxDeleteVar(cScope, pszName);
    for (const char* pszName : kOperatorNames)
        for (char cScope : {'G', 'C'})
            qxDeleteOp(cScope, pszName);
    qxSetOutputBase('D');
    qxSetAngleUnit('D');
    qxSetCoordinateFormat('R');
    qxSetDefaultVariableScope('L');
    qxSetFormattedResultPrecisionLimit(12);
    qxSetAllowComplexResults(false);
    qxEvalExpStr("randseed(1)");
    qxClearLastError();
    s.vHandles.clear();
    s.iNextHandle = 0;
    s.vParsed.clear();
    s.vTexts.clear();
    s.iNextText = 0;
    s.lTicks = 0;
    s.lHostCalls = 0;
    s.lErrorCallbacks = 0;
    s.input.Start(pbData, cbData);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    static SQXSession& session = StartSession();
    StartInput(session, pbData, cbData);
    while (!session.input.IsDone())
        Step(session);
    return 0;
}
