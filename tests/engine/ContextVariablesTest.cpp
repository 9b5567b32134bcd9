// Context variables by scope letter and name: the existence tests of creating and
// linking, the scope rules of reading, typed sets and reads, linked host memory,
// the queries and type letters, name lengths and deleting (by name and by handle).

#include "AddressSanitizer.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXSymbolTable.h"
#include "VariableFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Host memory for the linked variables; it outlives the context.
struct HostMemory {
    // Each field is the memory behind one of the linked makers in kMakers, and szText's sixteen
    // bytes are passed whole as the link's string length, so by the cutting rule tested further
    // down a string linked here keeps at most fifteen characters.
    double dNumber = 0.0;
    double adComplex[2] = {0.0, 0.0};
    bool bBoolean = false;
    char szText[16] = "";
};

// Gives every test its own context, and SetUp asserts that Initialize succeeds, because a context
// that is not initialised refuses to create variables, as the last-but-one test shows.
class ContextVariablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_executor.Initialize()); }

    // Declared before m_executor, so it is destroyed after the context: members are destroyed in
    // reverse order of declaration, and the linked variables never point at freed host memory
    // while the context still exists.
    HostMemory m_host;
    CQXExecutor m_executor;
};

// One way of making a variable; 'bGlobalReachesCosmic' when its existence test reads
// the cosmic table for 'G' too.
struct Maker {
    const char* pszKind;
    // Returns whether the variable was made: the Crt makers compare the handle they return with
    // zero, while the Link makers already return a bool; the char is the scope letter and the last
    // argument the name.
    bool (*pfnMake)(CQXExecutor&, HostMemory&, char, const char*);
    // Only the two string makers set it, so in the existence test the case of a cosmic variable
    // followed by a global one of the same name is refused for strings alone.
    bool bGlobalReachesCosmic;
};

// Eight makers, four creating variables that own their value and four linking to HostMemory, so
// each existence and naming rule is checked for every kind; their order also matters to the
// name-length test, which turns a maker's index into a first letter.
const Maker kMakers[] = {
    {"number", [](CQXExecutor& e, HostMemory&, char c, const char* n) { return e.CrtNumericVariable(c, n, 1.0) != 0; },
     false},
    {"complex",
     [](CQXExecutor& e, HostMemory&, char c, const char* n) { return e.CrtComplexVariable(c, n, 1.0, 2.0) != 0; },
     false},
    {"boolean",
     [](CQXExecutor& e, HostMemory&, char c, const char* n) { return e.CrtBooleanVariable(c, n, true) != 0; }, false},
    {"string",
     [](CQXExecutor& e, HostMemory&, char c, const char* n) { return e.CrtStringVariable(c, n, 8, "abc") != 0; },
     true},
    {"linked number",
     [](CQXExecutor& e, HostMemory& h, char c, const char* n) { return e.LinkNumericVariable(c, n, &h.dNumber); },
     false},
    {"linked complex",
     [](CQXExecutor& e, HostMemory& h, char c, const char* n) { return e.LinkComplexVariable(c, n, h.adComplex); },
     false},
    {"linked boolean",
     [](CQXExecutor& e, HostMemory& h, char c, const char* n) { return e.LinkBooleanVariable(c, n, &h.bBoolean); },
     false},
    {"linked string",
     [](CQXExecutor& e, HostMemory& h, char c, const char* n) {
         // sizeof gives the full sixteen-byte buffer as the string length, terminator included.
         return e.LinkStringVariable(c, n, h.szText, sizeof h.szText);
     },
     true},
};

