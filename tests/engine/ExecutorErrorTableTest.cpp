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

class ExecutorErrorTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_executor.Initialize()); }

    std::string TextOf(long lErrorID)
    {
        const char* pszText = m_executor.GetErrorText(lErrorID);
        return pszText ? pszText : "(null)";
    }

    CQXExecutor m_executor;
};

// Every "constexpr long kError... = N;" of the error ID header, by name.
std::vector<std::pair<std::string, long>> ReadErrorIDHeader()
{
    std::filesystem::path header =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "core" / "QXErrorID.h";
    std::ifstream file(header);
    std::vector<std::pair<std::string, long>> ids;
    const std::regex kConstant(R"(constexpr\s+long\s+(kError\w+)\s*=\s*(\d+)\s*;)");
    std::string line;
    while (std::getline(file, line)) {
        std::smatch match;
        if (std::regex_search(line, match, kConstant))
            ids.emplace_back(match[1], std::stol(match[2]));
    }
    return ids;
}

TEST_F(ExecutorErrorTableTest, BuiltInTextsAreExact)
{
    struct Case { long lErrorID; const char* pszText; };
    const Case kCases[] = {
        {0, "No error"},
        {1000, "Normal exit"},
        {1010, "Stack initialization failed"},
        {1030, "Not enough RAM to maintain stack"},
        {1100, "Cannot shrink stack space at this time"},
        {1180, "Stack item is NULL"},
        {1210, "Attempt to shrink stack depth failed"},
        {2010, "Postfixer: unknown token found"},
        {2080, "Postfixer: close parenthesis failed"},
        {3010, "Executor: not initialized"},
        {3020, "Executor: failed to load error message"},
        {3040, "Executor: assignment target is not an l-value"},
        {3060, "Executor: target variable is not defined"},
        {3140, "Executor: result is complex"},
        {3220, "Executor: requested object not found"},
        {3290, "Executor: too many operator substitutions"},
        {3300, "Define Operator: no operator name supplied"},
        {3390, "Define Operator: target operator is not recursive"},
        {3420, "Define Operator: delete not allowed"},
        {3430, "Executor: skip and re-verify operator"},
        {3480, "Executor: complex operand found during expression verify phase"},
        {9010, "Diagnostic marker 1"},
        {9040, "Diagnostic marker 4"},
        {9999, "Unknown error"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lErrorID);
        EXPECT_EQ(TextOf(c.lErrorID), c.pszText);
    }
}

TEST_F(ExecutorErrorTableTest, EveryErrorIDOfTheLibraryHasItsOwnText)
{
    const std::vector<std::pair<std::string, long>> ids = ReadErrorIDHeader();
    ASSERT_GT(ids.size(), 80u) << "core/QXErrorID.h was not read";
    std::set<long> distinct;
    for (const auto& [name, lErrorID] : ids) {
        SCOPED_TRACE(name);
        distinct.insert(lErrorID);
        if (lErrorID != kErrorUnknown) {
            EXPECT_NE(TextOf(lErrorID), "Unknown error");
        }
    }
    EXPECT_EQ(distinct.size(), ids.size()) << "two constants share an ID";
    // No text for an ID the header does not name.
    EXPECT_EQ(CQXExecutor::GetCosmicErrorTable()->GetSymbolCount(), static_cast<long>(ids.size()));
}

TEST_F(ExecutorErrorTableTest, IDsWithoutATextGiveTheTextOf9999)
{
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
    EXPECT_TRUE(m_executor.DefineError('G', 10001, "host failure"));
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

TEST_F(ExecutorErrorTableTest, ACosmicTextIsSeenEverywhereAndCannotBeRedefined)
{
    CQXExecutor other;
    ASSERT_TRUE(other.Initialize());
    EXPECT_TRUE(m_executor.DefineError('C', 10002, "shared failure"));
    EXPECT_STREQ(other.GetErrorText(10002), "shared failure");

    struct Case { CQXExecutor* pExecutor; char cScope; };
    const Case kCases[] = {{&m_executor, 'G'}, {&other, 'G'}, {&other, 'L'}, {&other, 'C'}, {&m_executor, 'C'}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cScope);
        c.pExecutor->ClearLastError();
        EXPECT_FALSE(c.pExecutor->DefineError(c.cScope, 10002, "again"));
        EXPECT_EQ(c.pExecutor->GetLastErrorID(), kErrorLoadErrorMessage);
    }
    EXPECT_EQ(TextOf(10002), "shared failure");
}

TEST_F(ExecutorErrorTableTest, AnEmptyOrMissingTextIsRefused)
{
    const char* const kTexts[] = {"", nullptr};
    for (char cScope : {'C', 'G'}) {
        for (const char* pszText : kTexts) {
            SCOPED_TRACE(cScope);
            m_executor.ClearLastError();
            EXPECT_FALSE(m_executor.DefineError(cScope, 10003, pszText));
            EXPECT_EQ(m_executor.GetLastErrorID(), kErrorLoadErrorMessage);
        }
    }
    EXPECT_EQ(TextOf(10003), "Unknown error");
}

TEST_F(ExecutorErrorTableTest, LibraryIDsAreRefusedAndKeepTheLastError)
{
    const long kIDs[] = {0, 1, 3060, 9999};
    for (char cScope : {'C', 'G'}) {
        for (long lErrorID : kIDs) {
            SCOPED_TRACE(lErrorID);
            m_executor.SetLastError(3090);
            EXPECT_FALSE(m_executor.DefineError(cScope, lErrorID, "mine"));
            EXPECT_EQ(m_executor.GetLastErrorID(), 3090);
        }
    }
    EXPECT_EQ(TextOf(9999), "Unknown error");
    EXPECT_EQ(TextOf(3060), "Executor: target variable is not defined");
}

TEST_F(ExecutorErrorTableTest, NegativeHostIDsMayHaveTexts)
{
    EXPECT_TRUE(m_executor.DefineError('C', -5, "negative"));
    EXPECT_EQ(TextOf(-5), "negative");
}

TEST_F(ExecutorErrorTableTest, TheLastErrorIsSetAndCleared)
{
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
    EXPECT_STREQ(m_executor.GetLastErrorText(), "No error");
    m_executor.SetLastError(3110);
    EXPECT_STREQ(m_executor.GetLastErrorText(), "Executor: division by zero attempted");
    m_executor.SetLastError(-1);
    EXPECT_EQ(m_executor.GetLastErrorID(), 3110);
    ASSERT_TRUE(m_executor.DefineError('G', 10001, "host failure"));
    m_executor.SetLastError(10001);
    EXPECT_STREQ(m_executor.GetLastErrorText(), "host failure");
    m_executor.ClearLastError();
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
}

TEST(ExecutorErrorTable, TextsAreFoundBeforeTheContextIsInitialised)
{
    CQXExecutor initialised;
    ASSERT_TRUE(initialised.Initialize());
    CQXExecutor fresh;
    EXPECT_STREQ(fresh.GetErrorText(3060), "Executor: target variable is not defined");
    EXPECT_FALSE(fresh.DefineError('G', 10001, "too early"));
    EXPECT_EQ(fresh.GetLastErrorID(), kErrorLoadErrorMessage);
}

TEST(ExecutorErrorTable, NoTextBeforeAnyContextIsInitialised)
{
    CQXExecutor fresh;
    EXPECT_EQ(fresh.GetErrorText(0), nullptr);
}

}  // namespace
