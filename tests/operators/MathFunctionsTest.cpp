// The mathematical functions: real forms against <cmath> and direct formulas,
// complex forms against std::complex, the complex-only functions and their operand
// check, and the logarithms and roots of negative numbers.

#include "FunctionHarness.h"
#include "OperatorHarness.h"
#include "QXMathFunctions.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

// One real-mode row: a status of 0 means success, and only then is dExpected compared; for any
// other status dExpected is ignored.
struct RealCase {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
    double dExpected;
};

// The cube root as its form defines it: a power of the double nearest one third.
double PowerCubeRoot(double x)
{
    // A negative x goes through its magnitude, since std::pow of a negative base with the
    // fractional exponent 1.0/3.0 gives NaN; cbrt(-8) becomes -pow(8, 1/3).
    return x < 0.0 ? -std::pow(-x, 1.0 / 3.0) : std::pow(x, 1.0 / 3.0);
}

// root takes the index first, so root(-2, 4) is 4^(-1/2) = 0.5; parity is judged on the truncated
// index, so 3.5 counts as odd and gives a negative real root while 2.9 counts as even and needs
// complex, though the exponent stays 1/3.5; root(0, 5) gives the infinite-result error while a
// zero radicand gives 0; nint rounds halves to even, 2.5 to 2 and 3.5 to 4; ln and log of a zero
// of either sign are not defined.
const RealCase kRealCases[] = {
    {"abs(-3.5)", Make<CQXAbsoluteValueOperator>, {Num(-3.5)}, 0, 3.5},
    {"abs(-0)", Make<CQXAbsoluteValueOperator>, {Num(-0.0)}, 0, 0.0},
    {"sign(2)", Make<CQXSignOperator>, {Num(2)}, 0, 1.0},
    {"sign(-0.1)", Make<CQXSignOperator>, {Num(-0.1)}, 0, -1.0},
    {"sign(0)", Make<CQXSignOperator>, {Num(0)}, 0, 0.0},
    {"sign(NaN)", Make<CQXSignOperator>, {Num(kNaN)}, 0, 0.0},
    {"sqrt(2)", Make<CQXSquareRootOperator>, {Num(2)}, 0, std::numbers::sqrt2},
    {"sqrt(-4)", Make<CQXSquareRootOperator>, {Num(-4)}, kStatusResultNeedsComplex, 0.0},
    {"sqrt(NaN)", Make<CQXSquareRootOperator>, {Num(kNaN)}, 0, kNaN},
    {"cbrt(27)", Make<CQXCubeRootOperator>, {Num(27)}, 0, PowerCubeRoot(27)},
    {"cbrt(-8)", Make<CQXCubeRootOperator>, {Num(-8)}, 0, PowerCubeRoot(-8)},
    {"cbrt(1E-300)", Make<CQXCubeRootOperator>, {Num(1e-300)}, 0, PowerCubeRoot(1e-300)},
    {"root(3, -8)", Make<CQXRootOperator>, {Num(3), Num(-8)}, 0, -std::pow(8.0, 1.0 / 3.0)},
    {"root(2, 9)", Make<CQXRootOperator>, {Num(2), Num(9)}, 0, 3.0},
    {"root(-2, 4)", Make<CQXRootOperator>, {Num(-2), Num(4)}, 0, 0.5},
    {"root(3.5, -8) counts 3 as odd", Make<CQXRootOperator>, {Num(3.5), Num(-8)}, 0, -std::pow(8.0, 1.0 / 3.5)},
    {"root(2, -4)", Make<CQXRootOperator>, {Num(2), Num(-4)}, kStatusResultNeedsComplex, 0.0},
    {"root(2.9, -4) counts 2", Make<CQXRootOperator>, {Num(2.9), Num(-4)}, kStatusResultNeedsComplex, 0.0},
    {"root(0, 5)", Make<CQXRootOperator>, {Num(0), Num(5)}, kErrorResultIsInfinite, 0.0},
    {"root(0, 0)", Make<CQXRootOperator>, {Num(0), Num(0)}, 0, 0.0},
    {"root(3, 0)", Make<CQXRootOperator>, {Num(3), Num(0)}, 0, 0.0},
    {"root(2, NaN) is NaN", Make<CQXRootOperator>, {Num(2), Num(kNaN)}, 0, kNaN},
    {"root of a complex", Make<CQXRootOperator>, {Num(2), Cplx(4, 0)}, kStatusResultNeedsComplex, 0.0},
    {"ln(e)", Make<CQXNaturalLogOperator>, {Num(std::numbers::e)}, 0, 1.0},
    {"ln(1E-300)", Make<CQXNaturalLogOperator>, {Num(1e-300)}, 0, std::log(1e-300)},
    {"ln(0)", Make<CQXNaturalLogOperator>, {Num(0)}, kErrorResultNotDefined, 0.0},
    {"ln(-0)", Make<CQXNaturalLogOperator>, {Num(-0.0)}, kErrorResultNotDefined, 0.0},
    {"ln(-1)", Make<CQXNaturalLogOperator>, {Num(-1)}, kStatusResultNeedsComplex, 0.0},
    {"ln(NaN)", Make<CQXNaturalLogOperator>, {Num(kNaN)}, 0, kNaN},
    {"ln(inf)", Make<CQXNaturalLogOperator>, {Num(kInf)}, 0, kInf},
    {"log(1000)", Make<CQXLogOperator>, {Num(1000)}, 0, 3.0},
    {"log(0)", Make<CQXLogOperator>, {Num(0)}, kErrorResultNotDefined, 0.0},
    {"log(-10)", Make<CQXLogOperator>, {Num(-10)}, kStatusResultNeedsComplex, 0.0},
    {"nint(2.5)", Make<CQXNearestIntegerOperator>, {Num(2.5)}, 0, 2.0},
    {"nint(3.5)", Make<CQXNearestIntegerOperator>, {Num(3.5)}, 0, 4.0},
    {"nint(-2.5)", Make<CQXNearestIntegerOperator>, {Num(-2.5)}, 0, -2.0},
    {"nint(-3.5)", Make<CQXNearestIntegerOperator>, {Num(-3.5)}, 0, -4.0},
    {"nint(2.51)", Make<CQXNearestIntegerOperator>, {Num(2.51)}, 0, 3.0},
    {"nint(-2.51)", Make<CQXNearestIntegerOperator>, {Num(-2.51)}, 0, -3.0},
    {"nint(-0.4)", Make<CQXNearestIntegerOperator>, {Num(-0.4)}, 0, 0.0},
    {"nint(2^52 + 1)", Make<CQXNearestIntegerOperator>, {Num(4503599627370497.0)}, 0, 4503599627370497.0},
    {"nint(1E300)", Make<CQXNearestIntegerOperator>, {Num(1e300)}, 0, 1e300},
    {"nint(-inf)", Make<CQXNearestIntegerOperator>, {Num(-kInf)}, 0, -kInf},
    {"nint(NaN)", Make<CQXNearestIntegerOperator>, {Num(kNaN)}, 0, kNaN},
    {"int(-2.7)", Make<CQXIntegerOperator>, {Num(-2.7)}, 0, -2.0},
    {"int(2.7)", Make<CQXIntegerOperator>, {Num(2.7)}, 0, 2.0},
    {"frac(-2.75)", Make<CQXFractionOperator>, {Num(-2.75)}, 0, -0.75},
    {"frac(2.75)", Make<CQXFractionOperator>, {Num(2.75)}, 0, 0.75},
    {"floor(-2.5)", Make<CQXFloorOperator>, {Num(-2.5)}, 0, -3.0},
    {"ceil(-2.5)", Make<CQXCeilingOperator>, {Num(-2.5)}, 0, -2.0},
    {"ceil(2.1)", Make<CQXCeilingOperator>, {Num(2.1)}, 0, 3.0},
    {"real(3)", Make<CQXRealPartOperator>, {Num(3)}, 0, 3.0},
    {"imag(3)", Make<CQXImaginaryPartOperator>, {Num(3)}, 0, 0.0},
    {"arg(2) needs complex", Make<CQXComplexArgumentOperator>, {Num(2)}, kStatusResultNeedsComplex, 0.0},
    {"conj(2) needs complex", Make<CQXComplexConjugateOperator>, {Num(2)}, kStatusResultNeedsComplex, 0.0},
    {"3 |_ 4 needs complex", Make<CQXRectangularComplexOperator>, {Num(3), Num(4)}, kStatusResultNeedsComplex, 0.0},
    {"2 |/ 1 needs complex", Make<CQXPolarComplexOperator>, {Num(2), Num(1)}, kStatusResultNeedsComplex, 0.0},
};

