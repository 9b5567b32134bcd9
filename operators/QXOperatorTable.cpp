// The operator library's table of built-in operator classes by operator ID, which
// the context's factory (engine/QXOperatorFactory.h) creates its operators from.

#include "QXOperatorFactory.h"

#include "QXArithmeticOperators.h"
#include "QXArrayIndexOperator.h"
#include "QXAssignmentOperators.h"
#include "QXConstantOperators.h"
#include "QXDeclarationOperators.h"
#include "QXOperator.h"
#include "QXOperatorID.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Makes one operator; the array index operator takes the context's array base.
using OperatorCreator = CQXOperator* (*)(long lArrayBase);

template <typename TOperator>
CQXOperator* Create(long)
{
    return new (std::nothrow) TOperator();
}

CQXOperator* CreateArrayIndex(long lArrayBase)
{
    return new (std::nothrow) CQXArrayIndexOperator(lArrayBase);
}

struct SOperatorCreator {
    long lOperatorID;
    OperatorCreator pfnCreate;
};

// The built-in operator classes by ascending ID; several IDs may share a class.
// Keep in step with the standard dialect and QXOperatorID.h.
constexpr SOperatorCreator kOperatorCreators[] = {
    {kOpAssign, Create<CQXAssignOperator>},                         // "="
    {kOpAddAssign, Create<CQXAddAssignOperator>},                   // "+="
    {kOpSubtractAssign, Create<CQXSubAssignOperator>},              // "-="
    {kOpMultiplyAssign, Create<CQXMultAssignOperator>},             // "*="
    {kOpDivideAssign, Create<CQXDivAssignOperator>},                // "/="
    {kOpModuloAssign, Create<CQXModAssignOperator>},                // "%="
    {kOpExchange, Create<CQXExchangeAssignOperator>},               // "<=>"
    {kOpAddition, Create<CQXAdditionOperator>},                     // "+"
    {kOpSubtraction, Create<CQXSubtractionOperator>},               // "-"
    {kOpMultiplication, Create<CQXMultiplicationOperator>},         // "*"
    {kOpImpliedMultiplication, Create<CQXMultiplicationOperator>},  // "_*"
    {kOpDivision, Create<CQXDivisionOperator>},                     // "/"
    {kOpModulo, Create<CQXModuloOperator>},                         // "%"
    {kOpFactorial, Create<CQXFactorialOperator>},                   // "!" postfix
    {kOpExponent, Create<CQXExponentOperator>},                     // "^"
    {kOpExponentAlias, Create<CQXExponentOperator>},                // "**"
    {kOpNegation, Create<CQXNegationOperator>},                     // "-" prefix
    {kOpPositive, Create<CQXPositiveOperator>},                     // "+" prefix
    {kOpNegationOfOperand, Create<CQXNegationOperator>},            // "-" prefix
    {kOpPositiveOfOperand, Create<CQXPositiveOperator>},            // "+" prefix
    {kOpPreIncrement, Create<CQXPreIncrementOperator>},             // "++" prefix
    {kOpPostIncrement, Create<CQXPostIncrementOperator>},           // "++" postfix
    {kOpPreDecrement, Create<CQXPreDecrementOperator>},             // "--" prefix
    {kOpPostDecrement, Create<CQXPostDecrementOperator>},           // "--" postfix
    {kOpArrayIndex, CreateArrayIndex},                              // "[", with the array base
    {kOpTrue, Create<CQXTrueOperator>},                             // "true"
    {kOpFalse, Create<CQXFalseOperator>},                           // "false"
    {kOpPi, Create<CQXPiOperator>},                                 // "pi"
    {kOpPhi, Create<CQXPhiOperator>},                               // "phi"
    {kOpEuler, Create<CQXEulerOperator>},                           // "euler"
    {kOpLastResult, Create<CQXLastResultOperator>},                 // "last"
    {kOpCosmic, Create<CQXCosmicOperator>},                         // "cosmic"
    {kOpGlobal, Create<CQXGlobalOperator>},                         // "global"
    {kOpLocal, Create<CQXLocalOperator>},                           // "local"
    {kOpComplex, Create<CQXComplexOperator>},                       // "complex"
    {kOpNumber, Create<CQXNumberOperator>},                         // "number"
    {kOpString, Create<CQXStringOperator>},                         // "string"
    {kOpBoolean, Create<CQXBooleanOperator>},                       // "boolean"
    {kOpSquare, Create<CQXSquareOperator>},                         // substitute for x^2
    {kOpCube, Create<CQXCubeOperator>},                             // substitute for x^3
    {kOpNumericConstant, Create<CQXNumericConstantOperator>},       // a folded constant
};

constexpr bool AscendByID(const SOperatorCreator& a, const SOperatorCreator& b)
{
    return a.lOperatorID < b.lOperatorID;
}

constexpr bool IsNotBefore(const SOperatorCreator& a, const SOperatorCreator& b)
{
    return !AscendByID(a, b);
}

static_assert(std::adjacent_find(std::begin(kOperatorCreators), std::end(kOperatorCreators),
                                 IsNotBefore) == std::end(kOperatorCreators),
              "kOperatorCreators is searched by halves: IDs ascending, each once");

}  // namespace

CQXOperator* CreateBuiltInOperator(long lOperatorID, long lArrayBase)
{
    const SOperatorCreator* pEnd = std::end(kOperatorCreators);
    const SOperatorCreator* pFound = std::lower_bound(
        std::begin(kOperatorCreators), pEnd, SOperatorCreator{lOperatorID, nullptr}, AscendByID);
    if (pFound == pEnd || pFound->lOperatorID != lOperatorID)
        return nullptr;
    return pFound->pfnCreate(lArrayBase);
}
