// The error table: the built-in texts, a text for every error ID the library has,
// host texts in the cosmic and the context's table, and the last error.

#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXSymbolTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test gets a fresh fixture, so m_executor is the only live context unless a test makes
// another, and the cosmic tables the tests write to are built by its Initialize. The lifecycle
// tests show the cosmic tables are freed with the last context, so a text defined in one test does
// not carry into the next.
class ExecutorErrorTableTest : public ::testing::Test {
protected:
    // A failed Initialize is fatal here, so no test body runs against a half-built context.
    void SetUp() override { ASSERT_TRUE(m_executor.Initialize()); }

    // Returns a std::string so that EXPECT_EQ compares contents, not pointers.
    std::string TextOf(long lErrorID)
    {
        const char* pszText = m_executor.GetErrorText(lErrorID);
        // GetErrorText can return null, as the last test shows, and building a std::string from a
        // null pointer is undefined, so null maps to "(null)", which also prints readably when a
        // check fails.
        return pszText ? pszText : "(null)";
    }

    CQXExecutor m_executor;
};

// Every "constexpr long kError... = N;" of the error ID header, by name.
std::vector<std::pair<std::string, long>> ReadErrorIDHeader()
{
    // Three parent_path steps go from tests/engine/ExecutorErrorTableTest.cpp to the tree's root,
    // then to core/QXErrorID.h. If __FILE__ does not lead to a readable file, the stream fails,
    // getline returns false at once, and the list comes back empty.
    std::filesystem::path header =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "core" / "QXErrorID.h";
    std::ifstream file(header);
    std::vector<std::pair<std::string, long>> ids;
    // Only a decimal, non-negative value written on the same line as its name matches, and
    // regex_search takes the first match of a line. A constant written any other way is not read
    // and so escapes both checks that use this list.
    const std::regex kConstant(R"(constexpr\s+long\s+(kError\w+)\s*=\s*(\d+)\s*;)");
    std::string line;
    while (std::getline(file, line)) {
        std::smatch match;
        if (std::regex_search(line, match, kConstant))
            ids.emplace_back(match[1], std::stol(match[2]));
    }
    return ids;
}

