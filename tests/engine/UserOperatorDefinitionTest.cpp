// Defining user operators in a context: the checks and their IDs, the row a
// definition adds (ID, masks, precedence of the like-operator, parameters, body),
// the two parameter-list readers, bodies given later, deletion, and operator files.

#include "engine/UserOperatorFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using OperatorDefinition = UserOperatorTest;
using ParameterList = UserOperatorTest;
using OperatorDeletion = UserOperatorTest;
using OperatorFile = UserOperatorTest;

// One call to DefineOperator and the ID it must return, where 0 means the definition is accepted;
// a null member is passed to the call as null.
struct SDefinition {
    const char* pszWhat;
    char cScope;
    const char* pszName;
    const char* pszFix;
    const char* pszReturnType;
    const char* pszParameters;
    const char* pszBody;
    long lError;
};

// A name of 64 characters is accepted and one of 65 is refused, which puts the bound at 64. These
// strings are declared before kDefinitions, so they are constructed before their c_str() pointers
// are taken below.
const std::string kLongestName(64, 'n');
const std::string kTooLongName(65, 'n');

// All cases run in order in one context. The accepted "sin" and "later" therefore stay defined,
// and every refused case uses "f" or "sin", so no case depends on a row that an earlier refusal
// might have left.
const SDefinition kDefinitions[] = {
    {"a plain operator", 'G', "twice", "prefix", "number", "number x", "2*x", 0},
    {"the longest name", 'G', kLongestName.c_str(), "prefix", "number", nullptr, "1", 0},
    {"no body declares it", 'G', "later", "infix", "void", "number a, number b", nullptr, 0},
    {"a name the context's list lacks", 'G', "sin", "prefix", "number", "number x", "x", 0},
    {"no name", 'G', nullptr, "prefix", "number", nullptr, "1", kErrorNoOperatorName},
    {"an empty name", 'G', "", "prefix", "number", nullptr, "1", kErrorNoOperatorName},
    {"a name too long", 'G', kTooLongName.c_str(), "prefix", "number", nullptr, "1", kErrorOperatorNameTooLong},
    {"a cosmic name", 'C', "sin", "prefix", "number", "number x", "x", kErrorOperatorExists},
    {"a name of the context's list", 'G', "last", "nofix", "number", nullptr, "1", kErrorOperatorExists},
    {"no fix", 'G', "f", nullptr, "number", nullptr, "1", kErrorNoFixType},
    {"an unknown fix", 'G', "f", "circumfix", "number", nullptr, "1", kErrorInvalidFixType},
    {"no return type", 'G', "f", "prefix", nullptr, nullptr, "1", kErrorNoReturnType},
    {"an unknown return type", 'G', "f", "prefix", "integer", nullptr, "1", kErrorInvalidReturnType},
    {"an unknown parameter type", 'G', "f", "prefix", "number", "number x, integer y", "x", kErrorInvalidParameterType},
    {"a body that does not convert", 'G', "f", "prefix", "number", "number x", "(x+1", kErrorMissingRightParen},
    {"a blank body", 'G', "f", "prefix", "number", nullptr, "  ", kErrorBadExpression},
    {"an unknown operator in the body", 'G', "f", "prefix", "number", "number x", "x @@ 2", kErrorUnknownOperator},
};

TEST_F(OperatorDefinition, DefinitionsAreAcceptedOrRefusedWithTheirIDs)
{
    for (const SDefinition& c : kDefinitions) {
        SCOPED_TRACE(c.pszWhat);
        // The check on whether a row was added only holds for a name that had no row before. The
        // cosmic "sin" and the list's "last" already exist, so their rows must not be counted as
        // additions.
        bool bExisted = c.pszName && Row(c.pszName, c.cScope) != nullptr;
        // The like-operator is always null here, so each definition takes the default precedence.
        long lResult = m_context->DefineOperator(c.cScope, c.pszName, c.pszFix, c.pszReturnType, c.pszParameters,
                                                 nullptr, c.pszBody);
        // The returned ID and GetLastErrorID must agree, both for an acceptance (0) and for every
        // refusal.
        EXPECT_EQ(lResult, c.lError);
        EXPECT_EQ(m_context->GetLastErrorID(), c.lError);
        if (c.pszName && !bExisted) {
            EXPECT_EQ(Row(c.pszName, c.cScope) != nullptr, c.lError == 0) << "a refusal adds no row";
        }
        // Number also checks that the last error ID is 0, which shows a refusal's error does not
        // carry over into the next evaluation.
        EXPECT_EQ(Number("1 + 1"), 2.0);
    }
}

