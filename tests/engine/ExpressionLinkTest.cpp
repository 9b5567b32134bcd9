// The link pass: the links of if, while, select, break, continue and goto as they
// nest, the structures it refuses, and the limits of its arrays. The keywords are
// stand-ins from the test factory, so only the links the pass sets are seen.

#include "ExpressionFixture.h"

#include "QXErrorID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The links of one operator: top, skip, true, false.
struct SLinks {
    long lTop;
    long lSkip;
    long lTrue;
    long lFalse;
    bool operator==(const SLinks&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SLinks& links)
{
    return os << "{top " << links.lTop << ", skip " << links.lSkip << ", true " << links.lTrue << ", false "
              << links.lFalse << "}";
}

class ExpressionLink : public ::testing::Test {
protected:
    ExpressionLink()
        : m_factory(*m_context)
    {
    }

    // Builds and links the postfix text; its error state is the link's outcome.
    std::unique_ptr<CQXExpression> Link(const std::string& strPostfix)
    {
        return m_context.Build(strPostfix.c_str(), false, &m_factory);
    }

    static SLinks LinksOf(const CQXExpression& expression, long i)
    {
        const CQXOperator* pOperator = expression.GetOperatorByIndex(i);
        return {pOperator->GetTopLink(), pOperator->GetSkipLink(), pOperator->GetTrueLink(),
                pOperator->GetFalseLink()};
    }

    static const CQXOperator* TopOperatorOf(const CQXExpression& expression, long i)
    {
        return expression.GetOperatorByIndex(i)->GetTopLinkOperator();
    }

    CTestContext m_context;
    CStandInFactory m_factory;
};

TEST_F(ExpressionLink, IfThenElseEnd)
{
    std::string strPostfix = m_context.Convert("if (c) then a; else b; end");
    ASSERT_EQ(strPostfix, "@c!5001.1!5003.0@a;!5004.0@b;!5021.0;");
    auto pExpression = Link(strPostfix);  // 0 if, 1 then, 2 else, 3 end
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pExpression, 0), (SLinks{0, 3, 2, 3}));
    EXPECT_EQ(LinksOf(*pExpression, 1), (SLinks{0, 2, -1, -1}));
    EXPECT_EQ(LinksOf(*pExpression, 2), (SLinks{0, 3, -1, -1}));
    EXPECT_EQ(LinksOf(*pExpression, 3), (SLinks{0, 4, -1, -1}));
    for (long i = 1; i <= 3; ++i)
        EXPECT_EQ(TopOperatorOf(*pExpression, i), pExpression->GetOperatorByIndex(0));
}

TEST_F(ExpressionLink, IfWithoutElseGoesToItsEndWhenTheConditionFails)
{
    auto pExpression = Link("@c!5001.1!5003.0@a;!5021.0;");  // 0 if, 1 then, 2 end
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pExpression, 0), (SLinks{0, 2, 2, -1}));
    EXPECT_EQ(LinksOf(*pExpression, 1), (SLinks{0, 2, -1, -1}));
}

TEST_F(ExpressionLink, UnclosedStructureSkipsToTheEndOfTheExpression)
{
    auto pExpression = Link("@c!5001.1!5003.0@a;#d1#d2!1101.2;");  // 0 if, 1 then, 2 "+"
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pExpression, 0).lSkip, 3);
    EXPECT_EQ(LinksOf(*pExpression, 1).lSkip, 3);
    EXPECT_EQ(LinksOf(*pExpression, 2), (SLinks{-1, 3, -1, -1}));  // not a keyword
}

TEST_F(ExpressionLink, WhileDoNext)
{
    std::string strPostfix = m_context.Convert("while (x) do y; next");
    ASSERT_EQ(strPostfix, "!5011.0@x!5014.1@y;!5022.0;");
    auto pExpression = Link(strPostfix);  // 0 while, 1 do, 2 next
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pExpression, 0), (SLinks{0, 3, -1, -1}));
    EXPECT_EQ(LinksOf(*pExpression, 1), (SLinks{0, 3, -1, -1}));
    EXPECT_EQ(LinksOf(*pExpression, 2), (SLinks{0, 1, -1, -1}));
    EXPECT_EQ(TopOperatorOf(*pExpression, 2), pExpression->GetOperatorByIndex(0));
    EXPECT_TRUE(pExpression->GetOperatorByIndex(1)->GetConditionSense());

    auto pUntil = Link("!5012.0@x!5014.1@y;!5022.0;");
    ASSERT_EQ(pUntil->GetErrorState(), 0);
    EXPECT_FALSE(pUntil->GetOperatorByIndex(1)->GetConditionSense());
}