// Each row runs the real path once; ExpectStatus also demands that success moves the program
// counter by one and failure leaves it, and ExpectNumber checks the sign of a zero, so nint(-0.4)
// and abs(-0) must give +0.
TEST(MathFunctions, RealFormsMatchTheirReferences)
{
    for (const RealCase& c : kRealCases) {
        SCOPED_TRACE(c.pszName);
        // A fresh operator and fresh operand values for each row, bound last first as an
        // expression binds them.
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        SOutcome outcome = bound.Run(false);
        ExpectStatus(outcome, c.lStatus);
        // A failed row's result is not read as a number.
        if (c.lStatus == 0)
            ExpectNumber(outcome.dReal, c.dExpected);
    }
}

// One complex-mode row; expected holds both parts, and bComplex stays false for functions whose
// value is real.
struct ComplexCase {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
    Complex expected;
    bool bComplex;  // the result has the complex type
};

// sqrt(4), abs, floor, nint, ceil, sign, real and imag keep a real type, the rounding functions
// and sign reading only the real part, so floor(2.5+3i) is 2 and sign(-2+3i) is -1; cbrt of -8
// with a zero imaginary part is the real -2, while an imaginary part of 1E-300 selects the
// principal root near 1 + 1.732i; |_ reads only real parts, so (3+9i) |_ (4+9i) is 3+4i; conj and
// arg give the complex type even for a real operand.
const ComplexCase kComplexCases[] = {
    {"sqrt(-4)", Make<CQXSquareRootOperator>, {Num(-4)}, 0, {0, 2}, true},
    {"sqrt(4) stays real", Make<CQXSquareRootOperator>, {Num(4)}, 0, {2, 0}, false},
    {"sqrt(3+4i)", Make<CQXSquareRootOperator>, {Cplx(3, 4)}, 0, std::sqrt(Complex(3, 4)), true},
    {"sqrt(-3-4i)", Make<CQXSquareRootOperator>, {Cplx(-3, -4)}, 0, std::sqrt(Complex(-3, -4)), true},
    {"sqrt(-3+4i)", Make<CQXSquareRootOperator>, {Cplx(-3, 4)}, 0, std::sqrt(Complex(-3, 4)), true},
    {"sqrt(1E300+1E300i)", Make<CQXSquareRootOperator>, {Cplx(1e300, 1e300)}, 0, std::sqrt(Complex(1e300, 1e300)), true},
    {"sqrt(1E-320i)", Make<CQXSquareRootOperator>, {Cplx(0, 1e-320)}, 0, std::sqrt(Complex(0, 1e-320)), true},
    {"abs(3+4i)", Make<CQXAbsoluteValueOperator>, {Cplx(3, 4)}, 0, {5, 0}, false},
    {"abs(1E300+1E300i)", Make<CQXAbsoluteValueOperator>, {Cplx(1e300, 1e300)}, 0, {std::abs(Complex(1e300, 1e300)), 0}, false},
    {"cbrt(-8+0i) is real", Make<CQXCubeRootOperator>, {Cplx(-8, 0)}, 0, {PowerCubeRoot(-8), 0}, false},
    {"cbrt(-8+1E-300i) is principal", Make<CQXCubeRootOperator>, {Cplx(-8, 1e-300)}, 0, std::pow(Complex(-8, 1e-300), 1.0 / 3.0), true},
    {"cbrt(2+3i)", Make<CQXCubeRootOperator>, {Cplx(2, 3)}, 0, std::pow(Complex(2, 3), 1.0 / 3.0), true},
    {"ln(2i)", Make<CQXNaturalLogOperator>, {Cplx(0, 2)}, 0, std::log(Complex(0, 2)), true},
    {"ln(-1) is pi i", Make<CQXNaturalLogOperator>, {Num(-1)}, 0, {0, kPi}, true},
    {"ln(-1E300)", Make<CQXNaturalLogOperator>, {Num(-1e300)}, 0, std::log(Complex(-1e300, 0)), true},
    {"ln(1E-300+1E-300i)", Make<CQXNaturalLogOperator>, {Cplx(1e-300, 1e-300)}, 0, std::log(Complex(1e-300, 1e-300)), true},
    {"ln(e) stays real", Make<CQXNaturalLogOperator>, {Num(std::numbers::e)}, 0, {1, 0}, false},
    {"ln(0+0i)", Make<CQXNaturalLogOperator>, {Cplx(0, 0)}, kErrorResultNotDefined, {0, 0}, false},
    {"log(10i)", Make<CQXLogOperator>, {Cplx(0, 10)}, 0, std::log10(Complex(0, 10)), true},
    {"log(-1) is (pi/ln 10) i", Make<CQXLogOperator>, {Num(-1)}, 0, {0, kPi / std::numbers::ln10}, true},
    {"log(-100)", Make<CQXLogOperator>, {Num(-100)}, 0, std::log10(Complex(-100, 0)), true},
    {"root(2, -4) principal", Make<CQXRootOperator>, {Num(2), Num(-4)}, 0, {0, 2}, true},
    {"root(3, -8) stays real", Make<CQXRootOperator>, {Num(3), Num(-8)}, 0, {-std::pow(8.0, 1.0 / 3.0), 0}, false},
    {"root(3, 1+1i)", Make<CQXRootOperator>, {Num(3), Cplx(1, 1)}, 0, std::pow(Complex(1, 1), 1.0 / 3.0), true},
    {"root(1+1i, 2)", Make<CQXRootOperator>, {Cplx(1, 1), Num(2)}, 0, std::pow(Complex(2, 0), 1.0 / Complex(1, 1)), true},
    {"root(0, 5)", Make<CQXRootOperator>, {Num(0), Num(5)}, kErrorResultIsInfinite, {0, 0}, false},
    {"floor(2.5+3i)", Make<CQXFloorOperator>, {Cplx(2.5, 3)}, 0, {2, 0}, false},
    {"nint(2.5+3i)", Make<CQXNearestIntegerOperator>, {Cplx(2.5, 3)}, 0, {2, 0}, false},
    {"ceil(2.5+3i)", Make<CQXCeilingOperator>, {Cplx(2.5, 3)}, 0, {3, 0}, false},
    {"sign(-2+3i)", Make<CQXSignOperator>, {Cplx(-2, 3)}, 0, {-1, 0}, false},
    {"arg(1i)", Make<CQXComplexArgumentOperator>, {Cplx(0, 1)}, 0, {kPi / 2, 0}, true},
    {"arg(-1)", Make<CQXComplexArgumentOperator>, {Num(-1)}, 0, {kPi, 0}, true},
    {"conj(3+4i)", Make<CQXComplexConjugateOperator>, {Cplx(3, 4)}, 0, {3, -4}, true},
    {"conj(2)", Make<CQXComplexConjugateOperator>, {Num(2)}, 0, {2, 0}, true},
    {"real(3+4i)", Make<CQXRealPartOperator>, {Cplx(3, 4)}, 0, {3, 0}, false},
    {"imag(3+4i)", Make<CQXImaginaryPartOperator>, {Cplx(3, 4)}, 0, {4, 0}, false},
    {"3 |_ 4", Make<CQXRectangularComplexOperator>, {Num(3), Num(4)}, 0, {3, 4}, true},
    {"(3+9i) |_ (4+9i) reads real parts", Make<CQXRectangularComplexOperator>, {Cplx(3, 9), Cplx(4, 9)}, 0, {3, 4}, true},
    {"2 |/ 1 in radians", Make<CQXPolarComplexOperator>, {Num(2), Num(1)}, 0, std::polar(2.0, 1.0), true},
};

