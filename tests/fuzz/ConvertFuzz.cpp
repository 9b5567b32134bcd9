// Fuzz target: arbitrary bytes go through the converter in two notations (where it
// stops, how a converted text ends and its statement check are checked) and, where
// they convert, through the annotated listing and the reverted text in every number
// base; the bytes also go to both renderings as postfix text of their own.

#include "QXErrorID.h"
#include "QXOperatorList.h"
#include "QXPostFixer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kBaseLetters[] = "BODTHbodth";

// Output buffers kept across inputs, as a context keeps its own: they only grow.
struct SQXFuzzBuffer {
    char* pszText = nullptr;
    long lCapacity = 0;
};

// A converter with its own context list over the shared cosmic list.
struct SQXFuzzConverter {
    CQXOperatorList* pContextList = nullptr;
    CQXPostFixer postFixer;
};

// Everything made once: the cosmic list with the standard dialect, and converters in
// period mode with implied multiplication and in comma mode without it.
struct SQXFuzzSetup {
    SQXFuzzSetup()
    {
        pCosmicList = CreateOperatorList();
        if (!pCosmicList || LoadStandardDialect(pCosmicList, true) != kErrorNone)
            std::abort();
        SetUpConverter(period, true);
        SetUpConverter(comma, false);
        comma.postFixer.SetRadixMark(',');
        comma.postFixer.SetQuoteMark('\'');
        comma.postFixer.SetArgumentSeparator(';');
        comma.postFixer.SetStatementSeparator(':');
    }

    ~SQXFuzzSetup()
    {
        for (SQXFuzzBuffer* pBuffer : {&postfix, &annotation, &revert})
            std::free(pBuffer->pszText);
        DestroyOperatorList(comma.pContextList);
        DestroyOperatorList(period.pContextList);
        DestroyOperatorList(pCosmicList);
    }

    void SetUpConverter(SQXFuzzConverter& converter, bool bImpliedMult)
    {
        converter.pContextList = CreateOperatorList();
        if (!converter.pContextList || LoadLocalDialect(converter.pContextList, bImpliedMult) != kErrorNone)
            std::abort();
        converter.postFixer.SetImpliedMult(bImpliedMult);
        converter.postFixer.SetOperatorLists(pCosmicList, converter.pContextList);
    }

    CQXOperatorList* pCosmicList = nullptr;
    SQXFuzzConverter period;
    SQXFuzzConverter comma;
    SQXFuzzBuffer postfix;
    SQXFuzzBuffer annotation;
    SQXFuzzBuffer revert;
};

// Both renderings of 'lLength' bytes of postfix text (-1: up to its NUL). The
// listing always starts with a line feed, and the reverted text is as long as said.
void RenderPostfix(SQXFuzzSetup& setup, CQXPostFixer& postFixer, const char* pszPostfix, long lLength)
{
    if (postFixer.AnnotateExpression(pszPostfix, lLength, setup.annotation.pszText, setup.annotation.lCapacity)
            != kErrorNone
        || setup.annotation.pszText[0] != '\n')
        std::abort();
    for (const char* pcBase = kBaseLetters; *pcBase; ++pcBase) {
        long lRevertLength = -1;
        postFixer.RevertExpression(pszPostfix, lLength, setup.revert.pszText, setup.revert.lCapacity, lRevertLength,
                                   *pcBase);
        if (lRevertLength < 0 || static_cast<std::size_t>(lRevertLength) != std::strlen(setup.revert.pszText))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t cbData)
{
    static SQXFuzzSetup setup;
    const char* pszBytes = reinterpret_cast<const char*>(pData);
    const long lLength = static_cast<long>(cbData);
    for (SQXFuzzConverter* pConverter : {&setup.period, &setup.comma}) {
        long lPostfixLength = 0;
        long lError = pConverter->postFixer.ConvertExpression(pszBytes, lLength, setup.postfix.pszText,
                                                              setup.postfix.lCapacity, lPostfixLength);
        // Reading stops within the text, or one past it after a closing comment; a
        // text that converts ends its last statement.
        long lStop = pConverter->postFixer.GetStopOffset();
        if (lStop < 0 || lStop > lLength + 1 || lPostfixLength < 0 ||
            (lPostfixLength > 0 && lPostfixLength >= setup.postfix.lCapacity))
            std::abort();
        if (lError == kErrorNone && lPostfixLength > 0 && setup.postfix.pszText[lPostfixLength - 1] != ';')
            std::abort();
        // The statement check made while converting is the one a reader of the
        // converted text makes.
        bool bKeptText = lError == kErrorNone || lError == kErrorTooManyOperands || lError == kErrorMissingRightParen;
        if (bKeptText && pConverter->postFixer.CheckOperandCounts(setup.postfix.pszText, lPostfixLength) !=
                             (lError == kErrorTooManyOperands ? kErrorTooManyOperands : kErrorNone))
            std::abort();
        if (lError == kErrorNone)
            RenderPostfix(setup, pConverter->postFixer, setup.postfix.pszText, -1);
    }
    RenderPostfix(setup, setup.period.postFixer, pszBytes, lLength);
    return 0;
}