TEST_F(ExpressionLink, SelectCaseDefault)
{
    // 0 select, 1 case, 2 case, 3 default, 4 end
    auto pExpression = Link("@x!5041.1#d1!5042.1@a;#d2!5042.1@b;!5043.0@c;!5021.0;");
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pExpression, 0), (SLinks{0, 4, -1, 3}));
    EXPECT_EQ(LinksOf(*pExpression, 1), (SLinks{0, 2, -1, -1}));
    EXPECT_EQ(LinksOf(*pExpression, 2), (SLinks{0, 3, -1, -1}));
    EXPECT_EQ(LinksOf(*pExpression, 3), (SLinks{0, 4, -1, -1}));
    EXPECT_EQ(pExpression->GetOperatorByIndex(0)->GetBranchCount(), 2);
    // The synonyms when, is and otherwise link alike.
    auto pSynonyms = Link("@x!5044.1#d1!5045.1@a;!5046.0@c;!5021.0;");
    ASSERT_EQ(pSynonyms->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pSynonyms, 0), (SLinks{0, 3, -1, 2}));
}

TEST_F(ExpressionLink, BreakAndContinueFindTheirTargets)
{
    // 0 while, 1 do, 2 if, 3 then, 4 break, 5 end, 6 next: the break leaves the while.
    auto pBreak = Link("!5011.0@x!5014.1@c!5001.1!5003.0!5051.0;!5021.0;!5022.0;");
    ASSERT_EQ(pBreak->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pBreak, 4), (SLinks{0, 7, -1, -1}));
    // 0 while, 1 do, 2 select, 3 case, 4 continue, 5 end, 6 next: to the while itself.
    auto pContinue = Link("!5011.0@x!5014.1@s!5041.1#d1!5042.1!5052.0;!5021.0;!5022.0;");
    ASSERT_EQ(pContinue->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pContinue, 4), (SLinks{0, 0, -1, -1}));
    // A break in a select goes to its end.
    auto pSelect = Link("@s!5041.1#d1!5042.1!5051.0;!5021.0;");
    ASSERT_EQ(pSelect->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pSelect, 2), (SLinks{0, 3, -1, -1}));
    // A break in a loop never closed goes to the end of the expression.
    auto pOpen = Link("!5011.0@x!5014.1!5051.0;");
    ASSERT_EQ(pOpen->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pOpen, 2).lSkip, 3);
}