// For every maker and case, a variable is made under the first letter and the same name is made
// again under the second; the second attempt must fail exactly when that scope's existence test
// finds the first.
TEST_F(ContextVariablesTest, CreatingAnExistingNameIsRefusedByTheScopesExistenceTest)
{
    // cFirst makes the variable, cSecond retries the name, and bRefused is the expected outcome
    // for makers that are not strings.
    struct Case { char cFirst; char cSecond; bool bRefused; };
    const Case kCases[] = {
        {'G', 'G', true},
        {'G', 'L', true},
        {'G', 'D', true},   // 'D' is a local letter here
        {'G', 'C', false},  // the cosmic table is tested alone
        {'L', 'G', true},   // stored in the context's table
        {'L', 'L', true},
        {'C', 'C', true},
        {'C', 'L', true},   // local letters test the cosmic table too
        {'C', 'x', true},
        {'C', 'G', false},  // a global may hide a cosmic variable (not a string: see the maker)
    };
    // Gives every maker and case pair a fresh name, v0 up to v79 for eight makers times ten cases,
    // so no variable left by an earlier pass meets a later one.
    int nName = 0;
    for (const Maker& m : kMakers) {
        for (const Case& c : kCases) {
            std::string name = "v" + std::to_string(nName++);
            SCOPED_TRACE(testing::Message() << m.pszKind << " " << c.cFirst << " then " << c.cSecond);
            // The first make has to succeed and leave no error, otherwise the refusal checked next
            // would prove nothing.
            ASSERT_TRUE(m.pfnMake(m_executor, m_host, c.cFirst, name.c_str()));
            EXPECT_EQ(m_executor.GetLastErrorID(), 0);
            // Worked case: for the "string" maker with 'C' then 'G', bRefused is false || (true &&
            // true && true), which is true, so the global is refused with kErrorAlreadyExists; for
            // "number" the last term is false and the global is made, hiding the cosmic one.
            bool bRefused = c.bRefused || (c.cFirst == 'C' && c.cSecond == 'G' && m.bGlobalReachesCosmic);
            EXPECT_EQ(m.pfnMake(m_executor, m_host, c.cSecond, name.c_str()), !bRefused);
            // The error is recorded on a refusal and reset to zero on success, so the two branches
            // are checked against each other.
            EXPECT_EQ(m_executor.GetLastErrorID(), bRefused ? kErrorAlreadyExists : 0);
        }
    }
}

TEST_F(ContextVariablesTest, VariablesAreStoredCosmicOrGlobal)
{
    struct Case { char cScope; char cStored; };
    // Only 'C' stores in the cosmic table; 'G', the local letters 'L' and 'D', and an unknown
    // letter such as 'q' all store in the context's global table.
    const Case kCases[] = {{'C', 'C'}, {'G', 'G'}, {'L', 'G'}, {'D', 'G'}, {'q', 'G'}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cScope);
        std::string name = std::string("s_") + c.cScope;
        CQXDatum* pDatum = DatumOf(m_executor.CrtNumericVariable(c.cScope, name.c_str(), 1.0));
        ASSERT_NE(pDatum, nullptr);
        EXPECT_EQ(pDatum->GetScope(), c.cStored);
        EXPECT_STREQ(pDatum->GetDatumName(), name.c_str());
        // A created variable owns its value, unlike a linked one, which is checked later.
        EXPECT_TRUE(pDatum->OwnsValue());
        // Exactly one of the two tables answers for the name, which shows the variable was stored
        // once and not copied into both.
        EXPECT_EQ(m_executor.IsVariable('C', name.c_str()), c.cStored == 'C');
        EXPECT_EQ(m_executor.IsVariable('G', name.c_str()), c.cStored == 'G');
    }
}

TEST_F(ContextVariablesTest, LocalLettersReadTheContextAndThenTheCosmicTable)
{
    ASSERT_NE(m_executor.CrtNumericVariable('C', "y", 1.0), 0u);
    struct Case { char cScope; double dExpected; long lError; };
    // With only the cosmic "y" present, 'C', 'L' and 'D' find it and read 1.0, while 'G' reads
    // only the context's table, so it gets 0.0 and records kErrorNotDefined.
    const Case kCosmicOnly[] = {{'C', 1.0, 0}, {'L', 1.0, 0}, {'D', 1.0, 0}, {'G', 0.0, kErrorNotDefined}};
    for (const Case& c : kCosmicOnly) {
        SCOPED_TRACE(c.cScope);
        // A successful read leaves the last error as it was (see ReadsRecordOnlyTheirFailures), so
        // the error is cleared first to make the expected zero belong to this read.
        m_executor.ClearLastError();
        EXPECT_EQ(m_executor.GetNumericVariableValue(c.cScope, "y"), c.dExpected);
        EXPECT_EQ(m_executor.GetLastErrorID(), c.lError);
    }

    // A global of the same name hides the cosmic one from every letter but 'C'.
    ASSERT_NE(m_executor.CrtNumericVariable('G', "y", 2.0), 0u);
    // After the global "y" of 2.0 is made, 'C' still reads the cosmic 1.0 and every other letter
    // stops at the global 2.0.
    const Case kHidden[] = {{'C', 1.0, 0}, {'L', 2.0, 0}, {'D', 2.0, 0}, {'G', 2.0, 0}};
    for (const Case& c : kHidden) {
        SCOPED_TRACE(c.cScope);
        EXPECT_EQ(m_executor.GetNumericVariableValue(c.cScope, "y"), c.dExpected);
    }
    // A set under 'L' writes into the first variable found, the global one, so the global becomes
    // 5.0 while the cosmic one keeps 1.0.
    EXPECT_TRUE(m_executor.SetNumericVariable('L', "y", 5.0));
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "y"), 5.0);
    EXPECT_EQ(m_executor.GetNumericVariableValue('C', "y"), 1.0);

    // Another context shares the cosmic table, not this one's.
    CQXExecutor other;
    ASSERT_TRUE(other.Initialize());
    // The other context has no global "y", so its 'L' read falls through to the shared cosmic
    // table and finds 1.0.
    EXPECT_EQ(other.GetNumericVariableValue('L', "y"), 1.0);
}