TEST_F(OperatorDefinition, AttachingChecksTheSameAndThenTheFunction)
{
    // The checks come in this order: name, return type, existing operator, function pointer,
    // parameter types. Each call below passes the earlier checks and fails the next one.
    EXPECT_EQ(m_context->AttachOperator('G', "", "prefix", "number", nullptr, nullptr, nullptr), kErrorNoOperatorName);
    EXPECT_EQ(m_context->AttachOperator('G', "f", "prefix", "real", nullptr, nullptr, nullptr),
              kErrorInvalidReturnType);
    EXPECT_EQ(m_context->AttachOperator('C', "+", "infix", "number", nullptr, nullptr, NoHost), kErrorOperatorExists);
    // "numbr" goes unreported here because the missing function pointer is found first. With
    // NoHost given on the next call, the same list fails on its type.
    EXPECT_EQ(m_context->AttachOperator('G', "f", "prefix", "number", "numbr", nullptr, nullptr),
              kErrorNoFunctionPointer);
    EXPECT_EQ(m_context->AttachOperator('G', "f", "prefix", "number", "numbr", nullptr, NoHost),
              kErrorInvalidParameterType);
    // None of the refused attachments left a row for "f".
    EXPECT_EQ(Row("f"), nullptr);
    EXPECT_EQ(m_context->AttachOperator('G', "f", "prefix", "number", "number x", nullptr, NoHost), 0);
    const CQXOpInfo* pRow = Row("f");
    ASSERT_NE(pRow, nullptr);
    // An attached operator's row holds the host function instead of a body, and it is not marked
    // recursive.
    EXPECT_EQ(pRow->m_pfnHostFunction, &NoHost);
    EXPECT_EQ(pRow->GetBody(), nullptr);
    EXPECT_FALSE(pRow->m_bRecursive);
}

TEST_F(OperatorDefinition, TheRowTakesANewIDOnlyPastTheChecksAndTheBody)
{
    ASSERT_EQ(Define("first", "number x", "x"), 0);
    long lFirst = Row("first")->m_lOperatorID;
    // User operators take IDs from kFirstExternalOperatorID upward.
    EXPECT_GE(lFirst, CQXExecutor::kFirstExternalOperatorID);
    EXPECT_EQ(Define("bad", "number x", "(x"), kErrorMissingRightParen);
    EXPECT_EQ(Define("first", "number x", "x"), kErrorOperatorExists);
    ASSERT_EQ(Define("second", "number x", "x"), 0);
    // Neither the failed body nor the duplicate name used up an ID, so the next accepted
    // definition takes lFirst + 1.
    EXPECT_EQ(Row("second")->m_lOperatorID, lFirst + 1);
}

TEST_F(OperatorDefinition, TheRowHoldsTheBodyAsPostfixTextAndItsFlags)
{
    ASSERT_EQ(Define("pow", "number first, number second", "first^second"), 0);
    const CQXOpInfo* pRow = Row("pow");
    ASSERT_NE(pRow, nullptr);
    // The row keeps the body in its converted postfix form, not the source text.
    EXPECT_STREQ(pRow->GetBody(), "@first@second!1401.2;");
    EXPECT_TRUE(pRow->m_bUserDefined);
    EXPECT_FALSE(pRow->m_bRecursive);
    EXPECT_EQ(pRow->m_eReturnType, eQXTypeNumber);
    // A named parameter list fixes the operand count, so the minimum and maximum both equal 2.
    EXPECT_EQ(pRow->m_lMinOperands, 2);
    EXPECT_EQ(pRow->m_lMaxOperands, 2);
    // Leaving out the body declares the operator for a body given later. Its row is flagged
    // recursive, has no body yet, and "void" becomes eQXTypeNone.
    ASSERT_EQ(Define("later", "number x", nullptr, "void"), 0);
    EXPECT_TRUE(Row("later")->m_bRecursive);
    EXPECT_EQ(Row("later")->GetBody(), nullptr);
    EXPECT_EQ(Row("later")->m_eReturnType, eQXTypeNone);
}

