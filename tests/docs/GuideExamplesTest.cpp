// Every example of the language guide (docs/language.md) runs through the exported
// interface as a host would run it, and gives the result the guide shows.
//
// An example is a fenced block whose info string is "kovra". Its lines, in order:
//   qxName(arguments)   a host call; settings made before the first other line
//                       configure the fresh context the example runs in
//   > text              text given to qxEvalExpStrToStr; consecutive "> " lines are
//                       one text, joined by line breaks
//   result              the line after the text: the result text, or "error N" for
//                       the error ID the evaluation must end in
// Each example runs in a process of its own, in a private context made after
// qxSetFormattedResultPrecisionLimit(4) and the example's settings, with docs/ as
// the working directory (where its operator files are).

#include "kovra.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The guide states this precision for every example.
constexpr int kGuidePrecision = 4;
constexpr const char* kExampleContext = "guide example";
constexpr const char* kFenceOpen = "```kovra";
constexpr const char* kFence = "```";
constexpr const char* kTextPrefix = "> ";
constexpr const char* kErrorPrefix = "error ";

// guide: begin Hypotenuse
long Hypotenuse(QXHandle handle)
{
    double a = qxGetNumParm(handle, 0);
    double b = qxGetNumParm(handle, 1);
    return qxSetNumResult(handle, sqrt(a * a + b * b));
}
// guide: end

// guide: begin Guard
static long passes;

long Guard(QXHandle handle)
{
    if (++passes > 1000)
        return 10001;  /* the host's own error ID */
    return qxSetBoolResult(handle, true);
}
// guide: end

// The host functions an example may name, each shown in the guide between the
// markers around it here.
const std::map<std::string, QXCallbackFunction> kHostFunctions = {
    {"Hypotenuse", Hypotenuse},
    {"Guard", Guard},
};

std::string ReadFile(const std::string& strPath)
{
    std::ifstream tFile(strPath, std::ios::binary);
    std::ostringstream tStream;
    tStream << tFile.rdbuf();
    return tStream.str();
}

std::vector<std::string> SplitLines(const std::string& strText)
{
    std::vector<std::string> vLines;
    std::istringstream tStream(strText);
    std::string strLine;
    while (std::getline(tStream, strLine))
        vLines.push_back(strLine);
    return vLines;
}

bool StartsWith(const std::string& strText, const char* pszPrefix)
{
    return strText.rfind(pszPrefix, 0) == 0;
}

// One step of an example: a host call, or a text and the outcome it must have.
struct SStep {
    long lLine;
    std::string strCall;      // a host call, or empty
    std::string strText;      // the text to evaluate
    std::string strExpected;  // its result text, or "error N"
};

struct SExample {
    long lLine;  // of the opening fence
    std::vector<SStep> vSteps;
    std::string strFault;  // a line the format does not allow, if any
};

// A failing example names its place in the guide.
void PrintTo(const SExample& tExample, std::ostream* pStream)
{
    *pStream << "docs/language.md:" << tExample.lLine;
}

// The examples of the guide, in order.
std::vector<SExample> ReadExamples()
{
    std::vector<SExample> vExamples;
    std::vector<std::string> vLines = SplitLines(ReadFile(KOVRA_GUIDE_PATH));
    for (std::size_t i = 0; i < vLines.size(); ++i) {
        if (vLines[i] != kFenceOpen)
            continue;
        SExample tExample{static_cast<long>(i + 1), {}, {}};
        std::size_t j = i + 1;
        for (; j < vLines.size() && vLines[j] != kFence; ++j) {
            const std::string& strLine = vLines[j];
            long lLine = static_cast<long>(j + 1);
            if (StartsWith(strLine, "qx")) {
                tExample.vSteps.push_back({lLine, strLine, {}, {}});
            } else if (StartsWith(strLine, kTextPrefix)) {
                std::string strText = strLine.substr(2);
                while (j + 1 < vLines.size() && StartsWith(vLines[j + 1], kTextPrefix))
                    strText += "\n" + vLines[++j].substr(2);
                if (j + 1 >= vLines.size() || vLines[j + 1] == kFence) {
                    tExample.strFault = "line " + std::to_string(lLine) + ": a text without its result";
                    break;
                }
                tExample.vSteps.push_back({lLine, {}, strText, vLines[++j]});
            } else {
                tExample.strFault = "line " + std::to_string(lLine) + ": neither a host call nor a text";
                break;
            }
        }
        if (j >= vLines.size() && tExample.strFault.empty())
            tExample.strFault = "the block is not closed";
        vExamples.push_back(tExample);
        i = j;
    }
    return vExamples;
}