TEST_F(ContextVariablesTest, SetStringVariableReadsGlobalLikeALocalLetter)
{
    ASSERT_NE(m_executor.CrtStringVariable('C', "cs", 8, "old"), 0u);
    ASSERT_NE(m_executor.CrtNumericVariable('C', "cn", 1.0), 0u);
    // For strings, a set under 'G' reaches the cosmic "cs" as a local letter would, so the cosmic
    // value becomes "new".
    EXPECT_TRUE(m_executor.SetStringVariable('G', "cs", "new"));
    EXPECT_STREQ(m_executor.GetStringVariableValue('C', "cs"), "new");
    // The string read under 'G' does not fall through to the cosmic table, so the same name gives
    // nullptr there.
    EXPECT_EQ(m_executor.GetStringVariableValue('G', "cs"), nullptr);
    // A numeric set under 'G' does not reach the cosmic "cn", unlike the string set above, and it
    // records kErrorNotDefined.
    EXPECT_FALSE(m_executor.SetNumericVariable('G', "cn", 2.0));
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorNotDefined);
}

TEST_F(ContextVariablesTest, ComplexSetsWriteOnlyTheirParts)
{
    // dReal and dImag are the parts expected after the set, starting each time from 3+4i; for
    // example "real" writes 7 and keeps the imaginary 4, giving 7+4i.
    struct Case { const char* pszName; bool (*pfnSet)(CQXExecutor&); double dReal; double dImag; };
    const Case kCases[] = {
        {"real", [](CQXExecutor& e) { return e.SetRealVariable('G', "z", 7.0); }, 7.0, 4.0},
        {"imaginary", [](CQXExecutor& e) { return e.SetImagVariable('G', "z", 9.0); }, 3.0, 9.0},
        {"both", [](CQXExecutor& e) { return e.SetComplexVariable('G', "z", -1.0, -2.0); }, -1.0, -2.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The variable is created again on each pass; the delete at the end of the pass must
        // succeed, or the next create would be refused because the name already exists.
        ASSERT_NE(m_executor.CrtComplexVariable('G', "z", 3.0, 4.0), 0u);
        EXPECT_TRUE(c.pfnSet(m_executor));
        ExpectComplexValue(m_executor, "z", c.dReal, c.dImag);
        ASSERT_EQ(m_executor.DeleteVariable('G', "z"), 0);
    }
}

TEST_F(ContextVariablesTest, SetsCheckTheTypeAndTheShapeAndChangeNothingOnFailure)
{
    // The reads after the failures expect the values this helper leaves: n 1.5, c 1+2i, b true and
    // s "abc".
    CreateOneScalarOfEachType(m_executor);
    const long alSizes[] = {3};
    // A one-dimensional array of three numbers; setting it by name as a scalar is refused on its
    // shape.
    ASSERT_NE(m_executor.CrtNumericArray('G', "a", 1, alSizes), 0u);

    // Each entry gives a name, a call that returns true when the set was refused, and the error ID
    // expected for that refusal.
    ExpectFailures(m_executor, {
        {"number into complex", [](CQXExecutor& e) { return !e.SetNumericVariable('G', "c", 5.0); },
         kErrorTypeMismatch},
        {"imaginary into number", [](CQXExecutor& e) { return !e.SetImagVariable('G', "n", 5.0); },
         kErrorTypeMismatch},
        {"real into number", [](CQXExecutor& e) { return !e.SetRealVariable('G', "n", 5.0); }, kErrorTypeMismatch},
        {"complex into number", [](CQXExecutor& e) { return !e.SetComplexVariable('G', "n", 5.0, 6.0); },
         kErrorTypeMismatch},
        {"boolean into number", [](CQXExecutor& e) { return !e.SetBooleanVariable('G', "n", false); },
         kErrorTypeMismatch},
        {"string into number", [](CQXExecutor& e) { return !e.SetStringVariable('G', "n", "x"); },
         kErrorTypeMismatch},
        {"number into boolean", [](CQXExecutor& e) { return !e.SetNumericVariable('G', "b", 0.0); },
         kErrorTypeMismatch},
        {"number into string", [](CQXExecutor& e) { return !e.SetNumericVariable('G', "s", 0.0); },
         kErrorTypeMismatch},
        {"missing", [](CQXExecutor& e) { return !e.SetNumericVariable('G', "none", 0.0); }, kErrorNotDefined},
        {"number into array", [](CQXExecutor& e) { return !e.SetNumericVariable('G', "a", 5.0); },
         kErrorIndexOutOfBounds},
        // By name the shape is tested before the type.
        {"boolean into number array", [](CQXExecutor& e) { return !e.SetBooleanVariable('G', "a", true); },
         kErrorIndexOutOfBounds},
    });
    // Every variable still holds its value from creation, which shows that none of the refused
    // sets wrote anything.
    EXPECT_EQ(m_executor.GetVariableType('G', "n"), 'N');
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "n"), 1.5);
    ExpectComplexValue(m_executor, "c", 1.0, 2.0);
    EXPECT_TRUE(m_executor.GetBooleanVariableValue('G', "b"));
    EXPECT_STREQ(m_executor.GetStringVariableValue('G', "s"), "abc");
    const long alIndex[] = {0};
    EXPECT_EQ(m_executor.GetNumericArrayElement('G', "a", 1, alIndex), 0.0);

    // The next good set clears the last error.
    m_executor.SetLastError(kErrorTypeMismatch);
    EXPECT_TRUE(m_executor.SetNumericVariable('G', "n", 2.0));
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "n"), 2.0);
}

