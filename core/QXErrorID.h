// The error IDs the library returns. 0 is success; IDs above 9999 belong to the
// host. Every ID here has its text in the error table (keep in step with it).
#pragma once

// Stacks.
constexpr long kErrorNone = 0;
// IDs step by 10 and are grouped by thousands: 1000s for stacks, 2000s for the converter, 3000s
// for the engine and operators, and 9000s for diagnostics.
constexpr long kErrorNormalExit = 1000;
constexpr long kErrorStackInitFailed = 1010;
constexpr long kErrorStackFull = 1020;
constexpr long kErrorStackNoMemory = 1030;
constexpr long kErrorStackEmpty = 1040;
constexpr long kErrorStackNoSuchIndex = 1050;
constexpr long kErrorStackSetOffsets = 1060;
constexpr long kErrorStackSetLengths = 1070;
constexpr long kErrorStackShrinkSize = 1080;
constexpr long kErrorStackSetSpace = 1090;
constexpr long kErrorStackCannotShrink = 1100;
constexpr long kErrorStackGrowChunk = 1110;
constexpr long kErrorStackGrowSpace = 1120;
constexpr long kErrorStackShrinkSpace = 1130;
constexpr long kErrorStackCreate = 1140;
constexpr long kErrorStackCreateOffsets = 1150;
constexpr long kErrorStackCreateLengths = 1160;
constexpr long kErrorStackItemLength = 1170;
constexpr long kErrorStackItemNull = 1180;
constexpr long kErrorStackSetDepth = 1190;
constexpr long kErrorStackGrowDepth = 1200;
constexpr long kErrorStackShrinkDepth = 1210;

// The converter.
constexpr long kErrorUnknownToken = 2010;
constexpr long kErrorUnknownOperator = 2020;
constexpr long kErrorAddOperator = 2030;
constexpr long kErrorCreateStacks = 2040;
constexpr long kErrorMissingRightParen = 2050;
constexpr long kErrorMissingLeftParen = 2060;
constexpr long kErrorMissingLeftBracket = 2070;
constexpr long kErrorCloseParen = 2080;

// The engine and the operators.
constexpr long kErrorNotInitialized = 3010;
constexpr long kErrorLoadErrorMessage = 3020;
constexpr long kErrorBadExpression = 3030;
constexpr long kErrorNotLValue = 3040;
constexpr long kErrorAssignToConstant = 3050;
constexpr long kErrorNotDefined = 3060;
constexpr long kErrorAlreadyExists = 3070;
constexpr long kErrorTypeConversion = 3080;
constexpr long kErrorTypeMismatch = 3090;
constexpr long kErrorOverflow = 3100;
constexpr long kErrorDivisionByZero = 3110;
constexpr long kErrorOperandSpace = 3120;
constexpr long kErrorInvocationFailed = 3130;
constexpr long kErrorResultIsComplex = 3140;
constexpr long kErrorResultNotDefined = 3150;
constexpr long kErrorNotANumber = 3160;
constexpr long kErrorNotABoolean = 3170;
constexpr long kErrorNotAString = 3180;
constexpr long kErrorTooFewOperands = 3190;
constexpr long kErrorTooManyOperands = 3200;
// Returned by CQXDatum::SetIsArray for a proxy, an already shaped datum, a non-positive string
// capacity, too many dimensions, or a size list that overflows. SetCurrentElement returns it for
// an element outside the array.
constexpr long kErrorIndexOutOfBounds = 3210;
// Returned by CQXDatum::SetCurrentElement when the datum has no storage cell.
constexpr long kErrorObjectNotFound = 3220;
// Returned by CQXDatum::SetIsArray when the dimension list or element storage cannot be allocated,
// or when reapplying the string type fails.
constexpr long kErrorOutOfMemory = 3230;
constexpr long kErrorExternalNotSet = 3240;
constexpr long kErrorExternalNotCleared = 3250;
constexpr long kErrorUseSubstitute = 3260;
constexpr long kErrorLabelNotDefined = 3270;
constexpr long kErrorResultIsInfinite = 3280;
constexpr long kErrorTooManySubstitutions = 3290;

// Operator definition.
constexpr long kErrorNoOperatorName = 3300;
constexpr long kErrorOperatorNameTooLong = 3310;
constexpr long kErrorOperatorExists = 3320;
constexpr long kErrorNoFixType = 3330;
constexpr long kErrorInvalidFixType = 3340;
constexpr long kErrorNoReturnType = 3350;
constexpr long kErrorInvalidReturnType = 3360;
constexpr long kErrorInvalidParameterType = 3370;
constexpr long kErrorOperatorAddFailed = 3380;
constexpr long kErrorNotRecursive = 3390;
constexpr long kErrorNoFunctionPointer = 3400;
constexpr long kErrorNoExpression = 3410;
constexpr long kErrorDeleteNotAllowed = 3420;

// Verification and the engine, continued.
constexpr long kErrorVerifyAgain = 3430;
constexpr long kErrorVariableInUse = 3440;
constexpr long kErrorUnimplementedOperator = 3450;
constexpr long kErrorOptimizeAgain = 3460;
constexpr long kErrorNegativePrecision = 3470;
constexpr long kErrorComplexOperandFound = 3480;

// Diagnostic markers and the text for IDs without one.
constexpr long kErrorDiagnostic1 = 9010;
constexpr long kErrorDiagnostic2 = 9020;
constexpr long kErrorDiagnostic3 = 9030;
constexpr long kErrorDiagnostic4 = 9040;
// The highest library ID, just below the host's range that starts at 10000.
constexpr long kErrorUnknown = 9999;