// One argument of a host call as written: 'c', "text", NULL, true, false, a number
// or the name of a host function.
struct SArgument {
    enum EKind { eChar, eText, eNull, eBool, eNumber, eName } eKind;
    std::string strText;
    double dNumber = 0.0;
};

// Reads the literal quoted by 'cQuote' at 'pszText' into 'strValue'; returns the
// characters used, 0 when it is not closed.
std::size_t ReadQuoted(const char* pszText, char cQuote, std::string& strValue)
{
    std::size_t i = 1;
    for (; pszText[i] && pszText[i] != cQuote; ++i) {
        if (pszText[i] == '\\' && pszText[i + 1]) {
            ++i;
            strValue += pszText[i] == 'n' ? '\n' : pszText[i] == 't' ? '\t' : pszText[i];
        } else {
            strValue += pszText[i];
        }
    }
    return pszText[i] == cQuote ? i + 1 : 0;
}

// call: name '(' [ argument { ',' argument } ] ')'
bool ParseCall(const std::string& strCall, std::string& strName, std::vector<SArgument>& vArguments)
{
    std::size_t uOpen = strCall.find('(');
    if (uOpen == std::string::npos || strCall.back() != ')')
        return false;
    strName = strCall.substr(0, uOpen);
    const std::string strList = strCall.substr(uOpen + 1, strCall.size() - uOpen - 2);
    const char* p = strList.c_str();
    while (*p) {
        while (*p == ' ')
            ++p;
        SArgument tArgument{SArgument::eName, {}, 0.0};
        std::size_t uUsed = 0;
        if (*p == '\'' || *p == '"') {
            tArgument.eKind = *p == '\'' ? SArgument::eChar : SArgument::eText;
            uUsed = ReadQuoted(p, *p, tArgument.strText);
            if (uUsed == 0 || (tArgument.eKind == SArgument::eChar && tArgument.strText.size() != 1))
                return false;
        } else {
            while (p[uUsed] && p[uUsed] != ',' && p[uUsed] != ' ')
                ++uUsed;
            tArgument.strText.assign(p, uUsed);
            char* pEnd = nullptr;
            tArgument.dNumber = std::strtod(tArgument.strText.c_str(), &pEnd);
            if (tArgument.strText == "NULL")
                tArgument.eKind = SArgument::eNull;
            else if (tArgument.strText == "true" || tArgument.strText == "false")
                tArgument.eKind = SArgument::eBool;
            else if (uUsed > 0 && *pEnd == '\0')
                tArgument.eKind = SArgument::eNumber;
            else if (uUsed == 0)
                return false;
        }
        vArguments.push_back(tArgument);
        p += uUsed;
        while (*p == ' ')
            ++p;
        if (*p == ',')
            ++p;
        else if (*p)
            return false;
    }
    return true;
}

