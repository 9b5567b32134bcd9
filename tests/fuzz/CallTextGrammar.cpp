// CQXTextGrammar: the fragments and the rules that join them.

#include "CallTextGrammar.h"

#include <cstring>

namespace {

// Deeper nesting only makes longer texts, not new paths.
constexpr int kMaxDepth = 4;
constexpr std::size_t kMaxStatements = 5;
constexpr std::size_t kMaxRawFragment = 24;

constexpr const char* kNumberTexts[] = {
    "0", "1", "2", "3.5", ".5", "-1", "7",
    "170", "171",                               // the largest factorial and one past it
    "1E308", "1E-320", "1.5E2", "2X-2", "1E20",  // exponents, a subnormal
    "0x1F", "0b101", "0o17", "0t1E", "0h1X2",   // bases, an exponent in base 16
    "9007199254740993", "4294967296", "05", "255.5",
    "1,5",                                      // an argument list, or a number in comma mode
};

constexpr const char* kStringBodies[] = {
    "", "abc", "a\\tb", "\\\\", "%s%n", "x y;z",
};

constexpr const char* kConstants[] = {"pi", "phi", "euler", "last", "true", "false"};

// Functions of one number, of two, and the rest with their operand counts; the
// user operators among them when the host defined them so.
constexpr const char* kNumberFunctions[] = {
    "sqrt", "cbrt", "abs", "ceil", "floor", "int", "frac", "nint", "sign", "rand", "randseed", "log", "ln",
    "sin", "cos", "tan", "cot", "sec", "csc", "asin", "acos", "arctan", "acot", "arcsec", "acsc",
    "sinh", "cosh", "tanh", "coth", "sech", "csch", "asinh", "arccosh", "atanh", "acoth", "asech", "acsch",
    "arg", "conj", "real", "imag", "f", "h", "rec", "cb",
};
constexpr const char* kPairFunctions[] = {"comb", "perm", "root", "randrange", "roll", "min", "max", "sum", "gmean", "g", "cb"};

struct SQXFunction {
    const char* pszName;
    std::size_t cOperands;  // 0: a list of one to five
};

constexpr SQXFunction kOtherFunctions[] = {
    {"length", 1}, {"left", 2}, {"right", 2}, {"mid", 3}, {"insert", 3}, {"replace", 3}, {"replace", 4},
    {"min", 0}, {"max", 0}, {"sum", 0}, {"average", 0}, {"amean", 0}, {"gmean", 0}, {"hmean", 0},
    {"rms", 0}, {"range", 0}, {"stddev", 0}, {"variance", 0}, {"roll", 0},
};

constexpr const char* kPrefixOperators[] = {"-", "+", "!", "not ", "~", "- ", "++", "--"};
constexpr const char* kPostfixOperators[] = {"!", "++", "--", " !"};
constexpr const char* kAssignments[] = {" = ", " += ", " -= ", " *= ", " /= ", " %= ", " $+= ", " <=> "};

constexpr const char* kModeKeywords[] = {
    "radians", "degrees", "grads", "millicles", "polar", "rect",
    "hex", "duodec", "decimal", "octal", "binary",
    "realonly", "allowcomplex", "forcecomplex",
    "precision 0", "precision 3", "precision 1023", "precision 5000", "precision -1",
};

// Keywords out of their place. The back-edge keywords are not among them: a stray
// one would go back without a tick.
constexpr const char* kStrayKeywords[] = {
    "end", "else", "then", "do", "break", "default", "otherwise",
    "case 1", "case", "is 2", "select 1", "select", "when 2", "when",
    "while", "until", "always", "if", "unless", "label", "return", "exit", "clearerror",
    "global", "cosmic", "local", "complex", "number", "string", "boolean", "precision",
};

constexpr const char* kDeclarationScopes[] = {"", "global ", "local ", "cosmic "};
constexpr const char* kDeclarationTypes[] = {"number ", "string ", "boolean ", "complex number "};
// Array shapes of declarations; large enough to go out of bounds, small enough to
// stay cheap.
constexpr const char* kDeclarationShapes[] = {"", "", "[3]", "[2, 3]", "[4, 21]", "[0]", "[-1]", "[1, 1, 1, 1, 1, 1, 1]", "[1E300]"};

constexpr const char* kErrorCodes[] = {"0", "200", "1000", "10001", "3110", "-1", "1E10", "9999", "k"};

// Names that hold numbers and strings by habit, as a script keeps them.
constexpr const char* kNumberNames[] = {"a", "b", "c", "z", "k", "p", "q"};
constexpr const char* kTextNames[] = {"s", "t"};
constexpr const char* kArithmeticOperators[] = {
    " + ", " - ", " * ", " / ", " % ", " ^ ", " ** ", " & ", " | ", " \\ ", " -> ", " <-> ",
    " ",  // implied multiplication
};
constexpr const char* kRelationalOperators[] = {" < ", " > ", " <= ", " >= ", " == ", " != ", " <> "};
constexpr const char* kLogicalOperators[] = {" && ", " and ", " xor ", " \\\\ ", " || ", " or "};
constexpr const char* kJoiningOperators[] = {" $+ ", " |_ ", " |/ "};

// WithoutBackEdges and AddRawFragment read this list; the case shift there subtracts 'a', so each
// entry must begin with a lowercase letter.
constexpr const char* kBackEdgeKeywords[] = {"next", "continue", "goto"};

}  // namespace

