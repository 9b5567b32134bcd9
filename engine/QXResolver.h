// The resolvers: they run a finalized, linked expression through its program
// counter. The real optimized resolver computes the common real operators inline
// through values it binds before the run, and follows the control-flow links
// itself; the two baseline resolvers call every operator. One resolver of each
// class serves every expression of its context.
#pragma once

#include "QXLinkedObject.h"
#include "QXOperator.h"
#include "QXStorageMoves.h"

class CQXArena;
class CQXDatum;
class CQXExecutor;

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
    // Never the kind of an ID: a power whose exponent is the constant 1, which calls
    // pow for a NaN base alone.
    eQXInlineFirstPower,
    eQXInlineNegate,
    // The circular functions, their second operand the context's angle factor.
    eQXInlineSine,
    eQXInlineCosine,
    eQXInlineTangent,
    // Never the kind of an ID: the circular functions as bound while the context
    // measures angles in radians, with no factor.
    eQXInlineSineOfRadians,
    eQXInlineCosineOfRadians,
    eQXInlineTangentOfRadians,
    eQXInlineSquareRoot,
    eQXInlineAbsoluteValue,
    eQXInlineSquare,
    eQXInlineCube,
    eQXInlineMinimum,  // min and max of exactly two operands
    eQXInlineMaximum,
    // Never the kind of an ID: a function whose operator gives its real kernel
    // (CQXOperator::GetRealKernel), called without a factor or with the context's
    // factor as the second operand.
    eQXInlineFunction,
    eQXInlineScaledFunction,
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
    // A loop's opening keyword, which sets the loop's state (always also its true
    // result), and the do of an until loop, whose first pass goes in untested.
    eQXInlineOpenLoop,
    eQXInlineEnterOrBranch,
    // return and exit: the run ends here, at the step's operator.
    eQXInlineExit,
    // Never the kind of an ID: the step past the last one, where a run ends. Its
    // first operand is the number the run gives where no step leaves it at hand:
    // the last operator's result bound as a plain number, else a zero.
    eQXInlineEnd,
    // Never the kind of an ID: the binding makes them of the four arithmetic kinds
    // when the step after them assigns their result, which they then do as well.
    eQXInlineAddThenAssign,
    eQXInlineSubtractThenAssign,
    eQXInlineMultiplyThenAssign,
    eQXInlineDivideThenAssign,
    // Never the kind of an ID either: a product whose result the step after it adds
    // or subtracts, which it then does as well, and the assignment of that sum too.
    eQXInlineMultiplyThenAdd,
    eQXInlineMultiplyThenSubtract,
    eQXInlineMultiplyThenAddThenAssign,
    eQXInlineMultiplyThenSubtractThenAssign,
    // Nor these: a product, the product after it, and their sum or difference.
    eQXInlineSumOfProducts,
    eQXInlineDifferenceOfProducts,
    // Nor these: a sum, difference, product or quotient whose result only the
    // circular function in radians right after it reads, which it then computes as
    // well; by arithmetic, then by function, in the orders of the kinds above.
    eQXInlineAddThenSine,
    eQXInlineAddThenCosine,
    eQXInlineAddThenTangent,
    eQXInlineSubtractThenSine,
    eQXInlineSubtractThenCosine,
    eQXInlineSubtractThenTangent,
    eQXInlineMultiplyThenSine,
    eQXInlineMultiplyThenCosine,
    eQXInlineMultiplyThenTangent,
    eQXInlineDivideThenSine,
    eQXInlineDivideThenCosine,
    eQXInlineDivideThenTangent,
    // Nor these: a comparison whose result only the branch after it reads, which it
    // takes.
    eQXInlineEqualThenBranch,
    eQXInlineNotEqualThenBranch,
    eQXInlineLessThenBranch,
    eQXInlineGreaterThenBranch,
    eQXInlineLessOrEqualThenBranch,
    eQXInlineGreaterOrEqualThenBranch,
    // Nor these: a sum that the step after it assigns, where the next step is one of
    // the six above, which it runs as well (a loop's increment and its test), in
    // the same order.
    eQXInlineAddThenAssignThenEqualBranch,
    eQXInlineAddThenAssignThenNotEqualBranch,
    eQXInlineAddThenAssignThenLessBranch,
    eQXInlineAddThenAssignThenGreaterBranch,
    eQXInlineAddThenAssignThenLessOrEqualBranch,
    eQXInlineAddThenAssignThenGreaterOrEqualBranch,
};

// The farthest a step's way on lies ahead and is still reached by an addition.
constexpr unsigned char kMaxStepSpan = 3;