// Runs the complex path; rows that expect an error still compare both parts against zero and the
// type flag against false.
TEST(MathFunctions, ComplexFormsMatchStdComplex)
{
    for (const ComplexCase& c : kComplexCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        SOutcome outcome = bound.Run(true);
        ExpectStatus(outcome, c.lStatus);
        // The 1E300 rows expect finite values that squaring the parts directly would overflow, and
        // the 1E-320 row uses a subnormal imaginary part.
        EXPECT_TRUE(IsCloseComplex({outcome.dReal, outcome.dImaginary}, c.expected));
        EXPECT_EQ(outcome.bComplex, c.bComplex);
    }
}

// The zero of a real result is +0 where the operand's sign asks for nothing else.
TEST(MathFunctions, ConjugateOfARealNumberHasAPositiveZeroImaginaryPart)
{
    CBoundOperator bound(Make<CQXComplexConjugateOperator>(), {Num(2)});
    SOutcome outcome = bound.Run(true);
    // Negating a zero imaginary part would give -0; the conjugate of 2 must have +0.
    EXPECT_FALSE(std::signbit(outcome.dImaginary));
}

// A result value that has become complex cannot hold a part as a real number.
TEST(MathFunctions, RealAndImagRefuseAComplexResultInRealMode)
{
    for (OperatorMaker pfnMake : {Make<CQXRealPartOperator>, Make<CQXImaginaryPartOperator>}) {
        CBoundOperator bound(pfnMake(), {Cplx(3, 4)});
        // Marks the result value complex before the real run, so the part functions meet a result
        // that cannot hold a real number, must return the needs-complex status and leave the
        // counter where it was.
        bound.Result()->ChangeDatumType(eQXTypeComplex);
        ExpectStatus(bound.Run(false), kStatusResultNeedsComplex);
    }
}