// The text accumulates in m_sText across every Add method, so it is cleared first. Of the four
// picks, 0 and 3 add no prelude and 1 and 2 give values first.
std::string CQXTextGrammar::BuildScript()
{
    m_sText.clear();
    // Most texts read their names before they run: often the names get values first.
    switch (m_input.Pick(4)) {
    case 1: m_sText = "a = 2; b = 3; c = 0; z = 1.5; k = 0; "; break;
    case 2:
        // This prelude also declares v, m and w, the arrays AddNumber and AddText index by those
        // fixed names.
        m_sText = "a = 2; b = 3; k = 0; s = ";
        m_sText += m_cQuote;
        m_sText += "abc";
        m_sText += m_cQuote;
        m_sText += "; t = s; number v[4]; number m[2, 3]; string w[3, 21]; ";
        break;
    }
    AddStatements(0);
    return m_sText;
}

// Assigning the tick call replaces any earlier text, so no clear is needed, and the body begins by
// ticking once before its statements.
std::string CQXTextGrammar::BuildBody()
{
    m_sText = kTickOperatorName;
    m_sText += "(); ";
    AddStatements(0);
    return m_sText;
}

// The text is taken by value and returned changed. Each match of next, continue or goto, even
// inside a longer word, gets its first letter raised: "goto L1" becomes "Goto L1" and "nextx"
// becomes "Nextx". The following find starts at the same index, but that letter no longer matches,
// so the loop advances and ends.
std::string CQXTextGrammar::WithoutBackEdges(std::string sText)
{
    for (const char* pszKeyword : kBackEdgeKeywords)
        for (std::size_t i = sText.find(pszKeyword); i != std::string::npos; i = sText.find(pszKeyword, i))
            sText[i] = static_cast<char>(sText[i] - 'a' + 'A');  // keywords are case-sensitive
    return sText;
}

// Separators go only between statements, never after the last. Callers therefore write their own
// "; " before the words they add next.
void CQXTextGrammar::AddStatements(int nDepth)
{
    // With Pick(n) yielding 0 to n-1, as the switches below assume, this makes one to five
    // statements.
    std::size_t cStatements = 1 + m_input.Pick(kMaxStatements);
    for (std::size_t i = 0; i < cStatements; ++i) {
        if (i > 0)
            m_sText += m_input.Chance(16) ? ": " : "; ";
        AddStatement(nDepth);
    }
}