// One operator as the inline path sees it: the addresses of its operands' and its
// result's values, and where the program counter goes after it. The second operand
// is null for the unary kinds.
//
// A step may also do the work of the steps right after it, which stay bound for a
// run that enters them directly: jumps, branches and assignments move past the
// jumps that follow them; an arithmetic step whose result the next step assigns
// makes that assignment too, one whose result a circular function in radians takes
// computes that function, and a product that the next step adds or subtracts that
// sum (and the assignment of the sum after it); a boolean step whose result the
// next step branches on takes that branch; an assigned sum whose next step
// compares and branches does that too. A result that only the step it is fused
// with reads is not stored. Every other step goes on to the one right after it.
struct SQXInlineStep {
    EQXInlineKind eKind = eQXInlineCall;
    // The step to run next, in the program's steps or the end step after them, and
    // how many steps on it lies when that is at most kMaxStepSpan (else 0). A
    // branch, or a boolean step, goes to pTaken when its byte is ucTakenByte, else
    // to pOther; a comparison fused with a branch to pTaken when it holds, and so
    // does the test an increment runs, which takes no span.
    unsigned char ucNextSpan = 0;
    unsigned char ucTakenSpan = 0;
    unsigned char ucOtherSpan = 0;
    const SQXInlineStep* pNext = nullptr;
    const double* pdFirst = nullptr;
    const double* pdSecond = nullptr;
    double* pdResult = nullptr;
    // The number an assignment writes (its first operand).
    double* pdTarget = nullptr;
    // A product that makes the sum after it: the sum's other operand, whether the
    // product is its first, and the sum's result; with a second product, its
    // operands, as also the operands of the comparison a sum's assignment runs on
    // to.
    const double* pdAddend = nullptr;
    bool bProductFirst = false;
    double* pdSumResult = nullptr;
    const double* pdOtherFirst = nullptr;
    const double* pdOtherSecond = nullptr;
    // Whether the number the step computes last is the last operator's result, so
    // that a run that ends with the step has it at hand; for the end step, whether
    // every step that leads to it is one of those.
    bool bGivesLastResult = false;
    // The kernel of a function step.
    long (*pfnFunction)(double x, double* pdResult) = nullptr;
    long (*pfnScaledFunction)(double x, double dFactor, double* pdResult) = nullptr;
    // Booleans: the result of the comparisons and logical kinds, the operands of the
    // logical kinds, the condition of a branch (the first).
    unsigned char* pbResult = nullptr;
    const unsigned char* pbFirst = nullptr;
    const unsigned char* pbSecond = nullptr;
    const SQXInlineStep* pTaken = nullptr;
    const SQXInlineStep* pOther = nullptr;
    unsigned char ucTakenByte = 0;
    // A loop's opening keyword, whose state the opener sets (to bOpenState) and the
    // do of an until loop reads.
    CQXOperator* pOpener = nullptr;
    bool bOpenState = false;
    // The links as bound, by index: where a jump goes, a branch's two ways; and
    // whether a run may enter the step other than from the step before it.
    long lTarget = 0;
    long lOtherTarget = 0;
    bool bEntered = false;
    // The operator the step runs: the counter a run that stops at the step leaves.
    long lIndex = 0;
};

// No count of storage moves: a count goes up from 0 and never gets there.
constexpr unsigned long kNoPlainRun = ~0UL;