TEST_F(ExpressionLink, GotoTakesTheLastLabelOfItsName)
{
    struct Case {
        const char* pszPostfix;
        std::vector<long> gotoTargets;  // per goto, in order
    };
    const Case kCases[] = {
        {"@L!5031.1;@L!5032.1;", {1}},
        {"@L!5031.1;@L!5031.1;@L!5032.1;", {2, 2}},
        {"@L!5031.1;@L!5032.1;@L!5032.1;", {2}},
        {"@L!5032.1;@M!5032.1;@L!5031.1;", {0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszPostfix);
        auto pExpression = Link(c.pszPostfix);
        ASSERT_EQ(pExpression->GetErrorState(), 0);
        std::vector<long> targets;
        for (long i = 0; i < pExpression->GetOperatorCount(); ++i)
            if (pExpression->GetOperatorByIndex(i)->GetOperatorID() == 5031)
                targets.push_back(pExpression->GetOperatorByIndex(i)->GetSkipLink());
        EXPECT_EQ(targets, c.gotoTargets);
    }
    EXPECT_EQ(Link("@M!5031.1;@L!5032.1;@N!5032.1;")->GetErrorState(), kErrorLabelNotDefined);
    EXPECT_EQ(Link("!5031.0;@L!5032.1;")->GetErrorState(), kErrorLabelNotDefined);
}

TEST_F(ExpressionLink, KeywordOutOfPlaceIsRefused)
{
    const char* const kCases[] = {
        "!5011.0@x!5014.1@y;!5021.0;",         // a while closed by end
        "@c!5001.1!5003.0@a;!5022.0;",         // an if closed by next
        "@c!5001.1!5003.0@a;!5003.0;",         // then after then
        "@c!5001.1!5004.0@b;!5021.0;",         // else without then
        "@x!5041.1!5043.0;!5043.0;!5021.0;",   // a second default
        "!5051.0;",                             // break outside a loop or select
        "@x!5041.1!5052.0;!5021.0;",           // continue in a select, no loop
        "!5052.0;",                             // continue with nothing open
        "!5003.0;", "@x!5014.1;", "!5021.0;", "!5022.0;", "#d1!5042.1;", "!5043.0;", "!5004.0;",
        "@c!5001.1!5014.1;",                    // do under an if
        "@x!5041.1!5003.0;",                    // then under a select
        "!5011.0!5042.0;",                      // case under a loop
    };
    for (const char* pszPostfix : kCases) {
        SCOPED_TRACE(pszPostfix);
        EXPECT_EQ(Link(pszPostfix)->GetErrorState(), kErrorInvocationFailed);
    }
}

// A clause that does not apply skips to the first step of the next case's value.
// Where those steps hold a keyword (the select, an earlier clause, another
// structure), that jump would go back or into another structure, and a run could
// go round for ever: such a case is refused.
TEST_F(ExpressionLink, ACaseWhoseValueStepsHoldAKeywordIsRefused)
{
    // 0 select, 1 case, 2 "+", 3 case, 4 end: the first case skips to the "+".
    auto pComputed = Link("@x!5041.1#d1!5042.1@a;#d1#d1!1101.2!5042.1@b;!5021.0;");
    ASSERT_EQ(pComputed->GetErrorState(), 0);
    EXPECT_EQ(LinksOf(*pComputed, 1).lSkip, 2);
    struct Case {
        const char* pszName;
        std::string strPostfix;
    };
    const Case kCases[] = {
        {"the select", m_context.Convert("x=1; y=2; case case select 3")},
        {"an earlier clause", "@x!5041.1#d1!5042.1!5042.1;!5021.0;"},
        {"a label", "@x!5041.1#d1!5042.1;@L!5032.1!5042.1;!5021.0;"},
        {"the end of an if", "@x!5041.1#d1!5042.1;@c!5001.1!5003.0;!5021.0!5042.1;!5021.0;"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(Link(c.strPostfix)->GetErrorState(), kErrorInvocationFailed) << c.strPostfix;
    }
}

// Without then, an if would have nowhere to go when its condition holds.
TEST_F(ExpressionLink, IfClosedByEndWithoutThenIsRefused)
{
    EXPECT_EQ(Link("@c!5001.1@a;!5021.0;")->GetErrorState(), kErrorInvocationFailed);
    EXPECT_EQ(Link("@c!5002.1@a;!5021.0;")->GetErrorState(), kErrorInvocationFailed);
    EXPECT_EQ(Link("@c!5002.1!5003.0@a;!5021.0;")->GetErrorState(), 0);
}

std::string Repeated(const std::string& strItem, int nTimes)
{
    std::string strText;
    for (int i = 0; i < nTimes; ++i)
        strText += strItem;
    return strText;
}

// The pass holds 31 open structures, 31 loops and selects, 32 labels and 32 gotos;
// text that needs more is refused and nothing is written past the arrays.
TEST_F(ExpressionLink, TextBeyondTheLinkArraysIsRefused)
{
    const long kOpen = CQXExpression::kMaxLinkEntries - 1;
    const long kListed = CQXExpression::kMaxLinkEntries;
    struct Case {
        const char* pszName;
        std::string strItem;
        long lLimit;
        std::string strTail;  // what the text needs after the repeated items
    };
    const Case kCases[] = {
        {"nested ifs", "@c!5001.1", kOpen, ""},
        {"nested loops", "!5011.0", kOpen, ""},
        {"nested selects", "@x!5041.1", kOpen, ""},
        {"labels", "@L!5032.1;", kListed, ""},
        {"gotos", "@L!5031.1;", kListed, "@L!5032.1;"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(Link(Repeated(c.strItem, c.lLimit) + c.strTail)->GetErrorState(), 0);
        EXPECT_EQ(Link(Repeated(c.strItem, c.lLimit + 1) + c.strTail)->GetErrorState(), kErrorInvocationFailed);
    }
    // Structures closed again free their entries.
    EXPECT_EQ(Link(Repeated("@c!5001.1!5003.0!5021.0;", 3 * kListed))->GetErrorState(), 0);
}

}  // namespace