// At kMaxDepth only an expression is written, and AddExpression turns at that depth into an atom,
// so the recursion stops. Below it, picks 0 to 3 all give expressions, making them the most
// frequent statement.
void CQXTextGrammar::AddStatement(int nDepth)
{
    if (nDepth >= kMaxDepth) {
        AddExpression(nDepth);
        return;
    }
    switch (m_input.Pick(18)) {
    case 0:
    case 1:
    case 2:
    case 3: AddExpression(nDepth); break;
    case 4: AddDeclaration(); break;
    case 5: AddIfBlock(nDepth); break;
    case 6: AddLoop(nDepth); break;
    case 7: AddSelection(nDepth); break;
    case 8: AddForwardJump(nDepth); break;
    case 9: AddBackwardJump(nDepth); break;
    // A bare break needs no tick: unlike next, continue and goto it is not a back edge.
    case 10: m_sText += "break"; break;
    case 11: AddTickedBackEdge("continue"); break;
    case 12: AddExit(); break;
    case 13: m_sText += m_input.PickFrom(kModeKeywords); break;
    case 14: m_sText += m_input.PickFrom(kStrayKeywords); break;
    case 15: AddRawFragment(); break;
    case 16:
        m_sText += "return ";
        AddParenthesised(nDepth, EKind::Any);
        break;
    // A nested run of statements, one level deeper, with no keyword around it.
    case 17: AddStatements(nDepth + 1); break;
    }
}

// Scope, type, name and shape are chosen independently, so a scalar name may get a shape and an
// array name may get none.
void CQXTextGrammar::AddDeclaration()
{
    m_sText += m_input.PickFrom(kDeclarationScopes);
    m_sText += m_input.PickFrom(kDeclarationTypes);
    m_sText += m_input.Chance(2) ? m_input.PickFrom(kArrayNames) : m_input.PickFrom(kScalarNames);
    m_sText += m_input.PickFrom(kDeclarationShapes);
}

// The inner part is built one level deeper, so runs of parentheses still reach kMaxDepth.
void CQXTextGrammar::AddParenthesised(int nDepth, EKind kind)
{
    m_sText += "(";
    AddTyped(nDepth + 1, kind);
    m_sText += ")";
}

// if (c) then ...; [else ...;] end
void CQXTextGrammar::AddIfBlock(int nDepth)
{
    // Unless and if share the same then, else and end layout.
    m_sText += m_input.Chance(4) ? "unless " : "if ";
    AddParenthesised(nDepth, EKind::Truth);
    m_sText += " then ";
    AddStatements(nDepth + 1);
    if (m_input.Chance(2)) {
        // The leading "; " ends the last statement of the then part, since AddStatements writes no
        // trailing separator.
        m_sText += "; else ";
        AddStatements(nDepth + 1);
    }
    m_sText += "; end";
}

// while (c) do ...; tick(); next, and the until and always forms.
void CQXTextGrammar::AddLoop(int nDepth)
{
    // The until and while forms take a truth condition, and always takes none. All three use the
    // same do body.
    switch (m_input.Pick(3)) {
    case 0: m_sText += "while "; AddParenthesised(nDepth, EKind::Truth); break;
    case 1: m_sText += "until "; AddParenthesised(nDepth, EKind::Truth); break;
    case 2: m_sText += "always"; break;
    }
    m_sText += " do ";
    AddStatements(nDepth + 1);
    m_sText += "; ";
    // Every loop ends in a tick call before next, so each pass through the loop ticks at least
    // once.
    AddTickedBackEdge("next");
}

// select v; case x; ...; [break;] ... [default; ...;] end, and the when/is/otherwise
// words.
void CQXTextGrammar::AddSelection(int nDepth)
{
    // One choice sets the whole word family, so a when never mixes with case or default words.
    bool bWords = m_input.Chance(3);
    m_sText += bWords ? "when " : "select ";
    AddExpression(nDepth + 1);
    // One to three clauses. Any clause may be a default or otherwise clause, with no restriction
    // on its place or count.
    std::size_t cClauses = 1 + m_input.Pick(3);
    for (std::size_t i = 0; i < cClauses; ++i) {
        if (m_input.Chance(4)) {
            m_sText += bWords ? "; otherwise; " : "; default; ";
        } else {
            m_sText += bWords ? "; is " : "; case ";
            AddExpression(nDepth + 1);
            m_sText += "; ";
        }
        AddStatements(nDepth + 1);
        if (m_input.Chance(2))
            m_sText += "; break";
    }
    m_sText += "; end";
}

