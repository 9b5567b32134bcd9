// The logical operators through a context: the truth tables of and, or, exclusive
// or and not under each of their tokens, their precedence, the booleans they demand,
// the operands they compute before they run, and the factory's classes.

#include "LogicHarness.h"
#include "QXLogicalOperators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives the spelling of a boolean literal, which the tests paste into expression text.
const char* Literal(bool bValue)
{
    return bValue ? "true" : "false";
}

// Builds each 'a token b' text from the two literals, for instance 'true xor false', and expects
// the truth that the paired lambda gives for the same pair; the not forms follow for both of their
// spellings.
TEST(LogicalOperators, TruthTablesOfEveryToken)
{
    CTestContext context;
    // Pairs an operator's spelling with a reference function that computes the expected truth for
    // two operands.
    struct Token {
        const char* pszToken;
        bool (*pfnTruth)(bool, bool);
    };
    const Token kTokens[] = {
        {"&&", [](bool a, bool b) { return a && b; }},
        {"and", [](bool a, bool b) { return a && b; }},
        {"||", [](bool a, bool b) { return a || b; }},
        {"or", [](bool a, bool b) { return a || b; }},
        {"\\\\", [](bool a, bool b) { return a != b; }},  // two backslashes
        {"xor", [](bool a, bool b) { return a != b; }},
    };
    // Six tokens times four operand pairs give 24 binary expressions, each handed to
    // ExpectTruthOnEveryPath.
    for (const Token& t : kTokens)
        for (bool a : {false, true})
            for (bool b : {false, true})
                ExpectTruthOnEveryPath(context, std::string(Literal(a)) + " " + t.pszToken + " " + Literal(b),
                                       t.pfnTruth(a, b));
    // The word form carries its own trailing space so the text reads 'not true', while the sign
    // joins the literal directly as '!true'; two spellings times two values give four cases.
    for (const char* pszNot : {"!", "not "})
        for (bool a : {false, true})
            ExpectTruthOnEveryPath(context, std::string(pszNot) + Literal(a), !a);
}

// Most rows expect a value that left-to-right grouping would not give: 'true || true && false' is
// true || false, so true, but (true || true) && false would be false.
TEST(LogicalOperators, CombineByPrecedence)
{
    CTestContext context;
    struct Case {
        const char* pszText;
        bool bExpected;
    };
    // Statements split at semicolons and the last one's value is checked; 'c = !b' with b true
    // leaves c false, so 'b and not c' is true.
    const Case kCases[] = {
        {"true || true && false", true},    // && binds tighter than ||
        {"true xor true && false", true},   // && tighter than xor
        {"false xor true || true", true},
        {"true or false xor true", true},   // xor tighter than or
        {"!true || true", true},            // not binds tightest
        {"b = true; not (b && false)", true},
        {"! !true", true},
        {"not not false", false},
        {"(1 < 2) && (3 > 2)", true},
        {"b = true; c = !b; b and not c", true},
    };
    for (const Case& c : kCases)
        ExpectTruthOnEveryPath(context, c.pszText, c.bExpected);
}

// Both operands are computed before the operator runs.
TEST(LogicalOperators, ComputeBothOperandsWithoutShortCircuit)
{
    CTestContext context;
    // Had && stopped at its false left side, the assignment would never run and x would stay 0;
    // the expected 1 shows the right operand ran.
    ExpectNumberOnEveryPath(context, "x = 0; false && ((x = 1) == 1); return x", 1.0);
    // The same for ||: a true left side still lets the assignment set x to 2.
    ExpectNumberOnEveryPath(context, "x = 0; true || ((x = 2) == 2); return x", 2.0);
}

TEST(LogicalOperators, OperandsThatAreNoBooleansAreRefused)
{
    CTestContext context;
    // A defined numeric variable lets 'not n' reach the type check, so it fails by mismatch rather
    // than by a missing name.
    context->CrtNumericVariable('G', "n", 1.0);
    // Numbers, including 0 and 1, and strings are not taken as booleans on either side; x and y
    // are never defined, so those rows fail as not defined instead.
    const SErrorCase kCases[] = {
        {"1 && 2", kErrorTypeMismatch},
        {"true && 1", kErrorTypeMismatch},
        {"0 or false", kErrorTypeMismatch},
        {"\"a\" xor true", kErrorTypeMismatch},
        {"!5", kErrorTypeMismatch},
        {"not n", kErrorTypeMismatch},
        {"!x", kErrorNotDefined},
        {"true and y", kErrorNotDefined},
    };
    for (const SErrorCase& c : kCases)
        ExpectErrorOnEveryPath(context, c.pszText, c.lError);
}

// A host's boolean byte that is neither 1 nor 0 is neither true nor false.
TEST(LogicalOperators, ByteThatIsNeitherTrueNorFalseCountsAsNeither)
{
    CTestContext context;
    bool bHost = false;
    // The context reads bHost through this pointer, so bHost stays in scope for every evaluation
    // below.
    ASSERT_TRUE(context->LinkBooleanVariable('G', "odd", &bHost));
    const unsigned char uOdd = 2;
    // Copying the byte in puts the value 2 into the bool's storage, which assigning a bool could
    // never do.
    std::memcpy(&bHost, &uOdd, 1);
    // Every row expects false, even '!odd' and 'odd xor true', which would be true for a false
    // operand, so the odd byte matches neither value.
    const struct {
        const char* pszText;
        bool bExpected;
    } kCases[] = {
        {"odd && true", false}, {"odd || false", false}, {"odd xor false", false},
        {"odd xor true", false}, {"!odd", false},        {"odd == true", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(context->EvaluateToBoolean(c.pszText), c.bExpected);
        // No error is raised either: the odd byte is read, not refused.
        EXPECT_EQ(context->GetLastErrorID(), 0);
    }
}

TEST(LogicalOperators, FactoryGivesEachIDItsClass)
{
    // Each consecutive pair of IDs must build the same class.
    const SFactoryRow kRows[] = {
        {201, IsA<CQXOrOperator>, "__OLOOOC__"},   {202, IsA<CQXOrOperator>, "__OLOOOC__"},
        {301, IsA<CQXExOrOperator>, "__OLOEOO__"}, {302, IsA<CQXExOrOperator>, "__OLOEOO__"},
        {401, IsA<CQXAndOperator>, "__OLOAOC__"},  {402, IsA<CQXAndOperator>, "__OLOAOC__"},
        {1503, IsA<CQXNotOperator>, "__OLONOD__"}, {1504, IsA<CQXNotOperator>, "__OLONOD__"},
        {2503, IsA<CQXNotOperator>, "__OLONOD__"}, {2504, IsA<CQXNotOperator>, "__OLONOD__"},
    };
    ExpectFactoryRows(kRows);
}

}  // namespace
