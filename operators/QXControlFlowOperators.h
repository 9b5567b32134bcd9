// The control-flow keywords: conditional blocks (if, unless, then, else, end),
// loops (while, until, always, do, next), selections (select, case, default, end),
// jumps (goto, label, break, continue), the end of a run (return, exit) and the
// script's own error codes (seterror, clearerror). The expression's link pass sets
// their links before the first run (engine/QXExpressionLink.cpp); a keyword then
// reads its condition or value, keeps the state of its structure in the opening
// keyword, and moves the program counter by one or to a link.
#pragma once

#include "QXLogicalKernels.h"
#include "QXOperator.h"

// A keyword that leaves no value: type none and no result value, so its statement
// gives later operators nothing. It takes any operands; only their count is checked.
template <long kOperands>
class CQXStatementOperator : public CQXFixedArityOperator<kOperands> {
public:
    long VerifyOperands() override;
    // No operator is replaced by a keyword, so none is handed a value to adopt.
    CQXDatum* SetResultOperand(CQXDatum* pResult) override;
    EQXDataType GetReturnType() override { return eQXTypeNone; }
    EQXDataType GetReturnClass() override { return eQXTypeNone; }
};

// Instantiated once, in QXControlFlowOperators.cpp.
extern template class CQXStatementOperator<0>;
extern template class CQXStatementOperator<1>;

// if and unless: the condition byte 'kTakenByte' enters the then part (its true
// link); any other goes to the else part, or without one to the end. The condition
// must be a boolean; the result is a boolean that is never written.
template <unsigned char kTakenByte>
class CQXConditionalOperator : public CQXFixedArityOperator<1> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override { return eQXTypeBoolean; }
    EQXDataType GetReturnClass() override { return eQXTypeBoolean; }
};

extern template class CQXConditionalOperator<kTrueByte>;
extern template class CQXConditionalOperator<kFalseByte>;

class CQXIfOperator : public CQXConditionalOperator<kTrueByte> {
public:
    CQXIfOperator();
};

class CQXUnlessOperator : public CQXConditionalOperator<kFalseByte> {
public:
    CQXUnlessOperator();
};

// Goes to its skip link.
template <long kOperands>
class CQXJumpOperator : public CQXStatementOperator<kOperands> {
public:
    long DoOperation(long& pc) override;
};

extern template class CQXJumpOperator<0>;
extern template class CQXJumpOperator<1>;

// To the end of its block: the true part runs into its else, which skips the rest.
class CQXThenOperator : public CQXJumpOperator<0> {
public:
    CQXThenOperator();
};

class CQXElseOperator : public CQXJumpOperator<0> {
public:
    CQXElseOperator();
};

// Back to the operator after the loop's opener, where the condition is computed.
class CQXNextOperator : public CQXJumpOperator<0> {
public:
    CQXNextOperator();
};

// Past its loop's next, or to its select's end.
class CQXBreakOperator : public CQXJumpOperator<0> {
public:
    CQXBreakOperator();
};

// To its loop's opener, which starts the next pass.
class CQXContinueOperator : public CQXJumpOperator<0> {
public:
    CQXContinueOperator();
};

// while (kFirstPassTested) and until: each pass of control through the opener sets
// whether the loop's do tests its condition on the next pass. The result value, of
// type none, is never written.
template <bool kFirstPassTested>
class CQXLoopOperator : public CQXFixedArityOperator<0> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override { return eQXTypeNone; }
    EQXDataType GetReturnClass() override { return eQXTypeNone; }
};

extern template class CQXLoopOperator<true>;
extern template class CQXLoopOperator<false>;

class CQXWhileOperator : public CQXLoopOperator<true> {
public:
    CQXWhileOperator();
};

class CQXUntilOperator : public CQXLoopOperator<false> {
public:
    CQXUntilOperator();
};

// Its result, true, is the condition of its do: the loop runs until something
// leaves it.
class CQXAlwaysOperator : public CQXFixedArityOperator<0> {
public:
    CQXAlwaysOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override { return eQXTypeBoolean; }
    EQXDataType GetReturnClass() override { return eQXTypeBoolean; }
};

// Enters the body when the condition byte equals its sense (true, false in an until
// loop), else leaves the loop past its next. An until loop's first pass enters
// without a test. The condition must be a boolean.
class CQXDoOperator : public CQXStatementOperator<1> {
public:
    CQXDoOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// Closes an if, unless or select. A select with a default where no case matched
// goes back to the default.
class CQXEndOperator : public CQXStatementOperator<0> {
public:
    CQXEndOperator();
    long DoOperation(long& pc) override;
};

// goto and label name a label, a name of the expression's own: an undefined name
// becomes one, and a defined name that is no label is refused with 3270.
// goto goes to the last label of its name (the link pass finds it).
class CQXGotoOperator : public CQXJumpOperator<1> {
public:
    CQXGotoOperator();
    long VerifyOperands() override;
};

class CQXLabelOperator : public CQXStatementOperator<1> {
public:
    CQXLabelOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// select and when: a new selection over its value; no clause has matched yet.
class CQXSelectOperator : public CQXStatementOperator<1> {
public:
    CQXSelectOperator();
    long DoOperation(long& pc) override;
};

// case and is: the clause runs when its value equals the selection (as "==" tests
// it) or an earlier clause matched and ran into it; else on to the next clause.
class CQXCaseOperator : public CQXStatementOperator<1> {
public:
    CQXCaseOperator();
    long DoOperation(long& pc) override;
};

// default and otherwise: runs when an earlier clause ran into it, or once no case
// is left untried.
class CQXDefaultOperator : public CQXStatementOperator<0> {
public:
    CQXDefaultOperator();
    long DoOperation(long& pc) override;
};

// Ends the run; its operand, which it holds as its result without owning it, is
// the expression's result.
class CQXReturnOperator : public CQXFixedArityOperator<1> {
public:
    CQXReturnOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    CQXDatum* SetResultOperand(CQXDatum* pResult) override;
    // The operand's type; none without one.
    EQXDataType GetReturnType() override;
};

// Ends the run without a result value.
class CQXExitOperator : public CQXStatementOperator<0> {
public:
    CQXExitOperator();
    long DoOperation(long& pc) override;
};

// Makes its code the expression's error state; a code other than 0 ends the run,
// in real and complex mode, with that error ID. The code is a number truncated
// toward zero or a boolean as 1 or 0; a string is refused.
class CQXSetErrorOperator : public CQXStatementOperator<1> {
public:
    CQXSetErrorOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// Clears the expression's error state.
class CQXClearErrorOperator : public CQXStatementOperator<0> {
public:
    CQXClearErrorOperator();
    long DoOperation(long& pc) override;
};
