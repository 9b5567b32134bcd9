// The operator library's table of built-in operator classes by operator ID, which
// the context's factory (engine/QXOperatorFactory.h) creates its operators from.

#include "QXOperatorFactory.h"

#include "QXArithmeticOperators.h"
#include "QXArrayIndexOperator.h"
#include "QXAssignmentOperators.h"
#include "QXCircularFunctions.h"
#include "QXConstantOperators.h"
#include "QXDeclarationOperators.h"
#include "QXHyperbolicFunctions.h"
#include "QXMathFunctions.h"
#include "QXOperator.h"
#include "QXOperatorID.h"
#include "QXStatisticsOperators.h"
#include "QXStringFunctions.h"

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
    {kOpRectangularComplex, Create<CQXRectangularComplexOperator>},  // "|_"
    {kOpPolarComplex, Create<CQXPolarComplexOperator>},              // "|/"
    {kOpAssign, Create<CQXAssignOperator>},                         // "="
    {kOpAddAssign, Create<CQXAddAssignOperator>},                   // "+="
    {kOpSubtractAssign, Create<CQXSubAssignOperator>},              // "-="
    {kOpMultiplyAssign, Create<CQXMultAssignOperator>},             // "*="
    {kOpDivideAssign, Create<CQXDivAssignOperator>},                // "/="
    {kOpModuloAssign, Create<CQXModAssignOperator>},                // "%="
    {kOpAppend, Create<CQXAppendOperator>},                         // "$+=", for "+=" on strings
    {kOpExchange, Create<CQXExchangeAssignOperator>},               // "<=>"
    {kOpAddition, Create<CQXAdditionOperator>},                     // "+"
    {kOpSubtraction, Create<CQXSubtractionOperator>},               // "-"
    {kOpConcatenation, Create<CQXConcatOperator>},                  // "$+", for "+" on strings
    {kOpLeft, Create<CQXLeftOperator>},                             // "left"
    {kOpRight, Create<CQXRightOperator>},                           // "right"
    {kOpMid, Create<CQXMidOperator>},                               // "mid"
    {kOpMultiplication, Create<CQXMultiplicationOperator>},         // "*"
    {kOpImpliedMultiplication, Create<CQXMultiplicationOperator>},  // "_*"
    {kOpDivision, Create<CQXDivisionOperator>},                     // "/"
    {kOpModulo, Create<CQXModuloOperator>},                         // "%"
    {kOpFactorial, Create<CQXFactorialOperator>},                   // "!" postfix
    {kOpExponent, Create<CQXExponentOperator>},                     // "^"
    {kOpExponentAlias, Create<CQXExponentOperator>},                // "**"
    {kOpNegation, Create<CQXNegationOperator>},                     // "-" prefix
    {kOpPositive, Create<CQXPositiveOperator>},                     // "+" prefix
    {kOpComplexArgument, Create<CQXComplexArgumentOperator>},       // "arg"
    {kOpComplexConjugate, Create<CQXComplexConjugateOperator>},     // "conj"
    {kOpRealPart, Create<CQXRealPartOperator>},                     // "real"
    {kOpImaginaryPart, Create<CQXImaginaryPartOperator>},           // "imag"
    {kOpInsert, Create<CQXInsertOperator>},                         // "insert"
    {kOpReplace, Create<CQXReplaceOperator>},                       // "replace"
    {kOpSine, Create<CQXSineOperator>},                             // "sin"
    {kOpCosine, Create<CQXCosineOperator>},                         // "cos"
    {kOpTangent, Create<CQXTangentOperator>},                       // "tan"
    {kOpCotangent, Create<CQXCotangentOperator>},                   // "cot"
    {kOpSecant, Create<CQXSecantOperator>},                         // "sec"
    {kOpCosecant, Create<CQXCosecantOperator>},                     // "csc"
    {kOpArcsine, Create<CQXArcsineOperator>},                       // "arcsin"
    {kOpArccosine, Create<CQXArccosineOperator>},                   // "arccos"
    {kOpArctangent, Create<CQXArctangentOperator>},                 // "arctan"
    {kOpArccotangent, Create<CQXArccotangentOperator>},             // "arccot"
    {kOpArcsecant, Create<CQXArcsecantOperator>},                   // "arcsec"
    {kOpArccosecant, Create<CQXArccosecantOperator>},               // "arccsc"
    {kOpHypersine, Create<CQXHypersineOperator>},                   // "sinh"
    {kOpHypercosine, Create<CQXHypercosineOperator>},               // "cosh"
    {kOpHypertangent, Create<CQXHypertangentOperator>},             // "tanh"
    {kOpHypercotangent, Create<CQXHypercotangentOperator>},         // "coth"
    {kOpHypersecant, Create<CQXHypersecantOperator>},               // "sech"
    {kOpHypercosecant, Create<CQXHypercosecantOperator>},           // "csch"
    {kOpArchypersine, Create<CQXArchypersineOperator>},             // "arcsinh"
    {kOpArchypercosine, Create<CQXArchypercosineOperator>},         // "arccosh"
    {kOpArchypertangent, Create<CQXArchypertangentOperator>},       // "arctanh"
    {kOpArchypercotangent, Create<CQXArchypercotangentOperator>},   // "arccoth"
    {kOpArchypersecant, Create<CQXArchypersecantOperator>},         // "arcsech"
    {kOpArchypercosecant, Create<CQXArchypercosecantOperator>},     // "arccsch"
    {kOpArcsineAlias, Create<CQXArcsineOperator>},                  // "asin"
    {kOpArccosineAlias, Create<CQXArccosineOperator>},              // "acos"
    {kOpArctangentAlias, Create<CQXArctangentOperator>},            // "atan"
    {kOpArccotangentAlias, Create<CQXArccotangentOperator>},        // "acot"
    {kOpArcsecantAlias, Create<CQXArcsecantOperator>},              // "asec"
    {kOpArccosecantAlias, Create<CQXArccosecantOperator>},          // "acsc"
    {kOpArchypersineAlias, Create<CQXArchypersineOperator>},        // "asinh"
    {kOpArchypercosineAlias, Create<CQXArchypercosineOperator>},    // "acosh"
    {kOpArchypertangentAlias, Create<CQXArchypertangentOperator>},  // "atanh"
    {kOpArchypercotangentAlias, Create<CQXArchypercotangentOperator>},  // "acoth"
    {kOpArchypersecantAlias, Create<CQXArchypersecantOperator>},    // "asech"
    {kOpArchypercosecantAlias, Create<CQXArchypercosecantOperator>},  // "acsch"
    {kOpCommonLog, Create<CQXLogOperator>},                         // "log"
    {kOpNaturalLog, Create<CQXNaturalLogOperator>},                 // "ln"
    {kOpLength, Create<CQXLengthOperator>},                         // "length"
    {kOpSquareRoot, Create<CQXSquareRootOperator>},                 // "sqrt"
    {kOpCubeRoot, Create<CQXCubeRootOperator>},                     // "cbrt"
    {kOpAbsoluteValue, Create<CQXAbsoluteValueOperator>},           // "abs"
    {kOpCeiling, Create<CQXCeilingOperator>},                       // "ceil"
    {kOpFloor, Create<CQXFloorOperator>},                           // "floor"
    {kOpIntegerPart, Create<CQXIntegerOperator>},                   // "int"
    {kOpFractionPart, Create<CQXFractionOperator>},                 // "frac"
    {kOpMinimum, Create<CQXMinimumOperator>},                       // "min"
    {kOpMaximum, Create<CQXMaximumOperator>},                       // "max"
    {kOpNearestInteger, Create<CQXNearestIntegerOperator>},         // "nint"
    {kOpRandom, Create<CQXRandomOperator>},                         // "rand"
    {kOpRandomRange, Create<CQXRandomRangeOperator>},               // "randrange"
    {kOpSign, Create<CQXSignOperator>},                             // "sign"
    {kOpRoot, Create<CQXRootOperator>},                             // "root"
    {kOpRandomSeed, Create<CQXRandomSeedOperator>},                 // "randseed"
    {kOpAverage, Create<CQXArithmeticMeanOperator>},                // "average"
    {kOpSum, Create<CQXSumOperator>},                               // "sum"
    {kOpStandardDeviation, Create<CQXStandardDeviationOperator>},   // "stddev"
    {kOpVariance, Create<CQXVarianceOperator>},                     // "variance"
    {kOpRange, Create<CQXRangeOperator>},                           // "range"
    {kOpGeometricMean, Create<CQXGeometricMeanOperator>},           // "gmean"
    {kOpHarmonicMean, Create<CQXHarmonicMeanOperator>},             // "hmean"
    {kOpArithmeticMean, Create<CQXArithmeticMeanOperator>},         // "amean"
    {kOpRootMeanSquare, Create<CQXRootMeanSquareOperator>},         // "rms"
    {kOpDiceRoll, Create<CQXDiceRollOperator>},                     // "roll"
    {kOpCombinations, Create<CQXCombinationsOperator>},             // "comb"
    {kOpPermutations, Create<CQXPermutationsOperator>},             // "perm"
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
