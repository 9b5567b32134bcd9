// Building an expression from postfix text: operators with their operands bound last
// first, literals, strings of counted bytes, names bound to parameters, own symbols,
// the context's and the cosmic table (holding a reference while the expression
// lives), new undefined names, and symbols confirmed into a scope.

#include "ExpressionFixture.h"

#include "QXErrorID.h"
#include "QXOpInfo.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each literal fills an operand item in text order. Each operator takes its operands from the
// items just before it, so the last operator written takes the results of the ones before it.
TEST(ExpressionBuild, OperatorsTakeTheirOperandsFromTheItemsBeforeThem)
{
    CTestContext context;
    ASSERT_TRUE(context.IsReady());
    // In the postfix text, '#d' items are number literals and ';' closes the text. The number
    // after the dot in an operator item is the operand count it states: 1101 and 1301 each take
    // two.
    std::string strPostfix = context.Convert("2*(3+4)");
    EXPECT_EQ(strPostfix, "#d2#d3#d4!1101.2!1301.2;");
    auto pExpression = context.Build(strPostfix.c_str());
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    // Operators are listed in the order their items appear, so the addition, written first, has
    // index 0.
    EXPECT_EQ(OperatorIDs(*pExpression), (std::vector<long>{kOpAddition, kOpMultiplication}));
    // Only the three literals count as operand items; an operator's result operand is not one of
    // them.
    ASSERT_EQ(pExpression->GetOperandItemCount(), 3);
    for (long i = 0; i < 3; ++i) {
        const CQXDatum* pLiteral = pExpression->GetOperandByIndex(i);
        EXPECT_TRUE(pLiteral->IsConstant() && pLiteral->IsIntegerLiteral() && pLiteral->IsTemporary());
        EXPECT_EQ(pLiteral->GetOwner(), pExpression.get());
    }
    const CQXOperator* pAddition = pExpression->GetOperatorByIndex(0);
    const CQXOperator* pMultiplication = pExpression->GetOperatorByIndex(1);
    // Trace: the addition takes items 1 and 2 (3 and 4); the multiplication takes item 0 (2) and
    // the addition's result in place of a fourth item.
    EXPECT_EQ(pAddition->GetOperandByIndex(0), pExpression->GetOperandByIndex(1));
    EXPECT_EQ(pAddition->GetOperandByIndex(1), pExpression->GetOperandByIndex(2));
    EXPECT_EQ(pMultiplication->GetOperandByIndex(0), pExpression->GetOperandByIndex(0));
    EXPECT_EQ(pMultiplication->GetOperandByIndex(1), pAddition->GetResultOperand());
    // An index below zero or at the count gives null for both operators and operands, rather than
    // an error.
    EXPECT_EQ(pExpression->GetOperatorByIndex(-1), nullptr);
    EXPECT_EQ(pExpression->GetOperatorByIndex(2), nullptr);
    EXPECT_EQ(pExpression->GetOperandByIndex(3), nullptr);

    ASSERT_EQ(pExpression->Resolve(), 0);
    // 3 + 4 = 7, then 2 * 7 = 14.
    EXPECT_EQ(ResultNumber(*pExpression), 14.0);
    EXPECT_EQ(pExpression->GetResultIndex(), -1);  // the run passed the last operator
}

// With no operator, the last operand item is itself the result.
TEST(ExpressionBuild, ResultOfTextWithoutOperatorsIsItsLastItem)
{
    CTestContext context;
    auto pLiteral = context.Build("#d5;");
    EXPECT_EQ(pLiteral->GetOperatorCount(), 0);
    ASSERT_EQ(pLiteral->Resolve(), 0);
    EXPECT_EQ(ResultNumber(*pLiteral), 5.0);

    auto pFraction = context.Build("#d2.5;");
    // A literal with a fractional part is still a constant but is not marked as an integer
    // literal.
    EXPECT_FALSE(pFraction->GetOperandByIndex(0)->IsIntegerLiteral());

    // Empty text and a null pointer both build an expression with no items and no error. GetResult
    // then answers false and writes null over the caller's pointer, which the sentinel's address
    // would otherwise show.
    for (const char* pszEmpty : {"", static_cast<const char*>(nullptr)}) {
        auto pEmpty = context.Build(pszEmpty);
        EXPECT_EQ(pEmpty->GetErrorState(), 0);
        EXPECT_EQ(pEmpty->Resolve(), 0);
        CQXDatum sentinel;
        CQXDatum* pResult = &sentinel;
        EXPECT_FALSE(pEmpty->GetResult(&pResult));
        EXPECT_EQ(pResult, nullptr);
    }
}

