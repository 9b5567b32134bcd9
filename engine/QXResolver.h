// The resolvers: they run a finalized, linked expression through its program
// counter. The real optimized resolver computes the common real operators inline
// through values it binds before the run, and follows the control-flow links
// itself; the two baseline resolvers call every operator. One resolver of each
// class serves every expression of its context.
#pragma once

#include "QXLinkedObject.h"

class CQXDatum;
class CQXExecutor;
class CQXOperator;

// The classes a context hands out; GetResolver maps any other value as well.
enum EQXResolverClass : int {
    eQXRealOptimizedResolver = 1,
    eQXRealBaselineResolver = 2,
    eQXComplexBaselineResolver = 4,
};

// How the optimized resolver runs one operator: inline by one of these kinds, or
// through the operator's own DoOperation.
enum EQXInlineKind : long {
    eQXInlineCall = 0,  // DoOperation
    eQXInlineAdd,
    eQXInlineSubtract,
    eQXInlineMultiply,
    eQXInlineDivide,
    eQXInlineRemainder,
    eQXInlinePower,
    eQXInlineNegate,
    eQXInlineSine,
    eQXInlineCosine,
    eQXInlineTangent,
    eQXInlineSquareRoot,
    eQXInlineAbsoluteValue,
    eQXInlineSquare,
    eQXInlineCube,
    eQXInlineMinimum,  // min and max of exactly two operands
    eQXInlineMaximum,
    // Bitwise operators over numbers.
    eQXInlineBitwiseAnd,
    eQXInlineBitwiseOr,
    eQXInlineBitwiseExOr,
    eQXInlineBitwiseImplication,
    eQXInlineBitwiseEquivalence,
    eQXInlineOnesComplement,
    // "=" of a number to a number.
    eQXInlineAssign,
    // Comparisons of two numbers, giving a boolean.
    eQXInlineEqual,
    eQXInlineNotEqual,
    eQXInlineLess,
    eQXInlineGreater,
    eQXInlineLessOrEqual,
    eQXInlineGreaterOrEqual,
    // Logical operators over booleans.
    eQXInlineAnd,
    eQXInlineOr,
    eQXInlineExOr,
    eQXInlineNot,
    // Control flow: a jump to a link, and a branch on a boolean condition. A folded
    // constant, whose value is in its result already, jumps to the step after it.
    eQXInlineJump,
    eQXInlineBranch,
    // Never the kind of an ID: the binding makes them of the four arithmetic kinds
    // when the step after them assigns their result, which they then do as well.
    eQXInlineAddThenAssign,
    eQXInlineSubtractThenAssign,
    eQXInlineMultiplyThenAssign,
    eQXInlineDivideThenAssign,
    // Never the kind of an ID either: a product whose result the step after it adds
    // or subtracts, which it then does as well.
    eQXInlineMultiplyThenAdd,
    eQXInlineMultiplyThenSubtract,
};

// One operator as the inline path sees it: the addresses of its operands' and its
// result's values, and where the program counter goes after it. The second operand
// is null for the unary kinds.
//
// A step may also do the work of the steps right after it, which stay bound for a
// run that enters them directly: jumps, branches and assignments move past the
// jumps that follow them; an arithmetic step whose result the next step assigns
// makes that assignment too, and a product that the next step adds or subtracts
// that sum; a boolean step whose result the next step branches on takes that
// branch. Every other step goes on to the one right after it.
struct SQXInlineStep {
    EQXInlineKind eKind = eQXInlineCall;
    // The step to run next, in the program's steps or just past them; bFollows when
    // every way on is the step right after this one. A branch, or a boolean step,
    // goes to pTaken when its byte is ucTakenByte, else to pOther.
    bool bFollows = false;
    const SQXInlineStep* pNext = nullptr;
    const double* pdFirst = nullptr;
    const double* pdSecond = nullptr;
    double* pdResult = nullptr;
    // The number an assignment writes (its first operand), and the assignment's own
    // result when a number step makes the assignment.
    double* pdTarget = nullptr;
    double* pdAssignResult = nullptr;
    // A product that makes the sum after it: the sum's other operand, whether the
    // product is its first, and the sum's result.
    const double* pdAddend = nullptr;
    bool bProductFirst = false;
    double* pdSumResult = nullptr;
    // Whether the number the step computes last is the last operator's result, so
    // that a run that ends with the step has it at hand.
    bool bGivesLastResult = false;
    // Booleans: the result of the comparisons and logical kinds, the operands of the
    // logical kinds, the condition of a branch (the first).
    unsigned char* pbResult = nullptr;
    const unsigned char* pbFirst = nullptr;
    const unsigned char* pbSecond = nullptr;
    const SQXInlineStep* pTaken = nullptr;
    const SQXInlineStep* pOther = nullptr;
    unsigned char ucTakenByte = 0;
    // The links as bound, by index: where a jump goes, a branch's two ways.
    long lTarget = 0;
    long lOtherTarget = 0;
};