// goto L; ...; label L
void CQXTextGrammar::AddForwardJump(int nDepth)
{
    // A forward jump skips its body and never runs code twice, so it needs no tick. The label name
    // comes from NewLabel, so it does not collide with labels from other jumps in the text.
    std::string sLabel = NewLabel();
    m_sText += "goto " + sLabel + "; ";
    AddStatements(nDepth + 1);
    m_sText += "; label " + sLabel;
}

// label L; ...; tick(); goto L
void CQXTextGrammar::AddBackwardJump(int nDepth)
{
    // The label comes first so the goto at the end goes back to it, and AddTickedBackEdge puts the
    // tick call right before that goto.
    std::string sLabel = NewLabel();
    m_sText += "label " + sLabel + "; ";
    AddStatements(nDepth + 1);
    m_sText += "; ";
    AddTickedBackEdge(("goto " + sLabel).c_str());
}

void CQXTextGrammar::AddExit()
{
    switch (m_input.Pick(4)) {
    case 0: m_sText += "exit"; break;
    case 1: m_sText += "clearerror"; break;
    // Returns a single atom, unlike the parenthesised return in AddStatement.
    case 2: m_sText += "return "; AddAtom(); break;
    case 3:
        m_sText += "seterror ";
        // The codes are written verbatim; the list includes negative, fractional-exponent and
        // non-numeric entries.
        m_sText += m_input.PickFrom(kErrorCodes);
        break;
    }
}

// At kMaxDepth an atom ends the recursion. Picks 0 to 2 give atoms and 5 to 6 infix forms, so
// those come up most often.
void CQXTextGrammar::AddExpression(int nDepth)
{
    if (nDepth >= kMaxDepth) {
        AddAtom();
        return;
    }
    switch (m_input.Pick(20)) {
    case 16: AddNumber(nDepth); break;
    case 17: AddText(nDepth); break;
    case 18: AddTruth(nDepth); break;
    case 19:
        m_sText += m_input.Chance(3) ? m_input.PickFrom(kTextNames) : m_input.PickFrom(kNumberNames);
        m_sText += m_input.PickFrom(kAssignments);
        AddTyped(nDepth + 1, m_input.Chance(3) ? EKind::Text : EKind::Number);
        break;
    case 0:
    case 1:
    case 2: AddAtom(); break;
    case 3:
        m_sText += m_input.PickFrom(kPrefixOperators);
        AddExpression(nDepth + 1);
        break;
    case 4:
        AddExpression(nDepth + 1);
        m_sText += m_input.PickFrom(kPostfixOperators);
        break;
    case 5:
    case 6:
        AddExpression(nDepth + 1);
        AddInfixOperator();
        AddExpression(nDepth + 1);
        break;
    case 7: AddParenthesised(nDepth, EKind::Any); break;
    case 8: AddFunctionCall(nDepth); break;
    case 9: AddUserOperatorUse(nDepth); break;
    case 10: AddArrayElement(nDepth); break;
    case 11:
        // An array name may be assigned here without an index.
        m_sText += m_input.Chance(4) ? m_input.PickFrom(kArrayNames) : m_input.PickFrom(kScalarNames);
        m_sText += m_input.PickFrom(kAssignments);
        AddExpression(nDepth + 1);
        break;
    case 12:
        m_sText += "(";
        AddExpression(nDepth + 1);
        // The joining operators sit in their own parentheses so they bind only the two sides
        // written here.
        m_sText += m_input.Chance(3) ? " |/ " : " |_ ";
        AddExpression(nDepth + 1);
        m_sText += ")";
        break;
    // With zero operands AddCall writes the name followed by "()".
    case 13: AddCall(nDepth, kTickOperatorName, 0); break;
    case 14: AddRawFragment(); break;
    case 15:
        m_sText += "precision ";
        AddAtom();
        break;
    }
}