// One VerifyOperands row: the status expected before any run.
struct VerifyCase {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
};

TEST(MathFunctions, ComplexOnlyFunctionsAlwaysMakeTheExpressionComplex)
{
    // Real operands to the complex-only functions ask for complex mode, while a complex operand
    // gives its own status; text mismatches, none and undefined count as not defined, a mismatch
    // in a later operand outranks a complex earlier one, and one operand to |_ is too few.
    const VerifyCase kCases[] = {
        {"arg(2)", Make<CQXComplexArgumentOperator>, {Num(2)}, kVerifyNeedsComplex},
        {"arg(1i)", Make<CQXComplexArgumentOperator>, {Cplx(0, 1)}, kVerifyComplexOperand},
        {"conj(\"a\")", Make<CQXComplexConjugateOperator>, {Text("a")}, kErrorTypeMismatch},
        {"conj(none)", Make<CQXComplexConjugateOperator>, {NoValue()}, kErrorNotDefined},
        {"undefined |_ 1", Make<CQXRectangularComplexOperator>, {Undefined(), Num(1)}, kErrorNotDefined},
        {"1 |_ 2", Make<CQXRectangularComplexOperator>, {Num(1), Num(2)}, kVerifyNeedsComplex},
        {"1i |/ \"a\": the mismatch counts first", Make<CQXPolarComplexOperator>, {Cplx(0, 1), Text("a")}, kErrorTypeMismatch},
        {"2 |/ 1i", Make<CQXPolarComplexOperator>, {Num(2), Cplx(0, 1)}, kVerifyComplexOperand},
        {"3 |_ with one operand", Make<CQXRectangularComplexOperator>, {Num(3)}, kErrorTooFewOperands},
    };
    for (const VerifyCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        EXPECT_EQ(bound.Operator().VerifyOperands(), c.lStatus);
    }
    // The constructors |_ and |/ declare a complex return type, arg declares a number.
    EXPECT_EQ(MakeOperator(kOpRectangularComplex)->GetReturnType(), eQXTypeComplex);
    EXPECT_EQ(MakeOperator(kOpPolarComplex)->GetReturnType(), eQXTypeComplex);
    EXPECT_EQ(MakeOperator(kOpComplexArgument)->GetReturnType(), eQXTypeNumber);
}

