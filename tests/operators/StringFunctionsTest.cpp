// The string functions: slices, edits in place and appends through a context, on
// empty strings, at full capacity (a host string with guard bytes behind it), with
// positions and counts out of range, texts copied into themselves, and the
// operand checks.

#include "ContextHarness.h"
#include "OperatorHarness.h"
#include "QXStringFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The text 'expected' from the text and from two runs of it parsed.
void ExpectTextOnEveryPath(CTestContext& context, const std::string& text, const std::string& expected)
{
    SCOPED_TRACE(text);
    // The text is evaluated once directly and then parsed once and evaluated twice, so a parsed
    // expression must give the same string on a second run as on its first.
    std::string actual = context->EvaluateToString(text.c_str());
    EXPECT_EQ(context->GetLastErrorID(), 0) << "as text";
    EXPECT_EQ(actual, expected) << "as text";
    // Only the direct evaluation is checked for the result type 'S'; the parsed runs check only
    // the error and the text.
    EXPECT_EQ(context->GetLastResultType(), 'S');
    CQXExpression* pParsed = context.Parse(text.c_str());
    // ASSERT_NE returns from this helper on a failed parse, so DeleteExpression below is never
    // reached with a null expression.
    ASSERT_NE(pParsed, nullptr) << "parse: " << context->GetLastErrorID();
    for (int nRun = 1; nRun <= 2; ++nRun) {
        actual = context->EvaluateToString(pParsed);
        EXPECT_EQ(context->GetLastErrorID(), 0) << "parsed, run " << nRun;
        EXPECT_EQ(actual, expected) << "parsed, run " << nRun;
    }
    context->DeleteExpression(pParsed);
}

struct TextCase {
    const char* pszText;
    const char* pszExpected;
};

TEST(StringFunctions, Slices)
{
    // Positions are zero-based and fractional counts are truncated: mid("abcdef", 2, 3) starts at
    // 'c' and takes three characters, giving "cde", and left("abc", 1.9) takes one. A negative mid
    // position starts the slice at 0 ("ab" from -4), while a position past the end or a negative
    // count gives "". mid with a count of 1E300 gives "", whereas left with 1E300 is an overflow
    // in the next test.
    const TextCase kCases[] = {
        {R"(left("abc", 5))", "abc"},      {R"(left("abc", 0))", ""},          {R"(left("abc", 1.9))", "a"},
        {R"(left("", 3))", ""},            {R"(right("abcdef", 2))", "ef"},    {R"(right("abc", 9))", "abc"},
        {R"(right("abc", 1.9))", "c"},     {R"(right("abc", 0))", ""},         {R"(mid("abcdef", 2, 3))", "cde"},
        {R"(mid("abcdef", -4, 2))", "ab"}, {R"(mid("abcdef", 9, 2))", ""},     {R"(mid("abcdef", 4, 10))", "ef"},
        {R"(mid("abcdef", 1, -1))", ""},   {R"(mid("abcdef", 5, 1))", "f"},    {R"(mid("abcdef", 6, 1))", ""},
        {R"(mid("", 0, 1))", ""},          {R"(mid("abc", 0, 1E300))", ""},    {R"(mid("abc", -1E300, 2))", "ab"},
        {R"("ab" $+ "cd")", "abcd"},       {R"("ab" + "cd")", "abcd"},         {R"("" + "")", ""},
        {R"(s = "xy"; s + s)", "xyxy"},
        {R"(left("ab" + "cd", 3))", "abc"},
        {R"(mid("ab" + "cd", 1, 2) + "!")", "bc!"},
    };
    CTestContext context;
    for (const TextCase& c : kCases)
        ExpectTextOnEveryPath(context, c.pszText, c.pszExpected);
    // length returns a number, so it goes through the number helper rather than
    // ExpectTextOnEveryPath.
    ExpectNumberOnEveryPath(context, R"(length(""))", 0.0);
    ExpectNumberOnEveryPath(context, R"(length("abc") + 1)", 4.0);
}