// No storage generation: the generation counts up from 0 and never gets there.
constexpr unsigned long kNoPlainRun = ~0UL;

// What a resolver runs: the arrays of a finalized expression, indexed by the program
// counter, and the steps the optimized resolver binds into.
struct SQXRunProgram {
    CQXOperator** ppOperators = nullptr;
    CQXDatum*** pppOperandLists = nullptr;  // per operator, its operands in source order
    CQXDatum** ppResults = nullptr;         // per operator, its result value
    long lCount = 0;
    // lCount entries owned by the expression; without them the optimized resolver
    // runs every operator through DoOperation.
    SQXInlineStep* pSteps = nullptr;
    // The steps hold while the value storage has not moved since they were bound
    // (CQXDatum::GetStorageGeneration).
    bool bStepsBound = false;
    unsigned long ulBoundGeneration = 0;
    // The last operator's result as bound, when it is a plain number: what a run
    // that passes the last operator gives.
    const double* pdLastResult = nullptr;
    // The generation the steps were bound in when a run of them calls no operator,
    // else kNoPlainRun: one test tells whether such a
    // run from the first step may start (CQXExpression::HoldsPlainRun).
    unsigned long ulPlainRunGeneration = kNoPlainRun;
};

class CQXResolver : public CQXLinkedObject {
public:
    CQXResolver();

    // Runs the program from 'pc' until an operator stops it or the counter passes the
    // last operator; returns the operation status (0 for a run that ran past the end).
    // A counter that leaves 0 to the operator count ends the run with 3130.
    virtual long Resolve(SQXRunProgram& tProgram, long& pc) = 0;
};

// Every operator's DoOperation; a non-zero status ends the run.
class CQXRealBaselineResolver : public CQXResolver {
public:
    CQXRealBaselineResolver();
    long Resolve(SQXRunProgram& tProgram, long& pc) override;
};

// Every operator's DoComplexOperation. A status of 200 counts as 0; any other
// non-zero status ends the run.
class CQXComplexBaselineResolver : public CQXResolver {
public:
    CQXComplexBaselineResolver();
    long Resolve(SQXRunProgram& tProgram, long& pc) override;
};

// The inline kinds through bound values, every other operator through DoOperation.
// The circular functions read the context's angle factor at each use, so a mode
// keyword that changes the unit acts at once.
class CQXRealOptimizedResolver : public CQXResolver {
public:
    // 'pContext' supplies the angle factor; without one the factor is 1.
    explicit CQXRealOptimizedResolver(const CQXExecutor* pContext);
    long Resolve(SQXRunProgram& tProgram, long& pc) override;

    // The inline kind of an operator ID; eQXInlineCall for every ID not inlined.
    static EQXInlineKind GetInlineKind(long lOperatorID);
    // Binds every step: an operator of an inline kind whose operands and result are
    // plain numbers (type 16, scalar, not a proxy, aligned storage) or plain booleans
    // (type 20, scalar, not a proxy), as its kind needs, gets their addresses; a
    // control-flow keyword gets the links it moves the counter to. Every other
    // operator runs through DoOperation.
    static void BindSteps(SQXRunProgram& tProgram);

    // Every kind from the step at 'pc' on, binding the steps first when they do not
    // hold: where a run of plain steps goes on from the step it stopped at.
    long RunSteps(SQXRunProgram& tProgram, long& pc) const;

private:
    const double* m_pdAngleToRadiansFactor;
};