// Forcing complex results clears the allowing, and the complex-only functions need
// the allowing.
TEST(MathFunctions, ComplexOnlyFunctionsNeedAContextThatAllowsComplexResults)
{
    CTestContext refusing;
    // A default context does not allow complex results, so each complex-only function fails as a
    // complex result, even conj(2), whose value has no imaginary part.
    for (const char* pszText : {"3 |_ 4", "conj(2)", "arg(2)", "2 |/ 90"})
        ExpectErrorOnEveryPath(refusing, pszText, kErrorResultIsComplex);
    CTestContext forcing([](CQXExecutor& context) { context.SetForceComplexResults(true); });
    // Forced complex without the allowing fails with the same error as the default context.
    ExpectErrorOnEveryPath(forcing, "3 |_ 4", kErrorResultIsComplex);

    // This context allows complex results and reads angles in degrees, as 2 |/ 90 below shows by
    // turning 90 into 90·pi/180 radians.
    CTestContext degrees(AllowingComplex('D'));
    ExpectComplexOnEveryPath(degrees, "3 |_ 4", {3, 4});
    ExpectComplexOnEveryPath(degrees, "conj(3 |_ 4)", {3, -4});
    ExpectComplexOnEveryPath(degrees, "arg(0 |_ 1)", {kPi / 2, 0});  // radians in any unit
    ExpectComplexOnEveryPath(degrees, "2 |/ 90", std::polar(2.0, 90 * kPi / 180));
    // real and imag give 3 and 4, and their sum is 7 with a zero imaginary part.
    ExpectComplexOnEveryPath(degrees, "real(3 |_ 4) + imag(3 |_ 4)", {7, 0});
}

