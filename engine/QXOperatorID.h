// Operator IDs of the built-in operators, named where the code asks for one: the
// factory table, and the operators that ask for a substitute by ID. Keep in step with
// the standard dialect and with kOperatorCreators (QXOperatorFactory.cpp).
#pragma once

// Assignment.
constexpr long kOpAssign = 101;               // "="
constexpr long kOpAddAssign = 102;            // "+="
constexpr long kOpSubtractAssign = 103;       // "-="
constexpr long kOpMultiplyAssign = 104;       // "*="
constexpr long kOpDivideAssign = 105;         // "/="
constexpr long kOpModuloAssign = 106;         // "%="
constexpr long kOpAppend = 107;               // "$+=", the substitute of "+=" for strings
constexpr long kOpExchange = 108;             // "<=>"

// Arithmetic.
constexpr long kOpAddition = 1101;            // "+"
constexpr long kOpSubtraction = 1102;         // "-"
constexpr long kOpConcatenation = 1103;       // "$+", the substitute of "+" for strings
constexpr long kOpMultiplication = 1301;      // "*"
constexpr long kOpImpliedMultiplication = 1302;  // "_*", between adjacent operands
constexpr long kOpDivision = 1303;            // "/"
constexpr long kOpModulo = 1304;              // "%"
constexpr long kOpFactorial = 1305;           // "!" postfix
constexpr long kOpExponent = 1401;            // "^"
constexpr long kOpExponentAlias = 1402;       // "**"
constexpr long kOpNegation = 1501;            // "-" prefix before an opening or an operator
constexpr long kOpPositive = 1502;            // "+" prefix before an opening or an operator
constexpr long kOpNegationOfOperand = 2501;   // "-" prefix right before an operand
constexpr long kOpPositiveOfOperand = 2502;   // "+" prefix right before an operand
constexpr long kOpPreIncrement = 2601;        // "++" prefix
constexpr long kOpPostIncrement = 2602;       // "++" postfix
constexpr long kOpPreDecrement = 2603;        // "--" prefix
constexpr long kOpPostDecrement = 2604;       // "--" postfix

// Complex constructors.
constexpr long kOpRectangularComplex = 50;  // "|_"
constexpr long kOpPolarComplex = 51;        // "|/"

// String functions, besides "$+" and "$+=".
constexpr long kOpLeft = 1201;
constexpr long kOpRight = 1202;
constexpr long kOpMid = 1203;
constexpr long kOpInsert = 1901;
constexpr long kOpReplace = 1902;
constexpr long kOpLength = 2071;

// The parts of complex numbers.
constexpr long kOpComplexArgument = 1801;   // "arg"
constexpr long kOpComplexConjugate = 1802;  // "conj"
constexpr long kOpRealPart = 1803;          // "real"
constexpr long kOpImaginaryPart = 1804;     // "imag"

// Circular functions; the inverses have two tokens each ("arcsin" and "asin").
constexpr long kOpSine = 2001;
constexpr long kOpCosine = 2002;
constexpr long kOpTangent = 2003;
constexpr long kOpCotangent = 2004;
constexpr long kOpSecant = 2005;
constexpr long kOpCosecant = 2006;
constexpr long kOpArcsine = 2011, kOpArcsineAlias = 2041;
constexpr long kOpArccosine = 2012, kOpArccosineAlias = 2042;
constexpr long kOpArctangent = 2013, kOpArctangentAlias = 2043;
constexpr long kOpArccotangent = 2014, kOpArccotangentAlias = 2044;
constexpr long kOpArcsecant = 2015, kOpArcsecantAlias = 2045;
constexpr long kOpArccosecant = 2016, kOpArccosecantAlias = 2046;