// The arguments of one call, read by kind; a wrong kind fails the example.
class CArguments {
public:
    explicit CArguments(const std::vector<SArgument>& vArguments) : m_vArguments(vArguments) {}
    char Char(std::size_t i) const { return Kind(i, SArgument::eChar) ? m_vArguments[i].strText[0] : '\0'; }
    bool Bool(std::size_t i) const { return Kind(i, SArgument::eBool) && m_vArguments[i].strText == "true"; }
    double Number(std::size_t i) const { return Kind(i, SArgument::eNumber) ? m_vArguments[i].dNumber : 0.0; }
    // A text, or null for NULL.
    const char* Text(std::size_t i) const
    {
        if (i < m_vArguments.size() && m_vArguments[i].eKind == SArgument::eNull)
            return nullptr;
        return Kind(i, SArgument::eText) ? m_vArguments[i].strText.c_str() : "";
    }
    QXCallbackFunction Function(std::size_t i) const
    {
        auto it = Kind(i, SArgument::eName) ? kHostFunctions.find(m_vArguments[i].strText) : kHostFunctions.end();
        if (it == kHostFunctions.end()) {
            ADD_FAILURE() << "argument " << i + 1 << " names no host function of this test";
            return nullptr;
        }
        return it->second;
    }
    bool Count(std::size_t uCount) const
    {
        if (m_vArguments.size() == uCount)
            return true;
        ADD_FAILURE() << "takes " << uCount << " arguments, not " << m_vArguments.size();
        return false;
    }

private:
    bool Kind(std::size_t i, SArgument::EKind eKind) const
    {
        if (i < m_vArguments.size() && m_vArguments[i].eKind == eKind)
            return true;
        ADD_FAILURE() << "argument " << i + 1 << " is not of the kind the call takes";
        return false;
    }
    const std::vector<SArgument>& m_vArguments;
};

struct SHostCall {
    std::size_t uArguments;
    bool bSetting;  // made before the example's context is created
    std::function<void(const CArguments&)> fnCall;
};

void ExpectDefined(long lResult)
{
    EXPECT_EQ(lResult, 0) << qxGetErrorText(lResult);
}

// The host calls the guide uses.
const std::map<std::string, SHostCall> kHostCalls = {
    {"qxSetFormattedResultPrecisionLimit",
     {1, true, [](const CArguments& a) { qxSetFormattedResultPrecisionLimit(static_cast<int>(a.Number(0))); }}},
    {"qxSetDefaultVariableScope", {1, true, [](const CArguments& a) { qxSetDefaultVariableScope(a.Char(0)); }}},
    {"qxSetAllowImpliedMult", {1, true, [](const CArguments& a) { qxSetAllowImpliedMult(a.Bool(0)); }}},
    {"qxSetRadixMark", {1, true, [](const CArguments& a) { qxSetRadixMark(a.Char(0)); }}},
    {"qxSetQuoteMark", {1, true, [](const CArguments& a) { qxSetQuoteMark(a.Char(0)); }}},
    {"qxSetOutputBase", {1, true, [](const CArguments& a) { qxSetOutputBase(a.Char(0)); }}},
    {"qxSetAngleUnit", {1, true, [](const CArguments& a) { qxSetAngleUnit(a.Char(0)); }}},
    {"qxSetCoordinateFormat", {1, true, [](const CArguments& a) { qxSetCoordinateFormat(a.Char(0)); }}},
    {"qxSetAllowComplexResults", {1, true, [](const CArguments& a) { qxSetAllowComplexResults(a.Bool(0)); }}},
    {"qxSetForceComplexResults", {0, true, [](const CArguments&) { qxSetForceComplexResults(); }}},
    {"qxCreateNumVar",
     {3, false, [](const CArguments& a) { EXPECT_NE(qxCreateNumVar(a.Char(0), a.Text(1), a.Number(2)), 0ULL); }}},
    {"qxCreateStrVar",
     {4, false,
      [](const CArguments& a) {
          EXPECT_NE(qxCreateStrVar(a.Char(0), a.Text(1), static_cast<long>(a.Number(2)), a.Text(3)), 0ULL);
      }}},
    {"qxDefineExpOp",
     {7, false,
      [](const CArguments& a) {
          ExpectDefined(qxDefineExpOp(a.Char(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Text(5), a.Text(6)));
      }}},
    {"qxDefineExpOpStr",
     {3, false, [](const CArguments& a) { ExpectDefined(qxDefineExpOpStr(a.Char(0), a.Text(1), a.Text(2))); }}},
    {"qxReadExpOp",
     {7, false,
      [](const CArguments& a) {
          ExpectDefined(qxReadExpOp(a.Char(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Text(5), a.Text(6)));
      }}},
    {"qxLinkCallbackOp",
     {7, false,
      [](const CArguments& a) {
          ExpectDefined(
              qxLinkCallbackOp(a.Char(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Text(5), a.Function(6)));
      }}},
};

class GuideExample : public testing::TestWithParam<SExample> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(KOVRA_GUIDE_DIRECTORY), 0);
        ASSERT_TRUE(qxInitialize(nullptr));
        // A thread without a context takes settings that fix a new context's form.
        ASSERT_TRUE(qxClearContext());
        qxSetFormattedResultPrecisionLimit(kGuidePrecision);
    }
    void TearDown() override { qxUnloadKovra(); }

    void EnsureContext()
    {
        if (m_bHasContext)
            return;
        ASSERT_NE(qxCreatePrivateContext(kExampleContext), 0ULL);
        ASSERT_NE(qxSetContext(kExampleContext, false), 0ULL);
        m_bHasContext = true;
    }

    void RunCall(const std::string& strCall)
    {
        std::string strName;
        std::vector<SArgument> vArguments;
        ASSERT_TRUE(ParseCall(strCall, strName, vArguments)) << "not a host call";
        auto it = kHostCalls.find(strName);
        ASSERT_NE(it, kHostCalls.end()) << strName << " is not a call this test makes";
        if (!it->second.bSetting)
            EnsureContext();
        CArguments tArguments(vArguments);
        if (tArguments.Count(it->second.uArguments))
            it->second.fnCall(tArguments);
    }

    void RunText(const std::string& strText, const std::string& strExpected)
    {
        EnsureContext();
        passes = 0;  // as the guide's host does before each evaluation
        const char* pszResult = qxEvalExpStrToStr(strText.c_str());
        long lError = qxGetLastErrorID();
        if (StartsWith(strExpected, kErrorPrefix)) {
            EXPECT_EQ(lError, std::atol(strExpected.c_str() + std::strlen(kErrorPrefix))) << qxGetLastErrorText();
            return;
        }
        EXPECT_EQ(lError, 0) << qxGetLastErrorText();
        EXPECT_STREQ(pszResult, strExpected.c_str());
    }

private:
    bool m_bHasContext = false;
};