TEST(ExpressionBuild, StringItemIsExactlyItsCountedBytes)
{
    CTestContext context;
    // The 3 after '$' counts the bytes after the colon, so the inner ';' belongs to the value and
    // only the second ';' ends the item.
    auto pExpression = context.Build("$3:a;b;");
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    ASSERT_EQ(pExpression->GetOperandItemCount(), 1);
    const CQXDatum* pString = pExpression->GetOperandByIndex(0);
    EXPECT_EQ(pString->GetDataType(), eQXTypeString);
    EXPECT_STREQ(static_cast<const char*>(pString->GetValue()), "a;b");

    // The value keeps what its default capacity holds, less the terminator.
    std::string strLong(300, 'q');
    auto pLong = context.Build(("$300:" + strLong + ";").c_str());
    ASSERT_EQ(pLong->GetErrorState(), 0);
    // The count says 300 bytes but 255 are kept, so a long count cuts the value rather than
    // failing the build.
    EXPECT_EQ(std::strlen(static_cast<const char*>(pLong->GetOperandByIndex(0)->GetValue())), 255u);

    // A count that is missing or runs past the text misreads nothing.
    for (const char* pszBad : {"$9:ab;", "$:ab;", "$2ab;", "$99999999999999999999:a"}) {
        // The cases are a count larger than the two bytes given, an empty count, a missing colon,
        // and a count too large for a long with one byte after it.
        SCOPED_TRACE(pszBad);
        EXPECT_EQ(context.Build(pszBad)->GetErrorState(), kErrorBadExpression);
    }
}

TEST(ExpressionBuild, OperatorItemErrors)
{
    CTestContext context;
    struct Case {
        const char* pszPostfix;
        long lError;
    };
    // Operator IDs that no class serves (9999, 0 and one past the range of a long) all give the
    // same error. An operand count too large for a long reports out of memory instead.
    const Case kCases[] = {
        {"#d1#d2!2702.2;", kErrorUnimplementedOperator},  // the member operator has no class
        {"!9999;", kErrorUnimplementedOperator},
        {"!0;", kErrorUnimplementedOperator},
        {"!99999999999999999999999;", kErrorUnimplementedOperator},
        {"#d1!1101.2;", kErrorTooFewOperands},  // states more operands than the text gave
        {"#d1#d2!1101.99999999999999999999;", kErrorOutOfMemory},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszPostfix);
        EXPECT_EQ(context.Build(c.pszPostfix)->GetErrorState(), c.lError);
    }
    // The same addition with a count that matches its operands builds without error, so each
    // failure above comes from the item's own ID or count.
    EXPECT_EQ(context.Build("#d1#d2!1101.2;")->GetErrorState(), 0);
}

TEST(ExpressionBuild, OperatorItemWithoutCountGetsNoOperands)
{
    CTestContext context;
    CStandInFactory factory(*context);
    auto pExpression = context.Build("#d1;!5072;", false, &factory);  // clearerror
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    // The operator item carries no dot and count, so its operand capacity is zero. The literal
    // before it, closed by its own ';', is not taken.
    EXPECT_EQ(pExpression->GetOperatorByIndex(0)->GetOperandCapacity(), 0);
}

// A name is looked up in the context's table before the cosmic one, so the cosmic "g" is never
// bound.
TEST(ExpressionBuild, NamesBindToTheContextTableThenTheCosmicTableHoldingAReference)
{
    CTestContext context;
    CQXDatum* pGlobal = context.AddNumber("g", 2.0);
    CQXDatum* pCosmic = context.AddCosmicNumber("c", 3.0);
    CQXDatum* pShadowed = context.AddCosmicNumber("g", 100.0);
    ASSERT_TRUE(pGlobal && pCosmic && pShadowed);
    {
        auto pExpression = context.Build("@g@c!1101.2@g!1301.2;");
        ASSERT_EQ(pExpression->GetErrorState(), 0);
        EXPECT_EQ(pExpression->GetOperandByIndex(0), pGlobal);
        EXPECT_EQ(pExpression->GetOperandByIndex(1), pCosmic);
        EXPECT_EQ(pExpression->GetOperandByIndex(2), pGlobal);
        // The text names "g" twice, once per operand item, so the count is 2.
        EXPECT_EQ(pGlobal->GetRefCount(), 2);  // one per item bound to it
        EXPECT_EQ(pCosmic->GetRefCount(), 1);
        EXPECT_EQ(pShadowed->GetRefCount(), 0);
        ASSERT_EQ(pExpression->Resolve(), 0);
        // (g + c) * g = (2 + 3) * 2 = 10.
        EXPECT_EQ(ResultNumber(*pExpression), 10.0);
    }
    // Destroying the expression at the end of the block releases every reference its items took.
    EXPECT_EQ(pGlobal->GetRefCount(), 0);
    EXPECT_EQ(pCosmic->GetRefCount(), 0);
}