// A count or position that is no int64 (NaN, beyond 2^63) is the least int64: a
// negative count.
TEST(StringFunctions, NegativeAndUnrepresentableCountsFail)
{
    CTestContext context;
    // The four counts are -1, -1.5, 1E300 and a NaN made from infinity minus infinity.
    for (const char* pszText : {R"(left("abc", -1))", R"(right("abc", -0.5 - 1))", R"(left("abc", 1E300))",
                                R"(right("abc", 1E300*1E300 - 1E300*1E300))"})
        ExpectErrorOnEveryPath(context, pszText, kErrorOverflow);
}

TEST(StringFunctions, EditsInPlace)
{
    // Cases ending in "; s" read the variable after the edit; the rest check the function's own
    // result, which is the edited text. Without a count, replace overwrites as many characters as
    // the new text has, up to the end: "XYZ" at 4 in "abcdef" writes over "ef" with "XY". With a
    // count, min(count, rest) characters go and at most that many of the new text come in: "XYZ"
    // at 1 with count 2 gives "aXYdef". A text copied into itself uses its value before the edit,
    // so insert(s, s, 1) on "abc" gives "a" + "abc" + "bc".
    const TextCase kCases[] = {
        {R"(s = "abc"; insert(s, "XY", 0); s)", "XYabc"},
        {R"(s = "abc"; insert(s, "XY", 2))", "abXYc"},
        {R"(s = "abc"; insert(s, "", 99))", "abc"},
        {R"(s = ""; insert(s, "", -1))", ""},
        {R"(s = "abc"; insert(s, s, 1))", "aabcbc"},
        {R"(s = "abcdef"; replace(s, "XYZ", 4); s)", "abcdXY"},
        {R"(s = "abcdef"; replace(s, "X", 1, 3))", "aXef"},
        {R"(s = "abcdef"; replace(s, "XYZ", 1, 2))", "aXYdef"},
        {R"(s = "abcdef"; replace(s, "X", 0, 6))", "X"},
        {R"(s = "abcdef"; replace(s, "XY", 5, 4))", "abcdeX"},
        {R"(s = "abcdef"; replace(s, "", 0))", "abcdef"},
        {R"(s = "abcdef"; replace(s, s, 2))", "ababcd"},
        {R"(s = "abcdef"; replace(s, s, 1, 2))", "aabdef"},
        {R"(s = "ab"; s $+= "cd"; s)", "abcd"},
        {R"(s = "ab"; s $+= s)", "abab"},
        {R"(s = "ab"; s $+= "")", "ab"},
    };
    CTestContext context;
    for (const TextCase& c : kCases)
        ExpectTextOnEveryPath(context, c.pszText, c.pszExpected);
}

// "+=" with a string value hands over to the append operator.
TEST(StringFunctions, AddAssignOfAStringAppends)
{
    CTestContext context;
    ExpectTextOnEveryPath(context, R"(s = "ab"; s += "cd"; s)", "abcd");
    ExpectTextOnEveryPath(context, R"(s = "ab"; s += "cd" + "ef")", "abcdef");
    ExpectTextOnEveryPath(context, R"(s = "ab"; s += left("cd" + "ef", 3))", "abcde");
    // The append refuses the number on either side.
    ExpectErrorOnEveryPath(context, R"(x = 1; x += "a")", kErrorTypeMismatch);
    ExpectErrorOnEveryPath(context, R"(s = "a"; s += 1)", kErrorTypeMismatch);
    // A literal on the left of "+=" is refused as no lvalue, while "$+=" on a literal is refused
    // as an assignment to a constant in ALiteralIsNoVariableToEdit.
    ExpectErrorOnEveryPath(context, R"("a" += "b")", kErrorNotLValue);
}

