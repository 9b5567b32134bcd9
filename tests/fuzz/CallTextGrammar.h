// CQXTextGrammar: texts of the language built from fragments the input picks
// (expressions, declarations, blocks, loops, selections, jumps, modes, misplaced
// keywords, and now and then raw bytes), so that the fuzzer reaches past the
// converter into building, linking and running.
// Every back edge of a built text (a loop's next, a continue, a goto to an earlier
// label) comes right after a call of the host operator "tick", which fails once an
// input has used up its ticks; so every run of a built text ends.

#ifndef KOVRA_TESTS_FUZZ_CALLTEXTGRAMMAR_H
#define KOVRA_TESTS_FUZZ_CALLTEXTGRAMMAR_H

#include "CallInput.h"

#include <initializer_list>
#include <string>

// The host operator before every back edge; the target links it once, in the
// cosmic list, and never deletes it.
inline constexpr const char* kTickOperatorName = "tick";

// Names the texts use and the host defines, links and deletes.
inline constexpr const char* kScalarNames[] = {"a", "b", "c", "s", "t", "z", "k", "p", "q"};
inline constexpr const char* kArrayNames[] = {"v", "m", "w"};
// Word tokens for operators of every fix type, and a few the language has already.
inline constexpr const char* kOperatorNames[] = {"f", "g", "h", "rec", "ix", "px", "nx", "cb", "cc", "sin", "max", "+", "pi", "$$"};
// Parameter names of user operators: the texts of their bodies read them.
inline constexpr const char* kParameterNames[] = {"p", "q", "r"};

class CQXTextGrammar {
public:
    // What an expression is meant to give; most operators take one kind only, so
    // operands of the right kind reach past the checks into the work.
    enum class EKind { Any, Number, Text, Truth };

    // 'cQuote' is the quote mark of the context the text is meant for.
    CQXTextGrammar(CQXCallInput& input, char cQuote) : m_input(input), m_cQuote(cQuote) {}

    // A text of one to five statements.
    std::string BuildScript();
    // An operator body: a tick first, since the operator may call itself.
    std::string BuildBody();

    // Raw bytes for a text of their own: the back-edge keywords are put out of
    // reach, so a run of the text cannot go back.
    static std::string WithoutBackEdges(std::string sText);

private:
    void AddStatements(int nDepth);
    void AddStatement(int nDepth);
    void AddDeclaration();
    void AddParenthesised(int nDepth, EKind kind);
    void AddIfBlock(int nDepth);
    void AddLoop(int nDepth);
    void AddSelection(int nDepth);
    void AddForwardJump(int nDepth);
    void AddBackwardJump(int nDepth);
    void AddExit();
    void AddExpression(int nDepth);
    void AddTyped(int nDepth, EKind kind);
    void AddNumber(int nDepth);
    void AddText(int nDepth);
    void AddTruth(int nDepth);
    void AddTypedCall(int nDepth, const char* pszName, std::initializer_list<EKind> operands);
    void AddFunctionCall(int nDepth);
    void AddInfixOperator();
    void AddAtom();
    void AddStringLiteral();
    void AddCall(int nDepth, const char* pszName, std::size_t cOperands);
    void AddUserOperatorUse(int nDepth);
    void AddArrayElement(int nDepth);
    void AddRawFragment();
    void AddTickedBackEdge(const char* pszEdge);
    std::string NewLabel();

    CQXCallInput& m_input;
    char m_cQuote;
    std::string m_sText;
    int m_nLabels = 0;
};

#endif  // KOVRA_TESTS_FUZZ_CALLTEXTGRAMMAR_H