TEST_F(OperatorDefinition, AFailedBodyLeavesNoRowAndTheParseIndexInTheBody)
{
    EXPECT_EQ(Define("f", "number x", "x + (x * 2"), kErrorMissingRightParen);
    EXPECT_EQ(Row("f"), nullptr);
    // "x + (x * 2" is 10 characters long, so index 10 lies just past its final "2".
    EXPECT_EQ(m_context->GetLastParseIndex(), 10) << "just past the last token of the body";
    EXPECT_EQ(Define("g", "number x", "x $ 1"), kErrorUnknownOperator);
    // In "x $ 1" the unknown "$" sits at index 2, and the index is left at 3, just past it.
    EXPECT_EQ(m_context->GetLastParseIndex(), 3);
}

TEST_F(OperatorDefinition, EachFixTypeGetsTheMasksOfItsList)
{
    struct Case {
        const char* pszFix;
        char cScope;
        unsigned char ucPreceding;
        unsigned char ucFollowing;
        bool bRightAssociative;
        bool bEnclose;
    };
    // With implied multiplication on, a cosmic function word may follow an operand.
    const Case kCases[] = {
        {"prefix", 'G', 0x35, 0x76, true, false},
        {"prefix", 'C', 0x35 | 0x0A, 0x76, true, true},
        {"infix", 'G', 0xCA, 0x76, false, false},
        {"postfix", 'C', 0x4A, 0x79, false, false},
        {"nofix", 'G', 0x01, 0x01, false, false},
    };
    // The counter gives each case its own name: "opa", "opb", and so on through "ope".
    int nCase = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pszFix << " " << c.cScope);
        std::string strName = "op" + std::string(1, static_cast<char>('a' + nCase++));
        ASSERT_EQ(m_context->DefineOperator(c.cScope, strName.c_str(), c.pszFix, "number", nullptr, nullptr, "1"), 0);
        // Each row is looked up in the list it was defined in, the cosmic one for 'C'.
        const CQXOpInfo* pRow = Row(strName.c_str(), c.cScope);
        ASSERT_NE(pRow, nullptr);
        // A cosmic prefix operator gets the same following mask as a context one, but its
        // preceding mask gains 0x0A and its enclose flag is set.
        EXPECT_EQ(pRow->m_ucPrecedingMask, c.ucPreceding);
        EXPECT_EQ(pRow->m_ucFollowingMask, c.ucFollowing);
        EXPECT_EQ(pRow->m_bRightAssociative, c.bRightAssociative);
        EXPECT_EQ(pRow->m_bEnclose, c.bEnclose);
    }
}

TEST_F(OperatorDefinition, ANofixOperatorStandsOnlyAlone)
{
    // A nofix operator takes no operands, so its name alone evaluates its body.
    ASSERT_EQ(m_context->DefineOperator('G', "life", "nofix", "number", nullptr, nullptr, "42"), 0);
    EXPECT_EQ(Number("life"), 42.0);
    // Used as an operand of "=", the nofix operator leaves kErrorAddOperator, which Number checks.
    Number("x = life", kErrorAddOperator);
}