TEST(ExpressionBuild, NameNothingDefinesBecomesAnUndefinedValueThatVerificationRefuses)
{
    CTestContext context;
    // Alone, an unknown name builds without error.
    auto pName = context.Build("@nothing;");
    ASSERT_EQ(pName->GetErrorState(), 0);
    const CQXDatum* pValue = pName->GetOperandByIndex(0);
    EXPECT_TRUE(pValue->IsUndefined() && pValue->IsTemporary());
    EXPECT_STREQ(pValue->GetDatumName(), "nothing");
    EXPECT_EQ(pValue->GetDataType(), eQXTypeUndefined);
    // Used as an operand, the same undefined value fails verification while the text is built.
    EXPECT_EQ(context.Build("@nothing#d1!1101.2;")->GetErrorState(), kErrorNotDefined);
}

// A symbol hidden for deletion is found by name but handed out by no lookup; the
// name then stands for a new undefined value, and no reference is taken.
TEST(ExpressionBuild, HiddenSymbolBindsAsANewUndefinedValue)
{
    CTestContext context;
    CQXDatum* pHidden = context.AddNumber("h", 1.0);
    CQXDatum* pCosmicHidden = context.AddCosmicNumber("k", 1.0);
    CQXDatum* pBehind = context.AddCosmicNumber("h", 5.0);
    pHidden->DeleteOnRefCountZero(true);
    pCosmicHidden->DeleteOnRefCountZero(true);
    // The reserved reference keeps the count at 1, so the checks below show the build took none.
    pHidden->ReserveRef();  // kept alive by someone else while it is hidden
    pCosmicHidden->ReserveRef();
    for (const char* pszPostfix : {"@h;", "@k;"}) {
        SCOPED_TRACE(pszPostfix);
        auto pExpression = context.Build(pszPostfix);
        ASSERT_EQ(pExpression->GetErrorState(), 0);
        const CQXDatum* pValue = pExpression->GetOperandByIndex(0);
        EXPECT_NE(pValue, pHidden);
        EXPECT_NE(pValue, pCosmicHidden);
        EXPECT_NE(pValue, pBehind);  // a hidden name is not looked up past its table
        EXPECT_TRUE(pValue->IsUndefined());
    }
    // Both counts are still the one reserved reference.
    EXPECT_EQ(pHidden->GetRefCount(), 1);
    EXPECT_EQ(pCosmicHidden->GetRefCount(), 1);
    EXPECT_EQ(pBehind->GetRefCount(), 0);
    pHidden->DeleteOnRefCountZero(false);
    pCosmicHidden->DeleteOnRefCountZero(false);
}

TEST(ExpressionBuild, ConfirmedSymbolGoesIntoThePendingScope)
{
    CTestContext context;
    CQXSymbolTable* pCosmic = CQXExecutor::GetCosmicSymbolTable();
    struct Case {
        char cPending;        // the pending scope when the symbol is confirmed
        char cDefault;        // the context's default variable scope
        char cPlaced;         // where it ends up
    };
    // 'D' as the pending scope defers to the context's default; any other pending scope overrides
    // the default.
    const Case kCases[] = {{'C', 'L', 'C'}, {'G', 'L', 'G'}, {'L', 'G', 'L'}, {'D', 'G', 'G'}, {'D', 'L', 'L'}};
    int nCase = 0;
    for (const Case& c : kCases) {
        // Each case uses a new name, so a symbol that an earlier case confirmed into a table
        // cannot be found instead.
        std::string strName = "v" + std::to_string(nCase++);
        SCOPED_TRACE(strName);
        context->SetDefaultVariableScope(c.cDefault);
        auto pExpression = context.Build(("@" + strName + ";").c_str());
        CQXDatum* pName = pExpression->GetOperandByIndex(0);
        // The pending scope is set after the build, and it is read only when the symbol is
        // confirmed.
        pExpression->SetNextSymbolScope(c.cPending);
        ASSERT_EQ(pExpression->ConfirmSymbol(pName), 0);
        EXPECT_FALSE(pName->IsUndefined() || pName->IsTemporary());
        EXPECT_EQ(pName->GetScope(), c.cPlaced);
        // After a confirmation, UseNextSymbolScope answers 'D'.
        EXPECT_EQ(pExpression->UseNextSymbolScope(), 'D');
        // Confirming again changes nothing: the value is defined now.
        pExpression->SetNextSymbolScope('C');
        EXPECT_EQ(pExpression->ConfirmSymbol(pName), 0);
        EXPECT_EQ(pName->GetScope(), c.cPlaced);
        // Puts the pending scope back to 'D', so the 'C' set above does not reach the lookups that
        // follow.
        pExpression->SetNextSymbolScope('D');
        if (c.cPlaced == 'L') {
            EXPECT_EQ(pExpression->GetSymbol(strName.c_str()), pName);
            // A second build of the same expression finds its own symbol first.
            pExpression->CreateTokenLists(nullptr, nullptr, 0);
            EXPECT_EQ(pExpression->GetOperandByIndex(0), pName);
            continue;
        }
        CQXSymbolTable* pTable = c.cPlaced == 'C' ? pCosmic : context->GetSymbolTable();
        {
            // The cosmic tables are read under this guard, as AddCosmicNumber does.
            CQXCosmicTablesGuard tGuard;
            EXPECT_EQ(pTable->GetSymbol(strName.c_str(), true), pName);
        }
        // The one reference is the expression's operand item.
        EXPECT_EQ(pName->GetRefCount(), 1);
        pExpression.reset();
        EXPECT_EQ(pName->GetRefCount(), 0);  // the table keeps it
    }
}