TEST(StringFunctions, PositionsAndCountsOutsideTheText)
{
    CTestContext context;
    // insert needs a position below the length, so "abc" takes 0 to 2 and an empty string takes
    // none; an empty insertion at 99 or -1 is accepted in EditsInPlace. replace refuses a count of
    // 0 and a count above the text's length.
    for (const char* pszText : {
             R"(s = "abc"; insert(s, "XY", 3))",  // appending at the end is no insertion
             R"(s = "abc"; insert(s, "XY", -1))",
             R"(s = ""; insert(s, "X", 0))",
             R"(s = "abc"; insert(s, "X", 1E300*1E300 - 1E300*1E300))",
             R"(s = "abcdef"; replace(s, "X", 6))",
             R"(s = "abcdef"; replace(s, "X", -1))",
             R"(s = "abcdef"; replace(s, "X", 0, 0))",
             R"(s = "abcdef"; replace(s, "X", 0, 7))",
             R"(s = ""; replace(s, "X", 0))",
         })
        ExpectErrorOnEveryPath(context, pszText, kErrorIndexOutOfBounds);
}

TEST(StringFunctions, ALiteralIsNoVariableToEdit)
{
    CTestContext context;
    for (const char* pszText : {R"("abc" $+= "d")", R"(insert("abc", "X", 0))", R"(replace("abc", "X", 0))",
                                R"(replace("abc", "X", 0, 1))"})
        ExpectErrorOnEveryPath(context, pszText, kErrorAssignToConstant);
}

// A host string of capacity 8 with guard bytes behind it.
class CHostString {
public:
    // Writable room of the linked string, terminator included, so at most seven characters fit.
    static constexpr long kCapacity = 8;
    static constexpr std::size_t kGuard = 8;

    CHostString(CTestContext& context, const char* pszText)
    {
        // Every byte starts as 'Z' so that GuardIntact can tell whether anything was written past
        // the capacity.
        std::memset(m_acBuffer, 'Z', sizeof m_acBuffer);
        // The text and its terminator must fit in kCapacity bytes; "abcdef" takes seven.
        std::memcpy(m_acBuffer, pszText, std::strlen(pszText) + 1);
        // The buffer is linked as the global string "h"; the context reads and writes this memory
        // directly, so later changes to m_acBuffer are seen through "h".
        m_bLinked = context->LinkStringVariable('G', "h", m_acBuffer, kCapacity);
    }

    bool IsLinked() const { return m_bLinked; }
    // strnlen bounds the read at the capacity, so an element without a terminator is read as eight
    // characters.
    std::string Text() const { return std::string(m_acBuffer, strnlen(m_acBuffer, kCapacity)); }
    bool GuardIntact() const
    {
        for (std::size_t i = kCapacity; i < sizeof m_acBuffer; ++i)
            if (m_acBuffer[i] != 'Z')
                return false;
        return true;
    }
    // Fills the whole element with text and no terminator.
    void FillUnterminated() { std::memset(m_acBuffer, 'q', kCapacity); }

private:
    char m_acBuffer[kCapacity + kGuard];
    // Stays false unless LinkStringVariable reports success; tests assert it before use.
    bool m_bLinked = false;
};

TEST(StringFunctions, AppendAndInsertAtFullCapacity)
{
    CTestContext context;
    // "abcdef" plus "gh" would need eight characters and a terminator in eight bytes, so the
    // append fails and leaves the text as it was.
    CHostString host(context, "abcdef");
    ASSERT_TRUE(host.IsLinked());
    ExpectErrorOnEveryPath(context, R"(h $+= "gh")", kErrorOverflow);
    EXPECT_EQ(host.Text(), "abcdef") << "nothing changes";
    ExpectErrorOnEveryPath(context, R"(insert(h, "gh", 0))", kErrorOverflow);
    EXPECT_EQ(host.Text(), "abcdef");
    EXPECT_EQ(std::string(context->EvaluateToString(R"(h $+= "g")")), "abcdefg");
    EXPECT_EQ(host.Text(), "abcdefg") << "capacity - 1 characters fit";
    ExpectErrorOnEveryPath(context, R"(h += "x")", kErrorOverflow);
    ExpectErrorOnEveryPath(context, R"(insert(h, "x", 3))", kErrorOverflow);
    // Without a count, replace keeps the length: at 5 in "abcdefg" only two characters remain, so
    // "XYZ" is cut to "XY".
    EXPECT_EQ(std::string(context->EvaluateToString(R"(replace(h, "XYZ", 5))")), "abcdeXY");
    // Removing all seven characters and inserting nothing empties the host string.
    EXPECT_EQ(std::string(context->EvaluateToString(R"(replace(h, "", 0, 7))")), "");
    EXPECT_EQ(host.Text(), "");
    EXPECT_TRUE(host.GuardIntact());
}