TEST_F(ContextVariablesTest, ReadsRecordOnlyTheirFailures)
{
    CreateOneScalarOfEachType(m_executor);
    const long alSizes[] = {2};
    // A boolean array of two elements, used to tell the shape test apart from the type test in
    // reads.
    ASSERT_NE(m_executor.CrtBooleanArray('G', "ba", 1, alSizes), 0u);

    // The planted error has to survive every successful read and the three queries for a missing
    // name, which report absence through their result ('X', false, handle 0) without recording an
    // error.
    m_executor.SetLastError(kErrorDivisionByZero);
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "n"), 1.5);
    EXPECT_TRUE(m_executor.GetBooleanVariableValue('G', "b"));
    EXPECT_STREQ(m_executor.GetStringVariableValue('G', "s"), "abc");
    EXPECT_EQ(m_executor.GetVariableType('G', "none"), 'X');
    EXPECT_FALSE(m_executor.IsVariable('G', "none"));
    EXPECT_EQ(m_executor.GetVariableHandle('G', "none"), 0u);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorDivisionByZero);
    // The complex read reports success as a bool, so it clears; either part may be skipped.
    double dImag = 0.0;
    // nullptr for the real part skips that output, while the imaginary part is still written.
    EXPECT_TRUE(m_executor.GetComplexVariableValue('G', "c", nullptr, &dImag));
    EXPECT_EQ(dImag, 2.0);
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);

    // As with the sets, each call returns true when the read fails as wanted and gives the neutral
    // value: 0.0, false or nullptr.
    ExpectFailures(m_executor, {
        {"number of complex", [](CQXExecutor& e) { return e.GetNumericVariableValue('G', "c") == 0.0; },
         kErrorTypeMismatch},
        {"number of missing", [](CQXExecutor& e) { return e.GetNumericVariableValue('G', "none") == 0.0; },
         kErrorNotDefined},
        {"boolean of number", [](CQXExecutor& e) { return !e.GetBooleanVariableValue('G', "n"); }, kErrorTypeMismatch},
        {"boolean of array", [](CQXExecutor& e) { return !e.GetBooleanVariableValue('G', "ba"); },
         kErrorIndexOutOfBounds},
        // The type is tested before the shape.
        {"number of boolean array", [](CQXExecutor& e) { return e.GetNumericVariableValue('G', "ba") == 0.0; },
         kErrorTypeMismatch},
        {"string of number", [](CQXExecutor& e) { return e.GetStringVariableValue('G', "n") == nullptr; },
         kErrorTypeMismatch},
        {"complex of number",
         [](CQXExecutor& e) {
             // Both outputs start at 7.0, so the check can show that a refused complex read writes
             // neither of them.
             double dReal = 7.0;
             double dImag = 7.0;
             return !e.GetComplexVariableValue('G', "n", &dReal, &dImag) && dReal == 7.0 && dImag == 7.0;
         },
         kErrorTypeMismatch},
    });
}