// Every ID of the header with its exact text, so that a typo in any text fails.
TEST_F(ExecutorErrorTableTest, BuiltInTextsAreExact)
{
    struct Case { long lErrorID; const char* pszText; };
    // The expected texts are written out in full, so any change to a library text must be made
    // here too.
    const Case kCases[] = {
        {kErrorNone, "No error"},
        {kErrorNormalExit, "Normal exit"},
        {kErrorStackInitFailed, "Stack initialization failed"},
        {kErrorStackFull, "The stack is full"},
        {kErrorStackNoMemory, "Not enough RAM to maintain stack"},
        {kErrorStackEmpty, "The stack is empty"},
        {kErrorStackNoSuchIndex, "No such index in stack"},
        {kErrorStackSetOffsets, "Attempt to set stack offsets failed"},
        {kErrorStackSetLengths, "Attempt to set stack lengths failed"},
        {kErrorStackShrinkSize, "Attempt to shrink stack size failed"},
        {kErrorStackSetSpace, "Attempt to set stack space failed"},
        {kErrorStackCannotShrink, "Cannot shrink stack space at this time"},
        {kErrorStackGrowChunk, "Invalid stack grow chunk size"},
        {kErrorStackGrowSpace, "Attempt to grow stack space failed"},
        {kErrorStackShrinkSpace, "Attempt to shrink stack space failed"},
        {kErrorStackCreate, "Stack creation failed"},
        {kErrorStackCreateOffsets, "Attempt to create stack offsets area failed"},
        {kErrorStackCreateLengths, "Attempt to create stack lengths area failed"},
        {kErrorStackItemLength, "Invalid stack item length"},
        {kErrorStackItemNull, "Stack item is NULL"},
        {kErrorStackSetDepth, "Attempt to set stack depth failed"},
        {kErrorStackGrowDepth, "Attempt to grow stack depth failed"},
        {kErrorStackShrinkDepth, "Attempt to shrink stack depth failed"},
        {kErrorUnknownToken, "Postfixer: unknown token found"},
        {kErrorUnknownOperator, "Postfixer: unknown operator found"},
        {kErrorAddOperator, "Postfixer: add operator failed"},
        {kErrorCreateStacks, "Postfixer: create stacks failed"},
        {kErrorMissingRightParen, "Postfixer: missing right parenthesis"},
        {kErrorMissingLeftParen, "Postfixer: missing left parenthesis"},
        {kErrorMissingLeftBracket, "Postfixer: missing left bracket"},
        {kErrorCloseParen, "Postfixer: close parenthesis failed"},
        {kErrorNotInitialized, "Executor: not initialized"},
        {kErrorLoadErrorMessage, "Executor: failed to load error message"},
        {kErrorBadExpression, "Executor: bad expression"},
        {kErrorNotLValue, "Executor: assignment target is not an l-value"},
        {kErrorAssignToConstant, "Executor: assignment target is a constant or literal"},
        {kErrorNotDefined, "Executor: target variable is not defined"},
        {kErrorAlreadyExists, "Executor: target variable already exists"},
        {kErrorTypeConversion, "Executor: type conversion failed"},
        {kErrorTypeMismatch, "Executor: operand type mismatch"},
        {kErrorOverflow, "Executor: numeric or string overflow"},
        {kErrorDivisionByZero, "Executor: division by zero attempted"},
        {kErrorOperandSpace, "Executor: failed to create space for operand"},
        {kErrorInvocationFailed, "Executor: invocation failed"},
        {kErrorResultIsComplex, "Executor: result is complex"},
        {kErrorResultNotDefined, "Executor: result is not defined"},
        {kErrorNotANumber, "Executor: numeric operation invoked on non-number"},
        {kErrorNotABoolean, "Executor: boolean operation invoked on non-boolean"},
        {kErrorNotAString, "Executor: string operation invoked on non-string"},
        {kErrorTooFewOperands, "Executor: not enough operands supplied to operator"},
        {kErrorTooManyOperands, "Executor: too many operands supplied to operator"},
        {kErrorIndexOutOfBounds, "Executor: array index out of bounds"},
        {kErrorObjectNotFound, "Executor: requested object not found"},
        {kErrorOutOfMemory, "Executor: out of memory"},
        {kErrorExternalNotSet, "Executor: external operator not set"},
        {kErrorExternalNotCleared, "Executor: external operator not cleared"},
        {kErrorUseSubstitute, "Executor: use substitute operator"},
        {kErrorLabelNotDefined, "Executor: goto target label is not defined"},
        {kErrorResultIsInfinite, "Executor: result is infinite"},
        {kErrorTooManySubstitutions, "Executor: too many operator substitutions"},
        {kErrorNoOperatorName, "Define Operator: no operator name supplied"},
        {kErrorOperatorNameTooLong, "Define Operator: operator name too long"},
        {kErrorOperatorExists, "Define Operator: named operator already exists"},
        {kErrorNoFixType, "Define Operator: no fix type supplied"},
        {kErrorInvalidFixType, "Define Operator: invalid fix type"},
        {kErrorNoReturnType, "Define Operator: no return type supplied"},
        {kErrorInvalidReturnType, "Define Operator: invalid return type"},
        {kErrorInvalidParameterType, "Define Operator: invalid parameter type"},
        {kErrorOperatorAddFailed, "Define Operator: operator add failed"},
        {kErrorNotRecursive, "Define Operator: target operator is not recursive"},
        {kErrorNoFunctionPointer, "Define Operator: no function pointer supplied"},
        {kErrorNoExpression, "Define Operator: no expression supplied"},
        {kErrorDeleteNotAllowed, "Define Operator: delete not allowed"},
        {kErrorVerifyAgain, "Executor: skip and re-verify operator"},
        {kErrorVariableInUse, "Executor: variable is in use"},
        {kErrorUnimplementedOperator, "Executor: unimplemented operator"},
        {kErrorOptimizeAgain, "Executor: skip and re-optimize expression"},
        {kErrorNegativePrecision, "Executor: precision limit is negative"},
        {kErrorComplexOperandFound, "Executor: complex operand found during expression verify phase"},
        {kErrorDiagnostic1, "Diagnostic marker 1"},
        {kErrorDiagnostic2, "Diagnostic marker 2"},
        {kErrorDiagnostic3, "Diagnostic marker 3"},
        {kErrorDiagnostic4, "Diagnostic marker 4"},
        {kErrorUnknown, "Unknown error"},
    };
    // Collects the IDs checked above so that the header can be compared against this table
    // afterwards.
    std::set<long> tested;
    for (const Case& c : kCases) {
        // Prints the numeric ID with any failure, since the compared texts alone may not say which
        // row failed.
        SCOPED_TRACE(c.lErrorID);
        EXPECT_EQ(TextOf(c.lErrorID), c.pszText);
        tested.insert(c.lErrorID);
    }
    // Fails for each header constant whose value has no row, so a newly added ID cannot pass
    // without an exact expected text.
    for (const auto& [name, lErrorID] : ReadErrorIDHeader())
        EXPECT_TRUE(tested.count(lErrorID)) << name << " has no row here";
}