// Passes the same depth through; each kind's own method adds depth where it recurses.
void CQXTextGrammar::AddTyped(int nDepth, EKind kind)
{
    switch (kind) {
    case EKind::Any: AddExpression(nDepth); break;
    case EKind::Number: AddNumber(nDepth); break;
    case EKind::Text: AddText(nDepth); break;
    case EKind::Truth: AddTruth(nDepth); break;
    }
}

// At kMaxDepth only a literal or a number name is written, so typed recursion stops as well.
void CQXTextGrammar::AddNumber(int nDepth)
{
    if (nDepth >= kMaxDepth) {
        m_sText += m_input.Chance(2) ? m_input.PickFrom(kNumberTexts) : m_input.PickFrom(kNumberNames);
        return;
    }
    switch (m_input.Pick(10)) {
    case 0: m_sText += m_input.PickFrom(kNumberTexts); break;
    case 1: m_sText += m_input.PickFrom(kNumberNames); break;
    // Picks 2 and 3 both join two numbers, making arithmetic the most frequent shape.
    case 2:
    case 3:
        AddNumber(nDepth + 1);
        m_sText += m_input.PickFrom(kArithmeticOperators);
        AddNumber(nDepth + 1);
        break;
    case 4: AddTypedCall(nDepth, m_input.PickFrom(kNumberFunctions), {EKind::Number}); break;
    case 5: AddTypedCall(nDepth, m_input.PickFrom(kPairFunctions), {EKind::Number, EKind::Number}); break;
    case 6: AddTypedCall(nDepth, "length", {EKind::Text}); break;
    case 7:
        m_sText += "-";
        AddParenthesised(nDepth, EKind::Number);
        break;
    case 8:
        // These fixed names are the arrays declared in the second BuildScript prelude.
        m_sText += m_input.Chance(2) ? "v" : "m";
        m_sText += "[";
        AddNumber(nDepth + 1);
        m_sText += "]";
        break;
    case 9:
        m_sText += m_input.PickFrom(kNumberNames);
        m_sText += m_input.PickFrom(kPostfixOperators);
        break;
    }
}

// At kMaxDepth only a literal or a text name is written.
void CQXTextGrammar::AddText(int nDepth)
{
    if (nDepth >= kMaxDepth) {
        if (m_input.Chance(2))
            AddStringLiteral();
        else
            m_sText += m_input.PickFrom(kTextNames);
        return;
    }
    switch (m_input.Pick(9)) {
    case 0: AddStringLiteral(); break;
    case 1: m_sText += m_input.PickFrom(kTextNames); break;
    case 2:
        AddText(nDepth + 1);
        m_sText += m_input.Chance(4) ? " + " : " $+ ";
        AddText(nDepth + 1);
        break;
    case 3: AddTypedCall(nDepth, m_input.Chance(2) ? "left" : "right", {EKind::Text, EKind::Number}); break;
    case 4: AddTypedCall(nDepth, "mid", {EKind::Text, EKind::Number, EKind::Number}); break;
    // insert and replace change their first operand, which must be a variable.
    case 5:
        // The operand count here does not follow the name: insert and replace each get three or
        // four operands.
        m_sText += m_input.Chance(2) ? "insert(" : "replace(";
        m_sText += m_input.PickFrom(kTextNames);
        m_sText += ", ";
        AddText(nDepth + 1);
        m_sText += ", ";
        AddNumber(nDepth + 1);
        if (m_input.Chance(3)) {
            m_sText += ", ";
            AddNumber(nDepth + 1);
        }
        m_sText += ")";
        break;
    case 6: AddTypedCall(nDepth, "cc", {EKind::Text}); break;
    case 7:
        // The fixed name w matches the string array the second BuildScript prelude declares.
        m_sText += "w[";
        AddNumber(nDepth + 1);
        m_sText += "]";
        break;
    case 8:
        m_sText += m_input.PickFrom(kTextNames);
        m_sText += " $+= ";
        AddText(nDepth + 1);
        break;
    }
}