// What a resolver runs: the arrays of a finalized expression, indexed by the program
// counter, and the steps the optimized resolver binds into.
struct SQXRunProgram {
    CQXOperator** ppOperators = nullptr;
    CQXDatum*** pppOperandLists = nullptr;  // per operator, its operands in source order
    CQXDatum** ppResults = nullptr;         // per operator, its result value
    long lCount = 0;
    // lCount + 1 entries owned by the expression, the last the end step; without
    // them the optimized resolver runs every operator through DoOperation. A run
    // that calls each operator once needs none, so they may be left null and taken
    // from pStepArena when first bound.
    SQXInlineStep* pSteps = nullptr;
    CQXArena* pStepArena = nullptr;
    // Where a run from the first operator starts, once the steps are bound: the
    // first of pSteps, or of pRunSteps, the same steps laid out without those that
    // only go on to the step after them (folded constants, labels, the ends of ifs),
    // so that a run passes none of them. The layout takes its room from pStepArena,
    // with plRunSlots, where each step of pSteps lies in it (one that only goes on:
    // where the step after it lies).
    const SQXInlineStep* pFirstStep = nullptr;
    SQXInlineStep* pRunSteps = nullptr;
    long* plRunSlots = nullptr;
    // Per operator, the operator that reads its result, 0 for none; without them
    // every result an assignment gives is taken to be read.
    const long* plResultReaders = nullptr;
    // The result of a program without operators, which is its last operand, when the
    // program was linked; with operators the last operator's result is.
    CQXDatum* pLoneOperand = nullptr;
    // The steps hold while the values they bound have not moved: while the count
    // that watches those values (its context's, or the shared one when some of them
    // are watched by another) is what it was when they were bound.
    bool bStepsBound = false;
    const CQXStorageMoves* pMoves = &CQXStorageMoves::Shared();
    unsigned long ulBoundGeneration = 0;
    // The last operator's result (or the lone operand) as bound, when it is a plain
    // number: what a run that passes the last operator gives.
    const double* pdLastResult = nullptr;
    // The count the steps were bound at when a run of them calls no operator, else
    // kNoPlainRun: one test tells whether such a run from the first step may start
    // (CQXExpression::HoldsPlainRun).
    unsigned long ulPlainRunGeneration = kNoPlainRun;
    // The same count when, besides, no step calls a kernel out of line
    // (QXS_RunKernel) and the run ends in a plain number (pdLastResult): a plain
    // run that the loop calling nothing runs to its end and its number.
    unsigned long ulKernelFreeRunGeneration = kNoPlainRun;

    bool HoldsSteps() const { return bStepsBound && ulBoundGeneration == pMoves->GetCount(); }
};

class CQXResolver : public CQXLinkedObject {
public:
    CQXResolver();

    // Runs the program from 'pc' until an operator stops it or the counter passes the
    // last operator; returns the operation status (0 for a run that ran past the end).
    // A counter that leaves 0 to the operator count ends the run with 3130.
    virtual long Resolve(SQXRunProgram& tProgram, long& pc) = 0;
    // The same for a program's first run, which may be its only one (a text
    // evaluated once): a resolver that prepares the program for its runs may leave
    // that to the next run. By default Resolve.
    virtual long ResolveNew(SQXRunProgram& tProgram, long& pc) { return Resolve(tProgram, pc); }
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
// The circular functions read the context's angle factor at each use, or in radians
// none, the steps being bound again when the unit goes to or from radians; either
// way a mode keyword that changes the unit acts at once.
class CQXRealOptimizedResolver : public CQXResolver {
public:
    // 'pContext' supplies the angle factors and the count that watches the values
    // the steps bind; without one the factors are 1 and the count the shared one.
    explicit CQXRealOptimizedResolver(const CQXExecutor* pContext);
    long Resolve(SQXRunProgram& tProgram, long& pc) override;
    // Steps that are not bound yet stay so while every operator runs once: the
    // operators run through DoOperation. At the first that does not move the
    // counter on (a loop, a jump back) the steps are bound and the run goes on
    // through them.
    long ResolveNew(SQXRunProgram& tProgram, long& pc) override;

    // The inline kind of an operator ID; eQXInlineCall for every ID not inlined.
    static EQXInlineKind GetInlineKind(long lOperatorID);
    // Binds every step: an operator of an inline kind, or one that gives its real
    // kernel, whose operands and result are plain numbers (type 16, scalar, not a
    // proxy, aligned storage) or plain booleans (type 20, scalar, not a proxy), as
    // its kind needs, gets their addresses; a control-flow keyword gets the links it
    // moves the counter to. Every other operator runs through DoOperation.
    void BindSteps(SQXRunProgram& tProgram) const;

    // Every kind from the step at 'pc' on, binding the steps first when they do not
    // hold.
    long RunSteps(SQXRunProgram& tProgram, long& pc) const;
    // Where a run of plain steps that stopped at 'pStopped' with 'lStatus' goes on:
    // the counter on that step, and its status, or RunSteps from there when it
    // runs an operator.
    long GoOnFrom(SQXRunProgram& tProgram, const SQXInlineStep* pStopped, long lStatus, long& pc) const;

private:
    // Binds the step of operator 'i'; it stays a call when a value is not plain or a
    // link leaves the program.
    void BindStep(SQXRunProgram& tProgram, long i) const;
    // The context's factor that a kernel takes, where it lies.
    const double* FactorAddressOf(EQXKernelFactor eFactor) const;
    // Has the moves of every value the bound steps read or write counted in one
    // count, the context's where no other watches one of them, else the shared one;
    // returns that count.
    CQXStorageMoves& WatchBoundValues(const SQXRunProgram& tProgram) const;

    const double* m_pdAngleToRadiansFactor;
    const double* m_pdRadiansToAngleFactor;
    CQXStorageMoves* m_pStorageMoves;
};
