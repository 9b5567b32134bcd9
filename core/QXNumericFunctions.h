// The numeric building blocks under the mathematical, circular and hyperbolic
// operators: careful real and complex logarithms, moduli, reciprocals and inverse
// hyperbolic functions, a floating-point factorial and a fixed-point CORDIC.
#pragma once

// Sets the module's initialised flag; always true.
bool QXU_Initialize();

// ln(1 + 'x'), without losing 'x' when it is tiny.
double QXU_Log1P(double x);
// sqrt(x^2 + y^2) without overflow in the squares.
double QXU_Hypotenuse(double x, double y);
// ln |re + i im|, without forming the modulus.
double QXU_ComplexLogAbs(double re, double im);
// The argument of re + i im, from -pi to pi.
double QXU_ComplexArg(double re, double im);
// Replaces the complex number at 'pdRe', 'pdIm' by its reciprocal; 0 gives NaN parts.
void QXU_ComplexReciprocal(double* pdRe, double* pdIm);

double QXU_ArcHyperCosine(double x);
double QXU_ArcHyperSine(double x);
double QXU_ArcHyperTangent(double x);

// x (x - 1) (x - 2) ... over the factors above 1; 1 when 'x' is not above 1.
double QXU_Factorial(double x);

// CORDIC approximations (16 fraction bits) for 'dDegrees' within about 99.9
// degrees of 0; beyond that the rotation stops near its limit.
double QXU_Sine(double dDegrees);
double QXU_Cosine(double dDegrees);
double QXU_Tangent(double dDegrees);