TEST_F(ContextVariablesTest, StringsAreClearedAndCutToTheirCapacity)
{
    // A capacity of eight holds seven characters and the terminator.
    ASSERT_NE(m_executor.CrtStringVariable('G', "s", 8, "hello"), 0u);
    // The pointer is taken once and the following checks read through it, which shows that the
    // sets write in place into the same storage.
    char* pszText = m_executor.GetStringVariableValue('G', "s");
    ASSERT_NE(pszText, nullptr);
    EXPECT_STREQ(pszText, "hello");
    EXPECT_TRUE(m_executor.SetStringVariable('G', "s", "ab"));
    EXPECT_STREQ(pszText, "ab");  // the variable's own storage
    // The bytes after the new terminator are all zero, so a set clears the whole buffer and not
    // just the first byte past the text.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(pszText[i], '\0') << i;
    // Twelve characters are cut to the seven that fit before the terminator: "abcdefg".
    EXPECT_TRUE(m_executor.SetStringVariable('G', "s", "abcdefghijkl"));
    EXPECT_STREQ(pszText, "abcdefg");
    // A null text stores the empty string and is not refused.
    EXPECT_TRUE(m_executor.SetStringVariable('G', "s", nullptr));
    EXPECT_STREQ(pszText, "");

    struct Case { const char* pszName; long lLength; const char* pszInitial; long lCapacity; const char* pszStored; };
    // "cut" keeps three characters in a capacity of four, "one byte" has room only for the
    // terminator, and a length of zero or below falls back to kDefaultStringCapacity.
    const Case kCases[] = {
        {"cut", 4, "abcdef", 4, "abc"},
        {"null", 4, nullptr, 4, ""},
        {"one byte", 1, "abc", 1, ""},
        {"default", 0, "abc", CQXDatum::kDefaultStringCapacity, "abc"},
        {"negative", -3, "abc", CQXDatum::kDefaultStringCapacity, "abc"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CQXDatum* pDatum = DatumOf(m_executor.CrtStringVariable('G', c.pszName, c.lLength, c.pszInitial));
        ASSERT_NE(pDatum, nullptr);
        // GetAtomSize reports the capacity that was actually given to the datum.
        EXPECT_EQ(pDatum->GetAtomSize(), c.lCapacity);
        EXPECT_STREQ(m_executor.GetStringVariableValue('G', c.pszName), c.pszStored);
    }
}

TEST_F(ContextVariablesTest, LinkedVariablesAreTheHostsMemory)
{
    double dNumber = 1.5;
    double adComplex[2] = {1.0, 2.0};
    bool bBoolean = false;
    // Six bytes, so a linked set keeps at most five characters.
    char szText[6] = "abc";
    ASSERT_TRUE(m_executor.LinkNumericVariable('G', "d", &dNumber));
    ASSERT_TRUE(m_executor.LinkComplexVariable('G', "z", adComplex));
    ASSERT_TRUE(m_executor.LinkBooleanVariable('G', "b", &bBoolean));
    ASSERT_TRUE(m_executor.LinkStringVariable('G', "t", szText, sizeof szText));
    // A linked variable does not own its value, while the created variables of the storage test
    // do.
    EXPECT_FALSE(DatumOf(m_executor.GetVariableHandle('G', "d"))->OwnsValue());

    // The host's changes are seen at once.
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "d"), 1.5);
    dNumber = 2.5;
    adComplex[1] = 5.0;
    bBoolean = true;
    std::strcpy(szText, "xy");
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "d"), 2.5);
    ExpectComplexValue(m_executor, "z", 1.0, 5.0);
    EXPECT_TRUE(m_executor.GetBooleanVariableValue('G', "b"));
    // The read returns the host's own buffer, compared by pointer and not by content.
    EXPECT_EQ(m_executor.GetStringVariableValue('G', "t"), szText);

    // The sets write into it.
    EXPECT_TRUE(m_executor.SetNumericVariable('G', "d", 3.5));
    EXPECT_EQ(dNumber, 3.5);
    // The real set writes only the first slot of the pair, so the imaginary 5.0 written by the
    // host stays.
    EXPECT_TRUE(m_executor.SetRealVariable('G', "z", 7.0));
    EXPECT_EQ(adComplex[0], 7.0);
    EXPECT_EQ(adComplex[1], 5.0);
    EXPECT_TRUE(m_executor.SetComplexVariable('G', "z", -1.0, -2.0));
    EXPECT_EQ(adComplex[0], -1.0);
    EXPECT_EQ(adComplex[1], -2.0);
    EXPECT_TRUE(m_executor.SetBooleanVariable('G', "b", false));
    EXPECT_FALSE(bBoolean);
    EXPECT_TRUE(m_executor.SetStringVariable('G', "t", "abcdefgh"));
    EXPECT_STREQ(szText, "abcde");  // length - 1 characters and the terminator

    // Deleting leaves the host's memory alone.
    EXPECT_EQ(m_executor.DeleteVariable('G', "d"), 0);
    // The delete removes the variable, yet the host's double keeps the last value set through it.
    EXPECT_EQ(dNumber, 3.5);
}