// Unlike the exact table, this test follows the header automatically: every ID it names must
// resolve to something other than the fallback text.
TEST_F(ExecutorErrorTableTest, EveryErrorIDOfTheLibraryHasItsOwnText)
{
    const std::vector<std::pair<std::string, long>> ids = ReadErrorIDHeader();
    // Guards against an empty list, which would make every loop below pass with nothing checked.
    ASSERT_GT(ids.size(), 80u) << "core/QXErrorID.h was not read";
    std::set<long> distinct;
    for (const auto& [name, lErrorID] : ids) {
        SCOPED_TRACE(name);
        distinct.insert(lErrorID);
        // kErrorUnknown is skipped because its own text is the fallback text.
        if (lErrorID != kErrorUnknown) {
            EXPECT_NE(TextOf(lErrorID), "Unknown error");
        }
    }
    // A set smaller than the list means two constants have the same value.
    EXPECT_EQ(distinct.size(), ids.size()) << "two constants share an ID";
    // No text for an ID the header does not name.
    EXPECT_EQ(CQXExecutor::GetCosmicErrorTable()->GetSymbolCount(), static_cast<long>(ids.size()));
}

// Any ID without an entry resolves to "Unknown error", the text 9999 has, rather than to null.
TEST_F(ExecutorErrorTableTest, IDsWithoutATextGiveTheTextOf9999)
{
    // The IDs mix gaps below and between library IDs, the neighbours of 9999 and of 10000, a large
    // value and a negative one. -5 gets a text only in NegativeHostIDsMayHaveTexts, whose cosmic
    // table is gone by the time this test runs.
    const long kIDs[] = {1, 999, 1001, 3025, 4242, 9998, 10000, 123456, -5};
    for (long lErrorID : kIDs) {
        SCOPED_TRACE(lErrorID);
        EXPECT_EQ(TextOf(lErrorID), "Unknown error");
    }
}

TEST_F(ExecutorErrorTableTest, AGlobalTextIsSeenInItsContextOnly)
{
    CQXExecutor other;
    ASSERT_TRUE(other.Initialize());
    // 'G' writes to m_executor's own table, so the text is visible through m_executor but not
    // through other.
    EXPECT_TRUE(m_executor.DefineError('G', 10001, "host failure"));
    // A successful definition leaves the last error at 0.
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
    EXPECT_EQ(TextOf(10001), "host failure");
    EXPECT_STREQ(other.GetErrorText(10001), "Unknown error");
    // Any letter but 'C' means the context's own table.
    EXPECT_TRUE(m_executor.DefineError('x', 10004, "own"));
    EXPECT_STREQ(other.GetErrorText(10004), "Unknown error");
    // A context defines the same ID for itself.
    EXPECT_TRUE(other.DefineError('G', 10001, "other failure"));
    EXPECT_EQ(TextOf(10001), "host failure");
}

// A cosmic text is reached through every context, and an ID that already has one is refused from
// either context, in any scope letter.
TEST_F(ExecutorErrorTableTest, ACosmicTextIsSeenEverywhereAndCannotBeRedefined)
{
    CQXExecutor other;
    ASSERT_TRUE(other.Initialize());
    EXPECT_TRUE(m_executor.DefineError('C', 10002, "shared failure"));
    EXPECT_STREQ(other.GetErrorText(10002), "shared failure");

    struct Case { CQXExecutor* pExecutor; char cScope; };
    // The cases cover both contexts, the local letters 'G' and 'L', and a repeat in the cosmic
    // scope itself.
    const Case kCases[] = {{&m_executor, 'G'}, {&other, 'G'}, {&other, 'L'}, {&other, 'C'}, {&m_executor, 'C'}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cScope);
        // The last error is cleared first so that kErrorLoadErrorMessage can only come from this
        // refused call.
        c.pExecutor->ClearLastError();
        EXPECT_FALSE(c.pExecutor->DefineError(c.cScope, 10002, "again"));
        EXPECT_EQ(c.pExecutor->GetLastErrorID(), kErrorLoadErrorMessage);
    }
    // The refused attempts leave the first text unchanged.
    EXPECT_EQ(TextOf(10002), "shared failure");
}

