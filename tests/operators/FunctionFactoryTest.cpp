// Each operator ID of the function families makes its class (told by its object
// tag), with its operand counts and return type: the two tokens of an inverse, of the
// mean and of "+"'s and "+="'s string forms reach the same class as their first.

#include "ContextHarness.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

namespace {

// One row per operator ID: the object tag it must carry, its minimum and maximum operand counts,
// and its return type.
struct SClass {
    long lOperatorID;
    const char* pszTag;
    long lNeeded;
    long lMaximum;
    EQXDataType eReturnType;
};

// Short names that keep two table rows on each source line.
constexpr EQXDataType N = eQXTypeNumber;
constexpr EQXDataType S = eQXTypeString;

// An alias row repeats the tag of the ID before it, so each alias must build the same class:
// kOpArcsineAlias shares kOpArcsine's tag, and kOpArithmeticMean shares kOpAverage's. The
// statistical functions take from 1 to 32 operands, kOpReplace takes 3 or 4, and kOpDiceRoll takes
// 1 or 2. Only the two complex constructors return eQXTypeComplex. The complex-part functions are
// listed with the number type, and the text functions except length return a string.
const SClass kClasses[] = {
    {kOpRectangularComplex, "__OLORCO__", 2, 2, eQXTypeComplex}, {kOpPolarComplex, "__OLOPCO__", 2, 2, eQXTypeComplex},
    {kOpAppend, "__OLOAOD__", 2, 2, S},           {kOpConcatenation, "__OLOCOC__", 2, 2, S},
    {kOpLeft, "__OLOLOC__", 2, 2, S},             {kOpRight, "__OLOROL__", 2, 2, S},
    {kOpMid, "__OLOMOC__", 3, 3, S},              {kOpInsert, "__OLOIOC__", 3, 3, S},
    {kOpReplace, "__OLOROJ__", 3, 4, S},          {kOpLength, "__OLOLOD__", 1, 1, N},
    {kOpComplexArgument, "__OLOCAO__", 1, 1, N},  {kOpComplexConjugate, "__OLOCCO__", 1, 1, N},
    {kOpRealPart, "__OLORPO__", 1, 1, N},         {kOpImaginaryPart, "__OLOIPO__", 1, 1, N},
    {kOpSine, "__OLOSOF__", 1, 1, N},             {kOpCosine, "__OLOCOG__", 1, 1, N},
    {kOpTangent, "__OLOTOB__", 1, 1, N},          {kOpCotangent, "__OLOCOJ__", 1, 1, N},
    {kOpSecant, "__OLOSOB__", 1, 1, N},           {kOpCosecant, "__OLOCOF__", 1, 1, N},
    {kOpArcsine, "__OLOAOR__", 1, 1, N},          {kOpArcsineAlias, "__OLOAOR__", 1, 1, N},
    {kOpArccosine, "__OLOAOG__", 1, 1, N},        {kOpArccosineAlias, "__OLOAOG__", 1, 1, N},
    {kOpArctangent, "__OLOAOS__", 1, 1, N},       {kOpArctangentAlias, "__OLOAOS__", 1, 1, N},
    {kOpArccotangent, "__OLOAOH__", 1, 1, N},     {kOpArccotangentAlias, "__OLOAOH__", 1, 1, N},
    {kOpArcsecant, "__OLOAOQ__", 1, 1, N},        {kOpArcsecantAlias, "__OLOAOQ__", 1, 1, N},
    {kOpArccosecant, "__OLOAOF__", 1, 1, N},      {kOpArccosecantAlias, "__OLOAOF__", 1, 1, N},
    {kOpHypersine, "__OLOHOH__", 1, 1, N},        {kOpHypercosine, "__OLOHOD__", 1, 1, N},
    {kOpHypertangent, "__OLOHOJ__", 1, 1, N},     {kOpHypercotangent, "__OLOHOF__", 1, 1, N},
    {kOpHypersecant, "__OLOHOG__", 1, 1, N},      {kOpHypercosecant, "__OLOHOC__", 1, 1, N},
    {kOpArchypersine, "__OLOAON__", 1, 1, N},     {kOpArchypersineAlias, "__OLOAON__", 1, 1, N},
    {kOpArchypercosine, "__OLOAOK__", 1, 1, N},   {kOpArchypercosineAlias, "__OLOAOK__", 1, 1, N},
    {kOpArchypertangent, "__OLOAOP__", 1, 1, N},  {kOpArchypertangentAlias, "__OLOAOP__", 1, 1, N},
    {kOpArchypercotangent, "__OLOAOL__", 1, 1, N}, {kOpArchypercotangentAlias, "__OLOAOL__", 1, 1, N},
    {kOpArchypersecant, "__OLOAOM__", 1, 1, N},   {kOpArchypersecantAlias, "__OLOAOM__", 1, 1, N},
    {kOpArchypercosecant, "__OLOAOJ__", 1, 1, N}, {kOpArchypercosecantAlias, "__OLOAOJ__", 1, 1, N},
    {kOpCommonLog, "__OLOLOG__", 1, 1, N},        {kOpNaturalLog, "__OLONLO__", 1, 1, N},
    {kOpSquareRoot, "__OLOSRO__", 1, 1, N},       {kOpCubeRoot, "__OLOROB__", 1, 1, N},
    {kOpAbsoluteValue, "__OLOAVO__", 1, 1, N},    {kOpCeiling, "__OLOBOH__", 1, 1, N},
    {kOpFloor, "__OLOFOD__", 1, 1, N},            {kOpIntegerPart, "__OLOIOD__", 1, 1, N},
    {kOpFractionPart, "__OLOFOF__", 1, 1, N},     {kOpNearestInteger, "__OLONIO__", 1, 1, N},
    {kOpSign, "__OLOSOD__", 1, 1, N},             {kOpRoot, "__OLOROM__", 2, 2, N},
    {kOpMinimum, "__OLOMOD__", 1, 32, N},         {kOpMaximum, "__OLOMOB__", 1, 32, N},
    {kOpRange, "__OLOROF__", 1, 32, N},           {kOpSum, "__OLOSOK__", 1, 32, N},
    {kOpAverage, "__OLOAMO__", 1, 32, N},         {kOpArithmeticMean, "__OLOAMO__", 1, 32, N},
    {kOpGeometricMean, "__OLOGMO__", 1, 32, N},   {kOpHarmonicMean, "__OLOHMO__", 1, 32, N},
    {kOpRootMeanSquare, "__OLORMSO__", 1, 32, N}, {kOpVariance, "__OLOVO__", 1, 32, N},
    {kOpStandardDeviation, "__OLOSDO__", 1, 32, N}, {kOpDiceRoll, "__OLODIRO__", 1, 2, N},
    {kOpRandom, "__OLOROD__", 1, 1, N},           {kOpRandomRange, "__OLORRO__", 2, 2, N},
    {kOpRandomSeed, "__OLORSO__", 1, 1, N},       {kOpCombinations, "__OLOCOB__", 2, 2, N},
    {kOpPermutations, "__OLOPOB__", 2, 2, N},
};

// Both operand counts are checked, so a variadic row fails if either end of its 1-to-32 range
// differs.
TEST(FunctionFactory, EveryFunctionIDMakesItsClass)
{
    for (const SClass& c : kClasses) {
        // Traces the numeric ID, so a failure names the row even where two rows share a tag.
        SCOPED_TRACE(c.lOperatorID);
        auto pOperator = MakeOperator(c.lOperatorID);
        // ASSERT stops the test at the first null operator, since the checks after it dereference
        // the pointer.
        ASSERT_NE(pOperator, nullptr);
        EXPECT_STREQ(pOperator->GetObjectTag(), c.pszTag);
        EXPECT_EQ(pOperator->GetOperandsNeeded(), c.lNeeded);
        EXPECT_EQ(pOperator->GetOperandsMaximum(), c.lMaximum);
        EXPECT_EQ(pOperator->GetReturnType(), c.eReturnType);
    }
}

}  // namespace