TEST_F(ContextVariablesTest, LinkingNeedsHostMemoryAndAStringLength)
{
    char szText[4] = "";
    // A buffer with a length of zero or below is refused with kErrorIndexOutOfBounds, while a
    // missing buffer or missing pointer of any type is refused with kErrorObjectNotFound.
    ExpectFailures(m_executor, {
        {"length 0", [&](CQXExecutor& e) { return !e.LinkStringVariable('G', "t", szText, 0); },
         kErrorIndexOutOfBounds},
        {"negative length", [&](CQXExecutor& e) { return !e.LinkStringVariable('G', "t", szText, -4); },
         kErrorIndexOutOfBounds},
        {"no buffer", [](CQXExecutor& e) { return !e.LinkStringVariable('G', "t", nullptr, 4); },
         kErrorObjectNotFound},
        {"no double", [](CQXExecutor& e) { return !e.LinkNumericVariable('G', "t", nullptr); }, kErrorObjectNotFound},
        {"no pair", [](CQXExecutor& e) { return !e.LinkComplexVariable('G', "t", nullptr); }, kErrorObjectNotFound},
        {"no bool", [](CQXExecutor& e) { return !e.LinkBooleanVariable('G', "t", nullptr); }, kErrorObjectNotFound},
    });
    // None of the refused links left a symbol in the table.
    EXPECT_EQ(m_executor.GetSymbolTable()->GetSymbolCount(), 0);
    // A length of one, which leaves room only for the terminator, is the smallest length accepted.
    EXPECT_TRUE(m_executor.LinkStringVariable('G', "t", szText, 1));
}