// Hyperbolic functions; the inverses have two tokens each ("arcsinh" and "asinh").
constexpr long kOpHypersine = 2021;
constexpr long kOpHypercosine = 2022;
constexpr long kOpHypertangent = 2023;
constexpr long kOpHypercotangent = 2024;
constexpr long kOpHypersecant = 2025;
constexpr long kOpHypercosecant = 2026;
constexpr long kOpArchypersine = 2031, kOpArchypersineAlias = 2051;
constexpr long kOpArchypercosine = 2032, kOpArchypercosineAlias = 2052;
constexpr long kOpArchypertangent = 2033, kOpArchypertangentAlias = 2053;
constexpr long kOpArchypercotangent = 2034, kOpArchypercotangentAlias = 2054;
constexpr long kOpArchypersecant = 2035, kOpArchypersecantAlias = 2055;
constexpr long kOpArchypercosecant = 2036, kOpArchypercosecantAlias = 2056;

// Mathematical functions.
constexpr long kOpCommonLog = 2061;   // "log"
constexpr long kOpNaturalLog = 2062;  // "ln"
constexpr long kOpSquareRoot = 2101;
constexpr long kOpCubeRoot = 2102;
constexpr long kOpAbsoluteValue = 2111;
constexpr long kOpCeiling = 2112;
constexpr long kOpFloor = 2113;
constexpr long kOpIntegerPart = 2114;   // "int"
constexpr long kOpFractionPart = 2115;  // "frac"
constexpr long kOpNearestInteger = 2118;
constexpr long kOpSign = 2123;
constexpr long kOpRoot = 2124;

// Statistics, random numbers and selection counts.
constexpr long kOpMinimum = 2116;
constexpr long kOpMaximum = 2117;
constexpr long kOpRandom = 2121;
constexpr long kOpRandomRange = 2122;
constexpr long kOpRandomSeed = 2125;
constexpr long kOpAverage = 2130, kOpArithmeticMean = 2137;  // "average", "amean"
constexpr long kOpSum = 2131;
constexpr long kOpStandardDeviation = 2132;
constexpr long kOpVariance = 2133;
constexpr long kOpRange = 2134;
constexpr long kOpGeometricMean = 2135;
constexpr long kOpHarmonicMean = 2136;
constexpr long kOpRootMeanSquare = 2138;
constexpr long kOpDiceRoll = 2139;
constexpr long kOpCombinations = 2201;
constexpr long kOpPermutations = 2202;

// Arrays.
constexpr long kOpArrayIndex = 2701;          // "["

// Constants.
constexpr long kOpTrue = 2801;
constexpr long kOpFalse = 2802;
constexpr long kOpPi = 2803;
constexpr long kOpPhi = 2804;
constexpr long kOpEuler = 2805;
constexpr long kOpLastResult = 3001;  // "last"

// Control-flow keywords; the pairs on one line are synonyms, linked alike.
constexpr long kOpIf = 5001;
constexpr long kOpUnless = 5002;
constexpr long kOpThen = 5003;
constexpr long kOpElse = 5004;
constexpr long kOpWhile = 5011;
constexpr long kOpUntil = 5012;
constexpr long kOpAlways = 5013;
constexpr long kOpDo = 5014;
constexpr long kOpEnd = 5021;
constexpr long kOpNext = 5022;
constexpr long kOpGoto = 5031;
constexpr long kOpLabel = 5032;
constexpr long kOpSelect = 5041, kOpWhen = 5044;
constexpr long kOpCase = 5042, kOpIs = 5045;
constexpr long kOpDefault = 5043, kOpOtherwise = 5046;
constexpr long kOpBreak = 5051;
constexpr long kOpContinue = 5052;

// Declarations.
constexpr long kOpCosmic = 5201;
constexpr long kOpGlobal = 5202;
constexpr long kOpLocal = 5203;
constexpr long kOpComplex = 5204;
constexpr long kOpNumber = 5211;
constexpr long kOpString = 5212;
constexpr long kOpBoolean = 5213;

// Substitutes without a token, asked for by verification and optimization.
constexpr long kOpSquare = 8010;
constexpr long kOpCube = 8020;
constexpr long kOpNumericConstant = 8030;

// User-defined operators take IDs from here up.
constexpr long kFirstUserOperatorID = 10000;