TEST_F(OperatorDefinition, ThePrecedenceIsThatOfTheFirstRowOfTheLikeOperator)
{
    // A context-level "sin" is defined first, so a later like-operator "sin" finds this row in the
    // context's list instead of the cosmic one.
    ASSERT_EQ(m_context->DefineOperator('G', "sin", "prefix", "number", "number x", "^", "x"), 0);
    struct Case { const char* pszLike; long lPrecedence; };
    const Case kCases[] = {
        {"-", 625},     // unary minus, loaded before the binary one
        {"+", 625},
        {"*", 613},
        {"=", 601},
        {"if", 1205},
        {"pi", 628},    // the context's list
        {"sin", 614},   // the context's own "sin" comes first
        {"cos", 620},
        {nullptr, 621},
        {"", 621},
        {"nosuch", 621},
    };
    // The names run "like0" to "like10"; each is infix with two parameters and a trivial body, so
    // only the like-operator varies.
    int nCase = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszLike ? c.pszLike : "(null)");
        std::string strName = "like" + std::to_string(nCase++);
        ASSERT_EQ(m_context->DefineOperator('G', strName.c_str(), "infix", "number", "number a, number b", c.pszLike,
                                            "a"),
                  0);
        // A null, empty or unknown like-operator all fall back to the same precedence, 621.
        EXPECT_EQ(Row(strName.c_str())->m_lPrecedence, c.lPrecedence);
    }
}

TEST_F(OperatorDefinition, AContextsOwnOperatorHidesTheCosmicOneOnlyThere)
{
    // A second context shows which definitions every context can see.
    CTestContext other;
    ASSERT_EQ(Define("triple", "number x", "x * 3", "number", 'C'), 0);
    // Defined with 'C', "triple" is found by the other context without any definition of its own
    // there.
    EXPECT_EQ(other->EvaluateToNumber("triple 3"), 9.0) << "a cosmic operator reaches every context";
    EXPECT_TRUE(other->IsOperator('C', "triple"));
    EXPECT_FALSE(other->IsOperator('G', "triple"));
    // A second cosmic definition of the same name is refused.
    EXPECT_EQ(Define("triple", "number x", "x", "number", 'C'), kErrorOperatorExists);
    // The context-level "triple" is accepted and hides the cosmic one only in this context. The
    // other context still gets 9 from the cosmic body.
    EXPECT_EQ(Define("triple", "number x", "x * 4"), 0) << "the context's list is looked at alone";
    EXPECT_EQ(Number("triple 3"), 12.0);
    EXPECT_EQ(other->EvaluateToNumber("triple 3"), 9.0);
}

// One parameter list, the radix mark of the context that reads it ('C' for comma, otherwise
// period), the parameters expected, and the ID expected.
struct SParameterCase {
    const char* pszList;
    char cRadixMark;
    std::vector<SParameter> expected;
    long lError;
};

// Each case is run through pfnDefine in one of two fresh contexts. Names "p0", "p1", and so on
// never repeat, even across the two contexts. A refusal must leave no row; an acceptance must give
// exactly the expected parameters and name block.
void ExpectParameters(const std::vector<SParameterCase>& cases,
                      long (*pfnDefine)(CQXExecutor&, const char* pszName, const char* pszList))
{
    CTestContext period;
    // With the comma as radix mark, "," belongs to numbers and ";" separates parameters.
    CTestContext comma([](CQXExecutor& e) { e.SetRadixMark('C'); });
    int nCase = 0;
    for (const SParameterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pszList ? c.pszList : "(null)") << " " << c.cRadixMark);
        CTestContext& context = c.cRadixMark == 'C' ? comma : period;
        std::string strName = "p" + std::to_string(nCase++);
        ASSERT_EQ(pfnDefine(*context, strName.c_str(), c.pszList), c.lError);
        // pRow starts null, so a name with no row compares equal to nullptr.
        CQXOpInfo* pRow = nullptr;
        context->GetOpInfoByName('G', strName.c_str(), &pRow);
        if (c.lError != 0) {
            EXPECT_EQ(pRow, nullptr);
            continue;
        }
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(ParametersOf(*pRow), c.expected);
        // The name block holds the names and their terminators, and one offset
        // more than names marks its end.
        long lNamesSize = 0;
        // For example, "first", "second" and "third" need 6 + 7 + 6 = 19 bytes.
        for (const SParameter& p : c.expected)
            lNamesSize += static_cast<long>(p.strName.size()) + 1;
        EXPECT_EQ(pRow->GetParameterNamesSize(), lNamesSize);
        if (!c.expected.empty()) {
            // The offset one past the last name equals the block size, so for "x" and "flag" the
            // offset at index 2 is 7.
            EXPECT_EQ(pRow->GetParameterNameOffset(static_cast<long>(c.expected.size())), lNamesSize);
        }
    }
}