TEST_F(ContextVariablesTest, TypeLettersAndQueries)
{
    const long alSizes[] = {2};
    ASSERT_NE(m_executor.CrtNumericVariable('G', "n", 1.0), 0u);
    ASSERT_NE(m_executor.CrtComplexVariable('G', "c", 1.0, 1.0), 0u);
    ASSERT_NE(m_executor.CrtBooleanVariable('G', "b", true), 0u);
    ASSERT_NE(m_executor.CrtStringVariable('G', "s", 4, ""), 0u);
    ASSERT_NE(m_executor.CrtStringArray('G', "sa", 4, 1, alSizes), 0u);
    // Created in the cosmic table, yet the 'L' queries below find it, because local letters fall
    // through to that table.
    ASSERT_NE(m_executor.CrtComplexArray('C', "ca", 1, alSizes), 0u);

    struct Case { const char* pszName; char cType; bool bArray; };
    const Case kCases[] = {
        {"n", 'N', false}, {"c", 'C', false}, {"b", 'B', false}, {"s", 'S', false},
        {"sa", 'S', true}, {"ca", 'C', true}, {"none", 'X', false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // 'X' is the type letter for a name that no scope finds, so every other letter means the
        // variable exists.
        bool bExists = c.cType != 'X';
        EXPECT_EQ(m_executor.GetVariableType('L', c.pszName), c.cType);
        EXPECT_EQ(m_executor.IsVariable('L', c.pszName), bExists);
        EXPECT_EQ(m_executor.IsArray('L', c.pszName), c.bArray);
        EXPECT_EQ(m_executor.IsSymbol('L', c.pszName), bExists);
        unsigned long long ullHandle = m_executor.GetVariableHandle('L', c.pszName);
        EXPECT_EQ(ullHandle != 0, bExists);
        // For a missing name the handle is 0, and asking the type of that handle also gives 'X'.
        EXPECT_EQ(m_executor.GetVariableTypeByHandle(ullHandle), c.cType);
    }
    // Handles are stable and reserve nothing.
    unsigned long long ullHandle = m_executor.GetVariableHandle('G', "n");
    EXPECT_EQ(m_executor.GetVariableHandle('G', "n"), ullHandle);
    // Asking for a handle takes no reference, so the variable stays deletable; the count stays at
    // zero.
    EXPECT_EQ(DatumOf(ullHandle)->GetRefCount(), 0);
    // Other cell types have no letter.
    DatumOf(ullHandle)->SetDatumType(eQXTypeDate);
    EXPECT_EQ(m_executor.GetVariableType('G', "n"), 'X');

    // Symbols are variables or operator tokens of the scope.
    EXPECT_TRUE(m_executor.IsSymbol('G', "pi"));   // the context's own list
    EXPECT_TRUE(m_executor.IsSymbol('C', "sin"));  // the cosmic list
    // 'G' looks only at the context's own list, so the cosmic "sin" is not a symbol for it.
    EXPECT_FALSE(m_executor.IsSymbol('G', "sin"));
    // 'C' does not see the context's variable "n".
    EXPECT_FALSE(m_executor.IsSymbol('C', "n"));
    EXPECT_FALSE(m_executor.IsSymbol('L', "none"));
}

TEST_F(ContextVariablesTest, NamesOfUpTo128CharactersAreTaken)
{
    // A name of exactly kMaxSymbolNameLength characters is taken; one character more is refused
    // with kErrorOverflow.
    const std::string longest(CQXSymbolTable::kMaxSymbolNameLength, 'n');
    const std::string tooLong(CQXSymbolTable::kMaxSymbolNameLength + 1, 'm');
    for (const Maker& m : kMakers) {
        SCOPED_TRACE(m.pszKind);
        std::string name = longest;
        // The maker's index in kMakers, 0 to 7, makes the first letters 'a' to 'h', so the eight
        // names of the longest length never collide.
        name[0] = 'a' + static_cast<char>(&m - kMakers);
        EXPECT_TRUE(m.pfnMake(m_executor, m_host, 'G', name.c_str()));
        EXPECT_TRUE(m_executor.IsVariable('G', name.c_str()));
        // The count taken here must not change through the three refused makes below.
        long lCount = m_executor.GetSymbolTable()->GetSymbolCount();

        struct Case { const char* pszName; long lError; };
        // An empty name and a null name are both refused with kErrorNotDefined, and IsVariable
        // also answers false for either.
        const Case kCases[] = {{tooLong.c_str(), kErrorOverflow}, {"", kErrorNotDefined}, {nullptr, kErrorNotDefined}};
        for (const Case& c : kCases) {
            EXPECT_FALSE(m.pfnMake(m_executor, m_host, 'G', c.pszName));
            EXPECT_EQ(m_executor.GetLastErrorID(), c.lError);
            EXPECT_FALSE(m_executor.IsVariable('G', c.pszName));
        }
        EXPECT_EQ(m_executor.GetSymbolTable()->GetSymbolCount(), lCount);
    }
}

TEST_F(ContextVariablesTest, AVariableNoParsedExpressionUsesCanBeDeleted)
{
    unsigned long long ullHandle = m_executor.CrtNumericVariable('G', "x", 1.0);
    ASSERT_NE(ullHandle, 0u);
    // The planted error shows that a successful delete resets it to zero.
    m_executor.SetLastError(kErrorDivisionByZero);
    EXPECT_EQ(m_executor.DeleteVariable('G', "x"), 0);
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
    EXPECT_FALSE(m_executor.IsVariable('G', "x"));
    // After the delete the handle no longer leads to any object and is not a variable handle.
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), nullptr);
    EXPECT_FALSE(m_executor.IsVariableHandle(ullHandle));
    // A second delete both returns and records kErrorObjectNotFound.
    EXPECT_EQ(m_executor.DeleteVariable('G', "x"), kErrorObjectNotFound);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorObjectNotFound);

    // A kept parsed expression holds a reference on each variable it uses.
    CQXDatum* pDatum = DatumOf(m_executor.CrtNumericVariable('G', "used", 2.0));
    ASSERT_NE(pDatum, nullptr);
    // A reserved reference stands for a kept parsed expression's hold, so the delete is refused
    // with kErrorVariableInUse and the value 2.0 stays readable until the reference is released.
    pDatum->ReserveRef();
    EXPECT_EQ(m_executor.DeleteVariable('G', "used"), kErrorVariableInUse);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorVariableInUse);
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "used"), 2.0);
    pDatum->ReleaseRef();
    EXPECT_EQ(m_executor.DeleteVariable('G', "used"), 0);
    EXPECT_FALSE(m_executor.IsVariable('G', "used"));
}

TEST_F(ContextVariablesTest, DeletingReadsOnlyTheTableTheScopeStoresIn)
{
    ASSERT_NE(m_executor.CrtNumericVariable('C', "both", 1.0), 0u);
    ASSERT_NE(m_executor.CrtNumericVariable('G', "both", 2.0), 0u);
    ASSERT_NE(m_executor.CrtNumericVariable('C', "cosmic", 3.0), 0u);

    EXPECT_EQ(m_executor.DeleteVariable('L', "cosmic"), kErrorObjectNotFound);  // no fall-through
    EXPECT_EQ(m_executor.DeleteVariable('G', "cosmic"), kErrorObjectNotFound);
    EXPECT_TRUE(m_executor.IsVariable('C', "cosmic"));
    // Deleting under 'C' removes only the cosmic "both", and the global "both" still reads 2.0.
    EXPECT_EQ(m_executor.DeleteVariable('C', "both"), 0);
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "both"), 2.0);
    EXPECT_FALSE(m_executor.IsVariable('C', "both"));
    // 'D' deletes from the context's table, so the global "both" goes, and with the cosmic one
    // already gone 'L' finds nothing.
    EXPECT_EQ(m_executor.DeleteVariable('D', "both"), 0);
    EXPECT_FALSE(m_executor.IsVariable('L', "both"));
}