TEST_P(GuideExample, GivesTheResultsTheGuideShows)
{
    const SExample& tExample = GetParam();
    ASSERT_TRUE(tExample.strFault.empty()) << tExample.strFault;
    ASSERT_FALSE(tExample.vSteps.empty()) << "an example without steps";
    for (const SStep& tStep : tExample.vSteps) {
        SCOPED_TRACE("docs/language.md:" + std::to_string(tStep.lLine) + ": " +
                     (tStep.strCall.empty() ? tStep.strText : tStep.strCall));
        if (!tStep.strCall.empty())
            RunCall(tStep.strCall);
        else
            RunText(tStep.strText, tStep.strExpected);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideExample, testing::ValuesIn(ReadExamples()),
                         [](const testing::TestParamInfo<SExample>& tInfo) {
                             return "Line" + std::to_string(tInfo.param.lLine);
                         });

// This source, found from the guide's folder: __FILE__ may be relative to the build
// folder (as ccache with a base directory makes it).
std::string ReadOwnSource()
{
    return ReadFile(std::string(KOVRA_GUIDE_DIRECTORY) + "/../tests/docs/GuideExamplesTest.cpp");
}

// The host functions the guide shows are the ones its examples call.
TEST(GuideHostFunctions, AreTheOnesTheExamplesCall)
{
    const std::string strSource = ReadOwnSource();
    const std::string strGuide = ReadFile(KOVRA_GUIDE_PATH);
    for (const auto& [strName, pfnFunction] : kHostFunctions) {
        SCOPED_TRACE(strName);
        const std::string strBegin = "// guide: begin " + strName + "\n";
        std::size_t uBegin = strSource.find(strBegin);
        ASSERT_NE(uBegin, std::string::npos);
        uBegin += strBegin.size();
        const std::size_t uEnd = strSource.find("// guide: end\n", uBegin);
        ASSERT_NE(uEnd, std::string::npos);
        const std::string strFunction = strSource.substr(uBegin, uEnd - uBegin);
        EXPECT_NE(strGuide.find("```c\n" + strFunction + "```\n"), std::string::npos)
            << "docs/language.md shows no ```c block holding:\n"
            << strFunction;
    }
}

}  // namespace