// The other arguments are fixed, a prefix number operator with body "1", so only the list decides
// the result.
long DefineWith(CQXExecutor& context, const char* pszName, const char* pszList)
{
    return context.DefineOperator('G', pszName, "prefix", "number", pszList, nullptr, "1");
}

long AttachWith(CQXExecutor& context, const char* pszName, const char* pszList)
{
    // NoHost is passed so the function-pointer check passes and the list is what gets tested.
    return context.AttachOperator('G', pszName, "prefix", "number", pszList, nullptr, NoHost);
}

constexpr EQXDataType N = eQXTypeComplex;  // every number
constexpr EQXDataType S = eQXTypeHeapString;
constexpr EQXDataType B = eQXTypeBoolean;

// Builds "number a, number b, …" for nCount names. After "z" the names wrap to "az", "bz", and so
// on, so i = 31 gives "fz" and 32 names stay distinct.
std::string ListOf(int nCount)
{
    std::string strList;
    for (int i = 0; i < nCount; ++i)
        strList += (i ? ", number " : "number ") + std::string(1, static_cast<char>('a' + i % 26)) +
                   std::string(static_cast<std::size_t>(i / 26), 'z');
    return strList;
}

// Gives the same names as ListOf, each with type N, as the expected parameters for that list.
std::vector<SParameter> NumbersOf(int nCount)
{
    std::vector<SParameter> parameters;
    for (int i = 0; i < nCount; ++i)
        parameters.push_back({std::string(1, static_cast<char>('a' + i % 26)) +
                                  std::string(static_cast<std::size_t>(i / 26), 'z'),
                              N});
    return parameters;
}

TEST_F(ParameterList, ADefinitionReadsTypeWordsAndNames)
{
    // 32 parameters are accepted and 33 refused, which bounds a definition's list at 32.
    const std::string strThirtyTwo = ListOf(32);
    const std::string strThirtyThree = ListOf(33);
    // Names stop at a digit, so "x1" becomes "x". Type words are matched by case, so "Number" is
    // refused. An empty or null list gives no parameters.
    ExpectParameters(
        {
            {"number first, string second, boolean third", 'P', {{"first", N}, {"second", S}, {"third", B}}, 0},
            // In comma mode "," separates nothing: all after "first" is skipped.
            {"number first, string second, boolean third", 'C', {{"first", N}}, 0},
            {"number first; string second", 'C', {{"first", N}, {"second", S}}, 0},
            {"number x1, number y2", 'P', {{"x", N}, {"y", N}}, 0},
            {"  number\tx ,boolean  flag  ", 'P', {{"x", N}, {"flag", B}}, 0},
            // Before the name, separators are skipped too.
            {"number, string s", 'P', {{"string", N}}, 0},
            // A parameter without a name is dropped, its type word unchecked.
            {"number x, number", 'P', {{"x", N}}, 0},
            {"number x, numbr", 'P', {{"x", N}}, 0},
            {"number x, string ", 'P', {{"x", N}}, 0},
            {"numbr x", 'P', {}, kErrorInvalidParameterType},
            {"Number x", 'P', {}, kErrorInvalidParameterType},
            {"", 'P', {}, 0},
            {nullptr, 'P', {}, 0},
            {strThirtyTwo.c_str(), 'P', NumbersOf(32), 0},
            {strThirtyThree.c_str(), 'P', {}, kErrorInvalidParameterType},
        },
        DefineWith);
}