TEST_F(ContextVariablesTest, DeletingByHandleRemovesExactlyThatValue)
{
    unsigned long long ullHandle = m_executor.CrtNumericVariable('G', "x", 1.0);
    unsigned long long ullCosmic = m_executor.CrtNumericVariable('C', "c", 1.0);
    EXPECT_EQ(m_executor.DeleteVariableByHandle(ullHandle), 0);
    EXPECT_FALSE(m_executor.IsVariable('G', "x"));
    EXPECT_EQ(m_executor.DeleteVariableByHandle(ullCosmic), 0);
    EXPECT_FALSE(m_executor.IsVariable('C', "c"));

    struct Case { const char* pszName; unsigned long long ullHandle; long lError; };
    // A stale handle or handle 0 gives kErrorObjectNotFound, while the handles of the context and
    // of its symbol table, which are live objects but not variables, give kErrorNotDefined.
    const Case kCases[] = {
        {"stale", ullHandle, kErrorObjectNotFound},
        {"none", 0, kErrorObjectNotFound},
        {"context", m_executor.GetObjectHandle(), kErrorNotDefined},
        {"symbol table", m_executor.GetSymbolTable()->GetObjectHandle(), kErrorNotDefined},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(m_executor.DeleteVariableByHandle(c.ullHandle), c.lError);
        EXPECT_EQ(m_executor.GetLastErrorID(), c.lError);
    }
    // Deleting the context's own handle is refused and leaves the context initialised.
    EXPECT_TRUE(m_executor.IsInitialized());

    // In use, then released.
    CQXDatum* pDatum = DatumOf(m_executor.CrtNumericVariable('G', "used", 1.0));
    pDatum->ReserveRef();
    // Deleting by handle follows the same reference rule as deleting by name.
    EXPECT_EQ(m_executor.DeleteVariableByHandle(pDatum->GetObjectHandle()), kErrorVariableInUse);
    pDatum->ReleaseRef();
    EXPECT_EQ(m_executor.DeleteVariableByHandle(pDatum->GetObjectHandle()), 0);

    // A variable of another context is not in this context's table, and this
    // context's variable of the same name stays.
    CQXExecutor other;
    ASSERT_TRUE(other.Initialize());
    unsigned long long ullOther = other.CrtNumericVariable('G', "same", 5.0);
    ASSERT_NE(m_executor.CrtNumericVariable('G', "same", 6.0), 0u);
    // The other context's variable is not in this context's table, so it is not found even though
    // a variable of the same name exists here; both values stay as they were.
    EXPECT_EQ(m_executor.DeleteVariableByHandle(ullOther), kErrorObjectNotFound);
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "same"), 6.0);
    EXPECT_EQ(other.GetNumericVariableValue('G', "same"), 5.0);
    EXPECT_EQ(other.DeleteVariableByHandle(ullOther), 0);
}

TEST(ContextVariables, AContextThatIsNotInitialisedHoldsNoVariables)
{
    CQXExecutor executor;
    EXPECT_EQ(executor.CrtNumericVariable('G', "x", 1.0), 0u);
    EXPECT_EQ(executor.GetLastErrorID(), kErrorNotInitialized);
    // The cosmic table is also refused while the context is not initialised.
    EXPECT_EQ(executor.CrtNumericVariable('C', "x", 1.0), 0u);
    EXPECT_EQ(executor.GetLastErrorID(), kErrorNotInitialized);
    EXPECT_FALSE(executor.SetNumericVariable('L', "x", 1.0));
    // A set reports kErrorNotDefined rather than kErrorNotInitialized, because it only looks up a
    // name that cannot exist.
    EXPECT_EQ(executor.GetLastErrorID(), kErrorNotDefined);
    EXPECT_FALSE(executor.IsVariable('L', "x"));
    EXPECT_EQ(executor.DeleteVariable('G', "x"), kErrorObjectNotFound);
}

TEST_F(ContextVariablesTest, AVariableWithoutMemoryIsNotMade)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    // A capacity of 2^60 bytes cannot be allocated, so the make returns 0 with kErrorOutOfMemory
    // and leaves no symbol behind.
    EXPECT_EQ(m_executor.CrtStringVariable('G', "huge", 1L << 60, "abc"), 0u);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorOutOfMemory);
    EXPECT_FALSE(m_executor.IsVariable('G', "huge"));
    EXPECT_EQ(m_executor.GetSymbolTable()->GetSymbolCount(), 0);
#endif
}

}  // namespace
