// The operator library's table of built-in operator classes by operator ID, which
// the context's factory (engine/QXOperatorFactory.h) creates its operators from.

#include "QXOperatorFactory.h"

#include "QXArithmeticOperators.h"
#include "QXArrayIndexOperator.h"
#include "QXAssignmentOperators.h"
#include "QXBitwiseOperators.h"
#include "QXCircularFunctions.h"
#include "QXConstantOperators.h"
#include "QXControlFlowOperators.h"
#include "QXDeclarationOperators.h"
#include "QXHyperbolicFunctions.h"
#include "QXLogicalOperators.h"
#include "QXMathFunctions.h"
#include "QXModeOperators.h"
#include "QXOperator.h"
#include "QXOperatorID.h"
#include "QXRelationalOperators.h"
#include "QXStatisticsOperators.h"
#include "QXStringFunctions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <new>

namespace {

// Makes one operator; the array index operator takes the context's array base.
using OperatorCreator = CQXOperator* (*)(long lArrayBase);

// Serves every row but one, and ignores the array base. With nothrow new a failed allocation gives
// null, which CreateBuiltInOperator hands back just as it does for an unknown ID, so a caller
// cannot tell the two apart by the result.
template <typename TOperator>
CQXOperator* Create(long)
{
    // Each row's operator is default-constructed; any setup a class needs must happen in its
    // constructor, since nothing else is called on it here.
    return new (std::nothrow) TOperator();
}

// The only creator that uses its argument. It shares the signature of Create so that both fit the
// one function-pointer type each row holds.
CQXOperator* CreateArrayIndex(long lArrayBase)
{
    // The base is the only value a creator passes on, and it reaches the constructor unchanged.
    return new (std::nothrow) CQXArrayIndexOperator(lArrayBase);
}

// One row of the table: an ID and the function that makes its operator. Aliases such as "or" and
// "||" take separate rows with the same creator, so each ID keeps its own row while the class is
// shared.
struct SOperatorCreator {
    // Rows must be strictly ascending by this value with no repeats, as the static_assert below
    // demands; it also indexes kCreatorRowsByID, so it must lie between 0 and the last row's ID.
    long lOperatorID;
    // Called with the context's array base. Every row in the table gives one, so a row found by
    // lookup can always be called.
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
    {kOpOr, Create<CQXOrOperator>},                                 // "||"
    {kOpOrWord, Create<CQXOrOperator>},                             // "or"
    {kOpExOr, Create<CQXExOrOperator>},                             // two backslashes
    {kOpExOrWord, Create<CQXExOrOperator>},                         // "xor"
    {kOpAnd, Create<CQXAndOperator>},                               // "&&"
    {kOpAndWord, Create<CQXAndOperator>},                           // "and"
    {kOpBitwiseImplication, Create<CQXBitwiseImplicationOperator>}, // "->"
    {kOpBitwiseEquivalence, Create<CQXBitwiseEquivalenceOperator>}, // "<->"
    {kOpBitwiseOr, Create<CQXBitwiseOrOperator>},                   // "|"
    {kOpBitwiseExOr, Create<CQXBitwiseExOrOperator>},               // one backslash
    {kOpBitwiseAnd, Create<CQXBitwiseAndOperator>},                 // "&"
    {kOpEqual, Create<CQXEqualOperator>},                           // "=="
    {kOpNotEqual, Create<CQXNotEqualOperator>},                     // "!="
    {kOpNotEqualAlias, Create<CQXNotEqualOperator>},                // "<>"
    {kOpLessThan, Create<CQXLessThanOperator>},                     // "<"
    {kOpGreaterThan, Create<CQXGreaterThanOperator>},               // ">"
    {kOpLessOrEqual, Create<CQXLTEqualOperator>},                   // "<="
    {kOpGreaterOrEqual, Create<CQXGTEqualOperator>},                // ">="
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
    {kOpNot, Create<CQXNotOperator>},                               // "!" prefix
    {kOpNotWord, Create<CQXNotOperator>},                           // "not"
    {kOpOnesComplement, Create<CQXOnesComplementOperator>},         // "~"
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
    {kOpNotOfOperand, Create<CQXNotOperator>},                      // "!" prefix
    {kOpNotWordOfOperand, Create<CQXNotOperator>},                  // "not"
    {kOpOnesComplementOfOperand, Create<CQXOnesComplementOperator>},  // "~"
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
    {kOpRadians, Create<CQXRadiansOperator>},                       // "radians"
    {kOpDegrees, Create<CQXDegreesOperator>},                       // "degrees"
    {kOpGrads, Create<CQXGradsOperator>},                           // "grads"
    {kOpMillicles, Create<CQXMilliclesOperator>},                   // "millicles"
    {kOpPolar, Create<CQXPolarOperator>},                           // "polar"
    {kOpRect, Create<CQXRectOperator>},                             // "rect"
    {kOpHex, Create<CQXHexOperator>},                               // "hex"
    {kOpDuodec, Create<CQXDuodecOperator>},                         // "duodec"
    {kOpDecimal, Create<CQXDecimalOperator>},                       // "decimal"
    {kOpOctal, Create<CQXOctalOperator>},                           // "octal"
    {kOpBinary, Create<CQXBinaryOperator>},                         // "binary"
    {kOpPrecision, Create<CQXPrecisionOperator>},                   // "precision"
    {kOpRealOnly, Create<CQXRealOnlyOperator>},                     // "realonly"
    {kOpAllowComplex, Create<CQXAllowComplexOperator>},             // "allowcomplex"
    {kOpForceComplex, Create<CQXForceComplexOperator>},             // "forcecomplex"
    {kOpIf, Create<CQXIfOperator>},                                 // "if"
    {kOpUnless, Create<CQXUnlessOperator>},                         // "unless"
    {kOpThen, Create<CQXThenOperator>},                             // "then"
    {kOpElse, Create<CQXElseOperator>},                             // "else"
    {kOpWhile, Create<CQXWhileOperator>},                           // "while"
    {kOpUntil, Create<CQXUntilOperator>},                           // "until"
    {kOpAlways, Create<CQXAlwaysOperator>},                         // "always"
    {kOpDo, Create<CQXDoOperator>},                                 // "do"
    {kOpEnd, Create<CQXEndOperator>},                               // "end"
    {kOpNext, Create<CQXNextOperator>},                             // "next"
    {kOpGoto, Create<CQXGotoOperator>},                             // "goto"
    {kOpLabel, Create<CQXLabelOperator>},                           // "label"
    {kOpSelect, Create<CQXSelectOperator>},                         // "select"
    {kOpCase, Create<CQXCaseOperator>},                             // "case"
    {kOpDefault, Create<CQXDefaultOperator>},                       // "default"
    {kOpWhen, Create<CQXSelectOperator>},                           // "when"
    {kOpIs, Create<CQXCaseOperator>},                               // "is"
    {kOpOtherwise, Create<CQXDefaultOperator>},                     // "otherwise"
    {kOpBreak, Create<CQXBreakOperator>},                           // "break"
    {kOpContinue, Create<CQXContinueOperator>},                     // "continue"
    {kOpReturn, Create<CQXReturnOperator>},                         // "return"
    {kOpExit, Create<CQXExitOperator>},                             // "exit"
    {kOpSetError, Create<CQXSetErrorOperator>},                     // "seterror"
    {kOpClearError, Create<CQXClearErrorOperator>},                 // "clearerror"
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

// Strict less-than on the ID alone; it is constexpr so the checks below can run it during
// compilation.
constexpr bool AscendByID(const SOperatorCreator& a, const SOperatorCreator& b)
{
    // Only the IDs are compared; the creators play no part in the order.
    return a.lOperatorID < b.lOperatorID;
}

// True when 'a' does not come before 'b', that is, when its ID is equal to or greater than that of
// 'b'. Given to adjacent_find, it flags the first neighboring pair that breaks strict ascent, such
// as IDs 7 then 7 or 7 then 6.
constexpr bool IsNotBefore(const SOperatorCreator& a, const SOperatorCreator& b)
{
    // Built on AscendByID so that the order tested is exactly strict ascent by ID; equal IDs count
    // as out of place too.
    return !AscendByID(a, b);
}

// adjacent_find is evaluated at compile time here, so a repeated ID or a row out of order stops
// the build. Without this check a repeat would pass unnoticed in kCreatorRowsByID: the later row
// overwrites the earlier one, and the earlier row's class would never be made.
static_assert(std::adjacent_find(std::begin(kOperatorCreators), std::end(kOperatorCreators),
                                 IsNotBefore) == std::end(kOperatorCreators),
              "kOperatorCreators lists IDs ascending, each once");

// This holds only because the rows ascend, so the last row has the largest ID. It sizes
// kCreatorRowsByID at one byte per ID from 0 up to this value, and it bounds the IDs
// CreateBuiltInOperator accepts. Adding a row with a larger ID grows both.
constexpr long kLargestBuiltInID = std::end(kOperatorCreators)[-1].lOperatorID;
// Rows are stored as index plus 1 in an unsigned char. With at most 255 rows the last index is
// 254, stored as 255, the byte's largest value, while 0 stays free to mean no row.
static_assert(std::size(kOperatorCreators) < 256, "a row number of kOperatorCreators fits in a byte");

// Per operator ID up to the largest built-in one: 1 + the row of kOperatorCreators
// that serves it, 0 for none. One read picks the class.
constexpr auto kCreatorRowsByID = [] {
    // The braces value-initialize every entry to 0, so any ID without a row reads as none. The
    // lambda is called at once and its result initializes a constexpr array, so the whole table is
    // built during compilation, and any step that cannot run there fails to compile.
    std::array<unsigned char, kLargestBuiltInID + 1> aRows{};
    // Each row writes its own index plus 1 at its ID. Example: the first row,
    // kOpRectangularComplex, is index 0 and stores 1; an ID lying between two listed IDs is never
    // written and keeps 0. kOpWhen and kOpIs, for instance, get rows of their own that make the
    // same classes as kOpSelect and kOpCase.
    for (std::size_t i = 0; i < std::size(kOperatorCreators); ++i)
        aRows[static_cast<std::size_t>(kOperatorCreators[i].lOperatorID)] = static_cast<unsigned char>(i + 1);
    // Returned by value into kCreatorRowsByID; nothing here runs at program start, because the
    // constexpr array is already filled in.
    return aRows;
}();

}  // namespace

// Makes a new operator for a built-in ID. It returns null for an ID below 0 or above the largest
// built-in one, for an ID in range that no row serves, and when allocation fails. The object is
// heap-allocated and not kept here, so the caller takes charge of freeing it.
CQXOperator* CreateBuiltInOperator(long lOperatorID, long lArrayBase)
{
    // Needed before the read below: kCreatorRowsByID has only kLargestBuiltInID + 1 entries, and a
    // negative ID cast to size_t would turn into a huge index.
    if (lOperatorID < 0 || lOperatorID > kLargestBuiltInID)
        return nullptr;
    // One array read instead of a search of the sorted rows, so lookup takes the same time for
    // every ID; the byte read is 0 for an unserved ID, or index plus 1 otherwise.
    unsigned char ucRow = kCreatorRowsByID[static_cast<std::size_t>(lOperatorID)];
    // Subtracting 1 undoes the offset stored in kCreatorRowsByID. Example: the ID of the first row
    // reads 1, picks index 0 and calls Create<CQXRectangularComplexOperator>, which ignores
    // lArrayBase; the kOpArrayIndex row instead passes lArrayBase on to CreateArrayIndex.
    return ucRow != 0 ? kOperatorCreators[ucRow - 1].pfnCreate(lArrayBase) : nullptr;
}