// The attached form's types: number 17, string 19, boolean 20, any 35.
constexpr EQXDataType AS = eQXTypeString;
constexpr EQXDataType A = eQXTypeAny;

// nCount unnamed parameters of one type, the form that an attachment's operand count produces.
std::vector<SParameter> Unnamed(EQXDataType eType, int nCount)
{
    return std::vector<SParameter>(static_cast<std::size_t>(nCount), SParameter{"", eType});
}

TEST_F(ParameterList, AnAttachmentReadsNamesOptionallyOrAnOperandRange)
{
    // In an attached list, names are optional and a bare count gives unnamed parameters. Two
    // counts give the greater number of parameters, in either order, and text after them is
    // ignored. A count typed "number" or "string" gives parameters of that type. A count above 32,
    // or one too large to read, is refused.
    ExpectParameters(
        {
            {"number first, string second, boolean third", 'P', {{"first", N}, {"second", AS}, {"third", B}}, 0},
            {"number a; string b", 'C', {{"a", N}, {"b", AS}}, 0},
            {"number, string", 'P', {{"", N}, {"", AS}}, 0},
            {"number", 'P', {{"", N}}, 0},
            {"numbr", 'P', {}, kErrorInvalidParameterType},
            {"number x, 5", 'P', {{"x", N}}, 0},  // a count after parameters is skipped
            {"2 4", 'P', Unnamed(A, 4), 0},
            {"4 2", 'P', Unnamed(A, 4), 0},
            {"number 3", 'P', Unnamed(N, 3), 0},
            {"string 1, 2", 'P', Unnamed(AS, 2), 0},
            {"1 3 extra", 'P', Unnamed(A, 3), 0},
            {"0", 'P', {}, 0},
            {"32", 'P', Unnamed(A, 32), 0},
            {"33", 'P', {}, kErrorInvalidParameterType},
            {"1 33", 'P', {}, kErrorInvalidParameterType},
            {"99999999999999999999999999", 'P', {}, kErrorInvalidParameterType},
            {"", 'P', {}, 0},
        },
        AttachWith);
}

TEST_F(ParameterList, AnOperandRangeGivesTheLeastAndGreatestCount)
{
    struct Case { const char* pszList; long lMin; long lMax; };
    // Two counts form a range in either order, one count gives an exact count, a named list gives
    // its length for both bounds, and a null list gives 0 to 0.
    const Case kCases[] = {{"2 4", 2, 4}, {"4 2", 2, 4}, {"3", 3, 3}, {"1 3 extra", 1, 3}, {"number a, number b", 2, 2},
                           {nullptr, 0, 0}};
    int nCase = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszList ? c.pszList : "(null)");
        std::string strName = "r" + std::to_string(nCase++);
        ASSERT_EQ(AttachWith(*m_context, strName.c_str(), c.pszList), 0);
        EXPECT_EQ(Row(strName.c_str())->m_lMinOperands, c.lMin);
        EXPECT_EQ(Row(strName.c_str())->m_lMaxOperands, c.lMax);
    }
}

TEST_F(OperatorDefinition, ABodyIsGivenLaterOnlyToAnOperatorDeclaredForIt)
{
    // "later" is declared for a body, "done" already has one, and "hosted" runs a host function.
    // Only "later" can take a body afterwards.
    ASSERT_EQ(Define("later", "number x", nullptr), 0);
    ASSERT_EQ(Define("done", "number x", "x"), 0);
    ASSERT_EQ(Attach("hosted", "number x", NoHost), 0);
    struct Case { char cScope; const char* pszName; const char* pszBody; long lError; };
    const Case kCases[] = {
        {'G', "nosuch", "x", kErrorObjectNotFound},
        {'C', "later", "x", kErrorObjectNotFound},  // it is in the context's list
        {'G', "done", "x", kErrorOperatorExists},
        {'G', "hosted", "x", kErrorNotRecursive},
        {'G', "later", nullptr, kErrorNoExpression},
        {'G', "later", "(x", kErrorMissingRightParen},
        {'L', "later", "x * 10", 0},  // any letter but 'C' finds the context's list
        {'G', "later", "x", kErrorOperatorExists},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cScope << " " << c.pszName);
        // This three-argument overload gives a body to a declared operator. The cases run in
        // order, so only the 'L' case succeeds, and the case after it finds the body already set.
        EXPECT_EQ(m_context->DefineOperator(c.cScope, c.pszName, c.pszBody), c.lError);
        EXPECT_EQ(m_context->GetLastErrorID(), c.lError);
    }
    EXPECT_STREQ(Row("later")->GetBody(), "@x#d10!1301.2;");
    EXPECT_TRUE(Row("later")->m_bRecursive) << "giving the body keeps the flag";
    // The body given later runs with x = 4 and returns 4 * 10 = 40.
    EXPECT_EQ(Number("later 4"), 40.0);
}