// Host storage need not be terminated within its element: the text is the whole
// element, and it is full.
TEST(StringFunctions, AnUnterminatedHostStringIsReadToItsCapacity)
{
    CTestContext context;
    CHostString host(context, "");
    ASSERT_TRUE(host.IsLinked());
    // The buffer is overwritten after linking, and the context sees the eight 'q' characters
    // through the link.
    host.FillUnterminated();
    ExpectNumberOnEveryPath(context, "length(h)", CHostString::kCapacity);
    ExpectTextOnEveryPath(context, "right(h, 3)", "qqq");
    ExpectErrorOnEveryPath(context, R"(h $+= "x")", kErrorOverflow);
    EXPECT_EQ(std::string(context->EvaluateToString(R"(replace(h, "ab", 7))")), "qqqqqqq") << "cut at capacity - 1";
    EXPECT_TRUE(host.GuardIntact());
}

// Results hold 255 characters; longer texts are cut without an error.
TEST(StringFunctions, ResultsAreCutToTheirCapacity)
{
    CTestContext context;
    const std::string kLong(200, 'x');
    const std::string kQuoted = "\"" + kLong + "\"";
    // 200 + 200 characters are cut to 255 in a result.
    ExpectTextOnEveryPath(context, kQuoted + " $+ " + kQuoted, std::string(255, 'x'));
    ExpectTextOnEveryPath(context, kQuoted + " + \"abc\"", kLong + "abc");
    // An append into a variable reports an overflow rather than cutting, unlike the results above.
    ExpectErrorOnEveryPath(context, ("s = " + kQuoted + "; s $+= s").c_str(), kErrorOverflow);  // s holds 255
    ExpectTextOnEveryPath(context, "left(" + kQuoted + " + " + kQuoted + ", 300)", std::string(255, 'x'));
}

TEST(StringFunctions, LengthInComplexModeIsComplex)
{
    // With complex results forced, length gives a 'C' result.
    CTestContext context([](CQXExecutor& e) { e.SetForceComplexResults(true); });
    // Starts at 1.0 so the test shows that the imaginary part is written, as 0.
    double dImaginary = 1.0;
    EXPECT_EQ(context->EvaluateToComplex(R"(length("abc"))", &dImaginary), 3.0);
    EXPECT_EQ(context->GetLastErrorID(), 0);
    EXPECT_EQ(dImaginary, 0.0);
    EXPECT_EQ(context->GetLastResultType(), 'C');
    EXPECT_EQ(std::string(context->EvaluateToString(R"(left("abc", 2))")), "ab") << "the others run their real form";
}

struct VerifyCase {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
};