// At the limit both sides call AddNumber at the same depth, which writes only a literal or a name,
// so no further nesting happens.
void CQXTextGrammar::AddTruth(int nDepth)
{
    if (nDepth >= kMaxDepth) {
        AddNumber(nDepth);
        m_sText += m_input.PickFrom(kRelationalOperators);
        AddNumber(nDepth);
        return;
    }
    switch (m_input.Pick(6)) {
    case 0:
    case 1:
        AddNumber(nDepth + 1);
        m_sText += m_input.PickFrom(kRelationalOperators);
        AddNumber(nDepth + 1);
        break;
    case 2:
        AddText(nDepth + 1);
        m_sText += m_input.PickFrom(kRelationalOperators);
        AddText(nDepth + 1);
        break;
    case 3:
        AddParenthesised(nDepth, EKind::Truth);
        m_sText += m_input.PickFrom(kLogicalOperators);
        AddParenthesised(nDepth, EKind::Truth);
        break;
    case 4:
        m_sText += m_input.Chance(2) ? "not " : "!";
        AddParenthesised(nDepth, EKind::Truth);
        break;
    case 5: m_sText += m_input.Chance(2) ? "true" : "false"; break;
    }
}

// The separator starts empty and becomes ", " after the first operand, so for {Text, Number} the
// result reads "left(s, 2)" with no leading comma.
void CQXTextGrammar::AddTypedCall(int nDepth, const char* pszName, std::initializer_list<EKind> operands)
{
    m_sText += pszName;
    m_sText += '(';
    const char* pszSeparator = "";
    for (EKind kind : operands) {
        m_sText += pszSeparator;
        AddTyped(nDepth + 1, kind);
        pszSeparator = ", ";
    }
    m_sText += ')';
}

// A zero count in kOtherFunctions is resolved to 1 + Pick(5), one to five operands, so "sum" may
// come out as sum(a) or sum(a, b, c, d, e).
void CQXTextGrammar::AddFunctionCall(int nDepth)
{
    switch (m_input.Pick(3)) {
    case 0: AddCall(nDepth, m_input.PickFrom(kNumberFunctions), 1); break;
    case 1: AddCall(nDepth, m_input.PickFrom(kPairFunctions), 2); break;
    case 2: {
        const SQXFunction& function = m_input.PickFrom(kOtherFunctions);
        AddCall(nDepth, function.pszName, function.cOperands ? function.cOperands : 1 + m_input.Pick(5));
        break;
    }
    }
}

// Arithmetic operators get two of the five picks. The others draw the same lists AddNumber and
// AddTruth use.
void CQXTextGrammar::AddInfixOperator()
{
    switch (m_input.Pick(5)) {
    case 0:
    case 1: m_sText += m_input.PickFrom(kArithmeticOperators); break;
    case 2: m_sText += m_input.PickFrom(kRelationalOperators); break;
    case 3: m_sText += m_input.PickFrom(kLogicalOperators); break;
    case 4: m_sText += m_input.PickFrom(kJoiningOperators); break;
    }
}

// Never recurses, which is why every depth limit falls back to it.
void CQXTextGrammar::AddAtom()
{
    switch (m_input.Pick(6)) {
    case 0: m_sText += m_input.PickFrom(kNumberTexts); break;
    case 1: AddStringLiteral(); break;
    case 2: m_sText += m_input.PickFrom(kConstants); break;
    case 3:
    // Picks 3 and 4 both give scalar names, so they come up twice as often as array names.
    case 4: m_sText += m_input.PickFrom(kScalarNames); break;
    case 5: m_sText += m_input.PickFrom(kArrayNames); break;
    }
}

void CQXTextGrammar::AddStringLiteral()
{
    m_sText += m_cQuote;
    if (m_input.Chance(8)) {
        // A body of 300 letters.
        m_sText.append(300, 'x');  // past the 255 characters a string value keeps
    } else if (m_input.Chance(8)) {
        // The body is a backslash followed by the current quote character, as an escaped quote.
        m_sText += '\\';
        m_sText += m_cQuote;
    } else {
        m_sText += m_input.PickFrom(kStringBodies);
    }
    m_sText += m_cQuote;
}