TEST_F(OperatorDeletion, OnlyOperatorsTheHostAddedAreDeleted)
{
    // "mine" goes into the context's list and "shared" into the cosmic one. Both were added by the
    // host, unlike "+" and "pi".
    ASSERT_EQ(Define("mine", "number x", "x"), 0);
    ASSERT_EQ(Define("shared", "number x", "x", "number", 'C'), 0);
    struct Case { char cScope; const char* pszName; long lError; };
    const Case kCases[] = {
        {'G', "+", kErrorObjectNotFound},  // the context's list has no "+"
        {'C', "+", kErrorDeleteNotAllowed},
        {'G', "pi", kErrorDeleteNotAllowed},
        {'C', "mine", kErrorObjectNotFound},
        {'X', "mine", 0},  // any letter but 'C' names the context's list
        {'G', "mine", kErrorObjectNotFound},
        {'C', "shared", 0},
        {'G', nullptr, kErrorObjectNotFound},
    };
    // The cases run in order: "mine" is deleted through 'X', so the 'G' attempt after it finds
    // nothing.
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cScope << " " << (c.pszName ? c.pszName : "(null)"));
        EXPECT_EQ(m_context->DeleteOperator(c.cScope, c.pszName), c.lError);
        EXPECT_EQ(m_context->GetLastErrorID(), c.lError);
    }
    // IsOperator reports neither name as an operator through 'L' after the deletions.
    EXPECT_FALSE(m_context->IsOperator('L', "mine"));
    EXPECT_FALSE(m_context->IsOperator('L', "shared"));
    // Once deleted, "mine" is read as a name again and, with no such variable, fails as not
    // defined.
    Number("mine 1", kErrorNotDefined);  // a name now, of no variable
    EXPECT_EQ(Number("2 + 2"), 4.0);
}

TEST_F(OperatorDeletion, ADeletedNameCanBeDefinedAgainUnderANewID)
{
    ASSERT_EQ(Define("f", "number x", "x + 1"), 0);
    // The old ID is kept to show that redefining the name does not reuse it.
    long lOld = Row("f")->m_lOperatorID;
    ASSERT_EQ(m_context->DeleteOperator('G', "f"), 0);
    ASSERT_EQ(Define("f", "number x", "x + 2"), 0);
    // The new definition gets an ID greater than the deleted one, and it runs its own body: 1 + 2
    // = 3.
    EXPECT_GT(Row("f")->m_lOperatorID, lOld);
    EXPECT_EQ(Number("f 1"), 3.0);
}