TEST(StringFunctions, OperandChecks)
{
    // bConstant marks the operand as a literal, which the edit operators refuse to write into.
    SValue constant = Text("abc");
    constant.bConstant = true;
    // The order of the checks differs: insert refuses the constant before looking at its second
    // operand, while the append reports the type mismatch before the constant. A complex count for
    // left is accepted.
    const VerifyCase kCases[] = {
        {"length(5)", Make<CQXLengthOperator>, {Num(5)}, kErrorTypeMismatch},
        {"length(none)", Make<CQXLengthOperator>, {NoValue()}, kErrorNotDefined},
        {"length(undefined)", Make<CQXLengthOperator>, {Undefined()}, kErrorNotDefined},
        {"left(5, 1)", Make<CQXLeftOperator>, {Num(5), Num(1)}, kErrorTypeMismatch},
        {"left(s, \"x\")", Make<CQXLeftOperator>, {Text("abc"), Text("x")}, kErrorTypeMismatch},
        {"left(s, true)", Make<CQXLeftOperator>, {Text("abc"), Bool(true)}, kErrorTypeMismatch},
        {"left(s, 1+1i)", Make<CQXLeftOperator>, {Text("abc"), Cplx(1, 1)}, kVerifyAccepted},
        {"right(s)", Make<CQXRightOperator>, {Text("abc")}, kErrorTooFewOperands},
        {"mid(s, 1)", Make<CQXMidOperator>, {Text("abc"), Num(1)}, kErrorTooFewOperands},
        {"mid(s, 1, 2, 3)", Make<CQXMidOperator>, {Text("abc"), Num(1), Num(2), Num(3)}, kErrorTooManyOperands},
        {"insert(s, 5, 0)", Make<CQXInsertOperator>, {Text("abc"), Num(5), Num(0)}, kErrorTypeMismatch},
        {"insert(literal, 5, 0): the literal first", Make<CQXInsertOperator>, {constant, Num(5), Num(0)}, kErrorAssignToConstant},
        {"replace(s, t, 1, 2)", Make<CQXReplaceOperator>, {Text("abc"), Text("x"), Num(1), Num(2)}, kVerifyAccepted},
        {"replace with five", Make<CQXReplaceOperator>, {Text("a"), Text("x"), Num(1), Num(2), Num(3)}, kErrorTooManyOperands},
        {"replace(5, t, 1)", Make<CQXReplaceOperator>, {Num(5), Text("x"), Num(1)}, kErrorTypeMismatch},
        {"5 $+ s", Make<CQXConcatOperator>, {Num(5), Text("abc")}, kErrorTypeMismatch},
        {"s $+ none", Make<CQXConcatOperator>, {Text("abc"), NoValue()}, kErrorNotDefined},
        {"s $+= 5", Make<CQXAppendOperator>, {Text("abc"), Num(5)}, kErrorTypeMismatch},
        {"literal $+= 5: the mismatch first", Make<CQXAppendOperator>, {constant, Num(5)}, kErrorTypeMismatch},
        {"literal $+= s", Make<CQXAppendOperator>, {constant, Text("x")}, kErrorAssignToConstant},
        // A heap string is read, but its room is the host's: no edit writes into it.
        {"length(heap)", Make<CQXLengthOperator>, {OfType(eQXTypeHeapString)}, kVerifyAccepted},
        {"insert(heap, t, 0)", Make<CQXInsertOperator>, {OfType(eQXTypeHeapString), Text("x"), Num(0)}, kErrorTypeMismatch},
        {"replace(heap, t, 0)", Make<CQXReplaceOperator>, {OfType(eQXTypeHeapString), Text("x"), Num(0)}, kErrorTypeMismatch},
        {"heap $+= t", Make<CQXAppendOperator>, {OfType(eQXTypeHeapString), Text("x")}, kErrorTypeMismatch},
    };
    // Only VerifyOperands runs here; no operator is executed.
    for (const VerifyCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        EXPECT_EQ(bound.Operator().VerifyOperands(), c.lStatus);
    }
    CTestContext context;
    // Through a context, "+" refuses a string with a number in either order instead of appending.
    ExpectErrorOnEveryPath(context, R"("abc" + 1)", kErrorTypeMismatch);
    ExpectErrorOnEveryPath(context, R"(1 + "abc")", kErrorTypeMismatch);
    ExpectErrorOnEveryPath(context, R"(left("abc", "x"))", kErrorTypeMismatch);
}

}  // namespace