// For one operand, and when Chance(4) holds, the call comes out without parentheses, as in "sqrt
// 2", with an atom as operand. Otherwise operands are full expressions one level deeper, and zero
// operands give empty parentheses.
void CQXTextGrammar::AddCall(int nDepth, const char* pszName, std::size_t cOperands)
{
    m_sText += pszName;
    // A function of one operand also takes it without parentheses.
    if (cOperands == 1 && m_input.Chance(4)) {
        m_sText += ' ';
        AddAtom();
        return;
    }
    m_sText += '(';
    for (std::size_t i = 0; i < cOperands; ++i) {
        if (i > 0)
            m_sText += ", ";
        AddExpression(nDepth + 1);
    }
    m_sText += ')';
}

// A user operator in one of its four shapes: f(a, b), a ix b, a px, nx.
void CQXTextGrammar::AddUserOperatorUse(int nDepth)
{
    const char* pszName = m_input.PickFrom(kOperatorNames);
    switch (m_input.Pick(4)) {
    // The call shape gets zero to three operands.
    case 0: AddCall(nDepth, pszName, m_input.Pick(4)); break;
    case 1:
        // The infix, postfix and bare forms put the name between or after expressions with single
        // spaces around it.
        AddExpression(nDepth + 1);
        m_sText += ' ';
        m_sText += pszName;
        m_sText += ' ';
        AddExpression(nDepth + 1);
        break;
    case 2:
        AddExpression(nDepth + 1);
        m_sText += ' ';
        m_sText += pszName;
        break;
    case 3: m_sText += pszName; break;
    }
}

// v[i], m[i, j], v[i][j]
void CQXTextGrammar::AddArrayElement(int nDepth)
{
    m_sText += m_input.PickFrom(kArrayNames);
    // One bracket group, or two when Chance(4) holds. Each holds one to three indices, so "v[a,
    // 2][b]" is one possible result.
    std::size_t cBrackets = 1 + (m_input.Chance(4) ? 1 : 0);
    for (std::size_t i = 0; i < cBrackets; ++i) {
        m_sText += '[';
        std::size_t cIndices = 1 + m_input.Pick(3);
        for (std::size_t j = 0; j < cIndices; ++j) {
            if (j > 0)
                m_sText += ", ";
            AddExpression(nDepth + 1);
        }
        m_sText += ']';
    }
}

// Raw bytes among the fragments. Quotes, comments and escapes could hide the tick
// that follows from the converter while the back edge after it stays, and a label
// of the fragment's own could take the place of a forward jump's, so they go with
// the back-edge keywords.
void CQXTextGrammar::AddRawFragment()
{
    // Back-edge keywords go first, then each "label" has its first letter raised to "Label" the
    // same way, then quotes, slashes, backslashes and NULs become spaces. The trailing space keeps
    // the fragment from joining onto the text that follows.
    std::string sFragment = WithoutBackEdges(m_input.Bytes(kMaxRawFragment));
    for (std::size_t i = sFragment.find("label"); i != std::string::npos; i = sFragment.find("label", i))
        sFragment[i] = 'L';
    for (char& c : sFragment)
        if (c == '"' || c == '\'' || c == '/' || c == '\\' || c == '\0')
            c = ' ';
    m_sText += sFragment;
    m_sText += ' ';
}

// Every back edge the grammar writes goes through here, so a tick call always comes right before
// it.
void CQXTextGrammar::AddTickedBackEdge(const char* pszEdge)
{
    m_sText += kTickOperatorName;
    m_sText += "(); ";
    m_sText += pszEdge;
}

std::string CQXTextGrammar::NewLabel()
{
    // Each call returns the counter's current value and advances it, so labels read L0, L1, L2 in
    // turn. Neither BuildScript nor BuildBody resets the counter.
    return "L" + std::to_string(m_nLabels++);
}