// A file of the test's own, removed afterwards.
class CTempFile {
public:
    // The file sits in the temporary directory and is named after this object's address, so
    // objects alive at the same time get distinct files. It is written in binary so the contents
    // reach the file byte for byte.
    explicit CTempFile(const std::string& strContents)
        : m_path(std::filesystem::temp_directory_path() /
                 ("kovra-op-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".qxo"))
    {
        std::ofstream(m_path, std::ios::binary) << strContents;
    }
    // The file is removed when the object goes, which ends each test's files with their scope.
    ~CTempFile() { std::filesystem::remove(m_path); }
    // m_strPath is initialised from m_path, so it must stay declared after m_path.
    const char* Path() const { return m_strPath.c_str(); }

private:
    std::filesystem::path m_path;
    std::string m_strPath = m_path.string();
};

TEST_F(OperatorFile, ABodyIsReadWholeFromAFile)
{
    // The file holds a comment line and two statements, and the whole file is read as the body.
    CTempFile file("// the sum of squares\n"
                   "s = first * first;\n"
                   "s + second * second\n");
    ASSERT_EQ(m_context->ReadOperator('G', "sumsq", "prefix", "number", "number first, number second", nullptr,
                                      file.Path()),
              0);
    // s = 3 * 3 = 9, then 9 + 4 * 4 = 25.
    EXPECT_EQ(Number("sumsq(3, 4)"), 25.0);
    // A null path declares the operator for a body given later, as a null body does in
    // DefineOperator.
    ASSERT_EQ(m_context->ReadOperator('G', "later", "prefix", "number", "number first, number second", nullptr,
                                      nullptr),
              0)
        << "no path declares the operator";
    EXPECT_TRUE(Row("later")->m_bRecursive);
    // The three-argument ReadOperator gives the declared operator its body, so later(1, 2) = 1 + 2
    // * 2 = 5.
    EXPECT_EQ(m_context->ReadOperator('G', "later", file.Path()), 0);
    EXPECT_EQ(Number("later(1, 2)"), 5.0);
    // Once the body is set, a second attempt is refused as existing, even with a null path.
    EXPECT_EQ(m_context->ReadOperator('G', "later", nullptr), kErrorOperatorExists);
}

TEST_F(OperatorFile, AFileThatCannotBeReadDefinesNothing)
{
    std::string strMissing = (std::filesystem::temp_directory_path() / "kovra-no-such-file.qxo").string();
    std::string strDirectory = std::filesystem::temp_directory_path().string();
    // A path that does not exist and a path that is a directory both fail as not found, and
    // neither leaves a row.
    for (const std::string& strPath : {strMissing, strDirectory}) {
        SCOPED_TRACE(strPath);
        EXPECT_EQ(m_context->ReadOperator('G', "f", "prefix", "number", nullptr, nullptr, strPath.c_str()),
                  kErrorObjectNotFound);
        EXPECT_EQ(m_context->GetLastErrorID(), kErrorObjectNotFound);
        EXPECT_EQ(Row("f"), nullptr);
    }
    // "later" is declared with no parameters and no body, so a later read can give it one.
    ASSERT_EQ(Define("later", nullptr, nullptr), 0);
    // A failed read leaves the declared operator without a body.
    EXPECT_EQ(m_context->ReadOperator('G', "later", strMissing.c_str()), kErrorObjectNotFound);
    EXPECT_EQ(Row("later")->GetBody(), nullptr);
}

TEST_F(OperatorFile, AFileOfSixteenMebibytesIsReadAndOneByteMoreIsNot)
{
    // 16 MiB is 16,777,216 bytes. The body below is kLimit - 1 spaces and a final '7', exactly
    // kLimit bytes.
    constexpr std::size_t kLimit = 16u * 1024 * 1024;
    std::string strBody(kLimit - 1, ' ');
    strBody += '7';
    {
        CTempFile file(strBody);
        EXPECT_EQ(m_context->ReadOperator('G', "big", "nofix", "number", nullptr, nullptr, file.Path()), 0);
    }
    // The file went when the inner scope ended, yet "big" still evaluates to 7, so the body was
    // held in the row and not reread.
    EXPECT_EQ(Number("big"), 7.0);
    // One more leading space makes kLimit + 1 bytes, which is refused as not found and adds no
    // row.
    strBody.insert(0, " ");
    CTempFile file(strBody);
    EXPECT_EQ(m_context->ReadOperator('G', "bigger", "nofix", "number", nullptr, nullptr, file.Path()),
              kErrorObjectNotFound);
    EXPECT_EQ(Row("bigger"), nullptr);
}

}  // namespace