TEST_F(ExecutorErrorTableTest, AnEmptyOrMissingTextIsRefused)
{
    // Both an empty text and a null pointer are refused, in the cosmic scope and in the context's
    // scope.
    const char* const kTexts[] = {"", nullptr};
    for (char cScope : {'C', 'G'}) {
        for (const char* pszText : kTexts) {
            SCOPED_TRACE(cScope);
            m_executor.ClearLastError();
            EXPECT_FALSE(m_executor.DefineError(cScope, 10003, pszText));
            EXPECT_EQ(m_executor.GetLastErrorID(), kErrorLoadErrorMessage);
        }
    }
    // None of the four refused calls left a text behind.
    EXPECT_EQ(TextOf(10003), "Unknown error");
}

// IDs the library owns are refused, including 1, which has no text of its own. Unlike the other
// refusals, these leave the last error untouched.
TEST_F(ExecutorErrorTableTest, LibraryIDsAreRefusedAndKeepTheLastError)
{
    const long kIDs[] = {0, 1, 3060, 9999};
    for (char cScope : {'C', 'G'}) {
        for (long lErrorID : kIDs) {
            SCOPED_TRACE(lErrorID);
            // 3090 is set before each call, so any change to the last error would show.
            m_executor.SetLastError(3090);
            EXPECT_FALSE(m_executor.DefineError(cScope, lErrorID, "mine"));
            EXPECT_EQ(m_executor.GetLastErrorID(), 3090);
        }
    }
    EXPECT_EQ(TextOf(9999), "Unknown error");
    // The built-in text of 3060 survives the attempt to redefine it.
    EXPECT_EQ(TextOf(3060), "Executor: target variable is not defined");
}

TEST_F(ExecutorErrorTableTest, NegativeHostIDsMayHaveTexts)
{
    // Negative IDs are not treated as library IDs, so a host may attach texts to them.
    EXPECT_TRUE(m_executor.DefineError('C', -5, "negative"));
    EXPECT_EQ(TextOf(-5), "negative");
}

TEST_F(ExecutorErrorTableTest, TheLastErrorIsSetAndCleared)
{
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
    // A new context's last error is 0, and its text comes from the same table as GetErrorText.
    EXPECT_STREQ(m_executor.GetLastErrorText(), "No error");
    m_executor.SetLastError(3110);
    EXPECT_STREQ(m_executor.GetLastErrorText(), "Executor: division by zero attempted");
    // -1 does not replace the stored ID, as the next check shows.
    m_executor.SetLastError(-1);
    EXPECT_EQ(m_executor.GetLastErrorID(), 3110);
    ASSERT_TRUE(m_executor.DefineError('G', 10001, "host failure"));
    // A host text is found for the last error just as a built-in one is.
    m_executor.SetLastError(10001);
    EXPECT_STREQ(m_executor.GetLastErrorText(), "host failure");
    m_executor.ClearLastError();
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
}

// A plain test, so no fixture context exists. initialised builds the cosmic tables, and through
// them a context that was never initialised can still look up built-in texts.
TEST(ExecutorErrorTable, TextsAreFoundBeforeTheContextIsInitialised)
{
    CQXExecutor initialised;
    ASSERT_TRUE(initialised.Initialize());
    CQXExecutor fresh;
    EXPECT_STREQ(fresh.GetErrorText(3060), "Executor: target variable is not defined");
    // Defining a text, by contrast, needs the context's own initialisation; the refusal reports
    // kErrorLoadErrorMessage.
    EXPECT_FALSE(fresh.DefineError('G', 10001, "too early"));
    EXPECT_EQ(fresh.GetLastErrorID(), kErrorLoadErrorMessage);
}

// With no initialised context alive there is no cosmic error table, so even ID 0 yields null
// rather than a text.
TEST(ExecutorErrorTable, NoTextBeforeAnyContextIsInitialised)
{
    CQXExecutor fresh;
    // This depends on no other context being alive, which holds because each earlier test destroys
    // its contexts before the next test starts.
    EXPECT_EQ(fresh.GetErrorText(0), nullptr);
}

}  // namespace
