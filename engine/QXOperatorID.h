// Operator IDs of the built-in operators, named where the code asks for one: the
// factory table, and the operators that ask for a substitute by ID. Keep in step with
// the standard dialect and with kOperatorCreators (QXOperatorFactory.cpp).
#pragma once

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

// Constants.
constexpr long kOpTrue = 2801;
constexpr long kOpFalse = 2802;
constexpr long kOpPi = 2803;
constexpr long kOpPhi = 2804;
constexpr long kOpEuler = 2805;

// Substitutes without a token, asked for by verification and optimization.
constexpr long kOpSquare = 8010;
constexpr long kOpCube = 8020;
constexpr long kOpNumericConstant = 8030;

// User-defined operators take IDs from here up.
constexpr long kFirstUserOperatorID = 10000;