TEST(ExpressionBuild, NumericDeclarationTypeFollowsThePendingComplexity)
{
    CQXExpression expression;
    struct Case {
        char cComplexity;
        EQXDataType eType;
    };
    // 'D' and 'S' give a number and 'C' gives a complex value; a letter outside these, here 'Q',
    // gives undefined.
    const Case kCases[] = {{'D', eQXTypeNumber}, {'S', eQXTypeNumber}, {'C', eQXTypeComplex}, {'Q', eQXTypeUndefined}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cComplexity);
        expression.SetNextSymbolComplexity(c.cComplexity);
        EXPECT_EQ(expression.GetNextNumericSymbolDataType(), c.eType);
        // UseNextSymbolComplexity answers 'D' in every case, whatever was pending.
        EXPECT_EQ(expression.UseNextSymbolComplexity(), 'D');
    }
}

// A body's parameters are bound to the given values by position.
TEST(ExpressionBuild, BodyParametersBindBeforeAnySymbolOfTheSameName)
{
    CTestContext context;
    // This context "x" is the one the parameter must shadow.
    context.AddNumber("x", 1000.0);
    CQXOpInfo info("pair");
    info.AddParameter("x", eQXTypeNumber);
    info.AddParameter("y", eQXTypeNumber);
    info.SetBody("@x@y!1102.2;");
    CQXDatum first(eQXTypeNumber, nullptr);
    CQXDatum second(eQXTypeNumber, nullptr);
    const double dFirst = 10.0;
    const double dSecond = 3.0;
    first.SetValue(&dFirst);
    second.SetValue(&dSecond);
    CQXDatum* apValues[] = {&first, &second};

    CQXExpression body;
    // The parent, table and factory are set before SetParsedExpression, because that call builds
    // the text at once.
    body.SetParentObject(&*context);
    body.SetGlobalSymbolTable(context->GetSymbolTable());
    body.SetOperatorFactory(context->GetOperatorFactory());
    body.SetParsedExpression(&info, apValues, 2, false);
    ASSERT_EQ(body.GetErrorState(), 0);
    EXPECT_EQ(body.GetOperandByIndex(0), &first);
    EXPECT_EQ(body.GetOperandByIndex(1), &second);
    ASSERT_EQ(body.Resolve(), 0);
    // Operator 1102 gives 7 from 10 and 3; the context's "x" of 1000 is not used.
    EXPECT_EQ(ResultNumber(body), 7.0);

    // Of two parameters of one name the last wins; parameters beyond the values
    // given are not bound.
    CQXOpInfo twice("twice");
    twice.AddParameter("x", eQXTypeNumber);
    twice.AddParameter("x", eQXTypeNumber);
    twice.SetBody("@x;");
    CQXExpression last;
    last.SetParsedExpression(&twice, apValues, 2, false);
    // Both parameters are named "x", and the second binds to the second value.
    EXPECT_EQ(last.GetOperandByIndex(0), &second);
    CQXExpression fewer;
    fewer.SetParsedExpression(&twice, apValues, 0, false);
    // With a count of zero no parameter is bound, so "x" becomes a new undefined value.
    EXPECT_TRUE(fewer.GetOperandByIndex(0)->IsUndefined());
}

}  // namespace