// Real mode finds no real logarithm of a negative number; a context that allows
// complex results gives the principal value, one that does not fails.
TEST(MathFunctions, LogarithmsOfNegativeNumbersNeedComplexResults)
{
    CTestContext refusing;
    // Each of these has a complex value, so the refusing context reports the complex-result error.
    for (const char* pszText : {"ln(-1)", "log(-1)", "ln(-1E-300)", "sqrt(-4)", "root(2, -4)"})
        ExpectErrorOnEveryPath(refusing, pszText, kErrorResultIsComplex);
    // ln(0) and root(0, 5) have no complex value either, so they keep their own errors.
    ExpectErrorOnEveryPath(refusing, "ln(0)", kErrorResultNotDefined);
    ExpectErrorOnEveryPath(refusing, "root(0, 5)", kErrorResultIsInfinite);

    CTestContext allowing(AllowingComplex('R'));
    ExpectComplexOnEveryPath(allowing, "ln(-1)", {0, kPi});
    ExpectComplexOnEveryPath(allowing, "log(-1)", {0, kPi / std::numbers::ln10});
    // A negated named constant goes through the same complex logarithm as a negative literal.
    ExpectComplexOnEveryPath(allowing, "ln(-(euler))", std::log(Complex(-0.5772156649015329, 0)));
    ExpectComplexOnEveryPath(allowing, "sqrt(-4)", {0, 2});
    ExpectComplexOnEveryPath(allowing, "root(2, -4)", {0, 2});
    // The complex logarithm carries into the addition, giving 1 + pi i.
    ExpectComplexOnEveryPath(allowing, "1 + ln(-1)", {1, kPi});
    // Allowing complex results does not make ln(0) defined.
    ExpectErrorOnEveryPath(allowing, "ln(0)", kErrorResultNotDefined);
}

}  // namespace
