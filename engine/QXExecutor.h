// CQXExecutor: the evaluation context. It holds the settings, the context lock, the
// random number generator, its own operator list, symbol and error tables, converter
// and operator factory, and it shares the process-wide cosmic tables (operator list,
// symbol table, error table) with every other context. Its owner word lets one thread
// at a time run in it; the interface enters it around every call.
#pragma once

#include "QXCallingThread.h"
#include "QXContextOwner.h"
#include "QXContextUsers.h"
#include "QXExpression.h"
#include "QXLinkedObject.h"
#include "QXNumberBase.h"
#include "QXOpInfo.h"
#include "QXStorageMoves.h"
#include "QXTextCache.h"

#include <semaphore.h>

#include <atomic>
#include <cstddef>

class CQXDatum;
class CQXExpression;
class CQXOperatorFactory;
class CQXPostFixer;
class CQXResolver;
class CQXSymbolTable;
class CQXOperatorList;
enum EQXResolverClass : int;

// The host's error callback: it receives the ID of a failed evaluation or parse.
using QXErrorFunction = void (*)(long);

// Result text never hands printf more fraction digits than this, whatever the
// precision limit says, so that no setting can make the C library build a huge text.
constexpr int kMaxFormattedFractionDigits = 1023;

class CQXExecutor : public CQXLinkedObject {
public:
    // The conversion, annotation and revert buffers start at this size and only grow.
    static constexpr long kInitialBufferSize = 1024;
    // The last result text: at most 1023 characters and a terminator.
    static constexpr std::size_t kResultTextCapacity = 1024;
    // One part of a complex result written in another base.
    static constexpr std::size_t kPartBufferCapacity = kBasedTextCapacity;
    static constexpr int kDefaultPrecisionLimit = 12;
    // User operator IDs come from one process-wide counter starting here.
    static constexpr long kFirstExternalOperatorID = 10000;
    // Error IDs from 0 to this one are the library's; the host defines the others.
    static constexpr long kLastLibraryErrorID = 9999;
    // Mersenne Twister state words, and the seed of every new context.
    static constexpr int kMTStateSize = 624;
    static constexpr unsigned long kDefaultSeed = 4357;

    // An uninitialised context with the default settings, counted among the live
    // contexts.
    CQXExecutor();
    // CleanUp, then the cosmic tables when this was the last live context.
    ~CQXExecutor() override;

    // Builds the cosmic tables when they are missing, then the context's own
    // components; freezes the creation-time settings. True when the context is (or
    // already was) initialised. On failure everything the context owns is released
    // and it can only be destroyed.
    bool Initialize();
    // Releases everything the context owns (components, parsed expressions, tables,
    // buffers, the context lock); safe to call again.
    void CleanUp();
    bool IsInitialized() const { return m_bInitialized; }

    // Creation-time settings: stored only while the context is not initialised.
    // Letters outside a setting's set are ignored.
    void SetCaseSensitive(bool bCaseSensitive);
    void SetHierarchical(bool bHierarchical);
    void SetArrayBase(long lArrayBase);
    void SetInvertArrayIndices(bool bInvert);
    void SetAllowImpliedMult(bool bAllow);
    void SetRadixMark(char cRadixMark);      // 'P' period, 'C' comma
    void SetQuoteMark(char cQuoteMark);      // '2' double quote, '1' single quote
    void SetBooleanTrue(char cBooleanTrue);  // 'C' true is 1, 'N' true is -1

    // Run-time settings: act at any time, also from a running expression.
    void SetNumberBase(char cNumberBase);  // 'B', 'O', 'D', 'T' (12), 'H'
    // 'D' degrees, 'G' grads, 'M' millicles, 'R' radians; sets both angle factors.
    void SetAngleUnit(char cAngleUnit);
    // Sets allow and always clears force.
    void SetAllowComplexResults(bool bAllow);
    // Sets force; forcing clears allow, unforcing leaves it.
    void SetForceComplexResults(bool bForce);
    void SetCoordinateFormat(char cFormat);  // 'R' rectangular, 'P' polar
    // 'C', 'G' or 'L'; any other letter stores 'L'.
    void SetDefaultVariableScope(char cScope);
    // Fraction digits of result text; a negative value is ignored.
    void SetFormattedResultPrecisionLimit(int nPrecision);
    // Null removes the callback.
    void SetErrorFunction(QXErrorFunction pfnErrorFunction) { m_pfnErrorFunction = pfnErrorFunction; }

    bool GetCaseSensitive() const { return m_bCaseSensitive; }
    bool GetHierarchical() const { return m_bHierarchical; }
    long GetArrayBase() const { return m_lArrayBase; }
    bool GetInvertArrayIndices() const { return m_bInvertArrayIndices; }
    bool GetAllowImpliedMult() const { return m_bAllowImpliedMult; }
    char GetRadixMark() const { return m_cRadixMark; }
    char GetQuoteMark() const { return m_cQuoteMark; }
    char GetBooleanTrue() const { return m_cBooleanTrue; }
    char GetNumberBase() const { return m_cNumberBase; }
    char GetAngleUnit() const { return m_cAngleUnit; }
    bool GetAllowComplexResults() const { return m_bAllowComplexResults; }
    bool GetForceComplexResults() const { return m_bForceComplexResults; }
    char GetCoordinateFormat() const { return m_cCoordinateFormat; }
    char GetDefaultVariableScope() const { return m_cDefaultVariableScope; }
    int GetFormattedResultPrecisionLimit() const { return m_nFormattedResultPrecisionLimit; }
    QXErrorFunction GetErrorFunction() const { return m_pfnErrorFunction; }
    // Multiplied into the operands of circular functions.
    double GetAngleToRadiansFactor() const { return m_dAngleToRadiansFactor; }
    // Multiplied into the results of inverse circular functions and polar angles.
    double GetRadiansToAngleFactor() const { return m_dRadiansToAngleFactor; }

    // The context lock, a binary lock that any thread may release. Once the lock is
    // gone (after CleanUp) both return at once.
    void AcquireExecutor();
    void ReleaseExecutor();

    // One thread at a time inside: the interface enters around every call that uses
    // the context, text and parsed expressions, variables, settings and results.
    CQXContextOwner& GetOwner() { return m_tOwner; }
    // The interface's calls that hold the context, and whether it has left the
    // interface's lists on its way to deletion.
    CQXContextUsers& GetUsers() { return m_tUsers; }

    // Operator lists. Loading appends a row with the default masks of its fix type;
    // the cosmic list also applies the rule for prefix rows made of letters.
    long LoadCosmicOperator(const char* pszToken, unsigned long ulOperatorID, unsigned long ulFixType,
                            long lMinOperands, long lMaxOperands, unsigned long ulPrecedence, bool bUserDefined,
                            bool bRightAssociative);
    long LoadGlobalOperator(const char* pszToken, unsigned long ulOperatorID, unsigned long ulFixType,
                            long lMinOperands, long lMaxOperands, unsigned long ulPrecedence, bool bUserDefined,
                            bool bRightAssociative);
    // Replace (Set) or OR into (Add) the masks of the row with that ID; an absent ID
    // changes nothing.
    void SetCosmicOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding, unsigned char ucFollowing);
    void SetGlobalOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding, unsigned char ucFollowing);
    void AddCosmicOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding, unsigned char ucFollowing);
    void AddGlobalOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding, unsigned char ucFollowing);
    void SetCosmicOperatorEnclose(unsigned long ulOperatorID, bool bEnclose);
    void SetGlobalOperatorEnclose(unsigned long ulOperatorID, bool bEnclose);
    // The standard dialect into the cosmic list, the local one into the context's.
    long LoadStandardDialect();
    long LoadLocalDialect();
    // Scope 'C' the cosmic list, 'G' the context's; 0 with the first row of the token,
    // else kErrorObjectNotFound.
    long GetOpInfoByName(char cScope, const char* pszToken, CQXOpInfo** ppOpInfo);
    // The context's list first, then the cosmic one; 0 or kErrorObjectNotFound.
    long GetOpInfoByID(long lOperatorID, CQXOpInfo** ppOpInfo);
    // Scope 'C' the cosmic list, 'G' the context's, any other letter either.
    bool IsOperator(char cScope, const char* pszToken);
    // A new user operator ID, never given before in the process.
    static long GetNextExternalOperatorID();

    // User operators (QXExecutorOperators.cpp): scope 'C' the cosmic list, any other
    // letter this context's list. Each stores its result, 0 or an error ID, as the
    // last error; one that converts a body also sets the last parse index.
    // An operator written in the language; a null body declares it recursive, its
    // body to be given later by the three-argument form.
    long DefineOperator(char cScope, const char* pszName, const char* pszFix, const char* pszReturnType,
                        const char* pszParameters, const char* pszLikeOperator, const char* pszBody);
    long DefineOperator(char cScope, const char* pszName, const char* pszBody);
    // The same with the body read from the operator file at 'pszPath'.
    long ReadOperator(char cScope, const char* pszName, const char* pszFix, const char* pszReturnType,
                      const char* pszParameters, const char* pszLikeOperator, const char* pszPath);
    long ReadOperator(char cScope, const char* pszName, const char* pszPath);
    // An operator whose operation calls 'pfnHost' with the operator's handle.
    long AttachOperator(char cScope, const char* pszName, const char* pszFix, const char* pszReturnType,
                        const char* pszParameters, const char* pszLikeOperator, QXHostFunction pfnHost);
    // Takes a user operator's row out of its list at once; operators made from it
    // keep its record until the last of them goes.
    long DeleteOperator(char cScope, const char* pszName);
    // The record of user operator 'lOperatorID' with one reference reserved for the
    // caller, who gives it back with ReleaseUserOperator; null when no list has it.
    CQXOpInfo* AcquireUserOperator(long lOperatorID);
    static void ReleaseUserOperator(CQXOpInfo* pOpInfo);
    // User-operator calls active at once in the context, bodies being built
    // included. The calling thread's stack bounds them too, across contexts.
    static constexpr long kMaxUserOperatorDepth = 1000;
    // One more active call: 0, or kErrorStackFull at the bound or when the calling
    // thread's stack has no room for it.
    long EnterUserOperator();
    void LeaveUserOperator() { --m_lUserOperatorDepth; }

    // Error table. Loading a text gives 0 or kErrorLoadErrorMessage (an empty text, a
    // name the table already knows, or no memory).
    long LoadCosmicErrorMessage(long lErrorID, const char* pszText);
    long LoadGlobalErrorMessage(long lErrorID, const char* pszText);
    // A host text for an ID outside 0 to 9999: scope 'C' for every context, any
    // other letter for this one. The last error becomes the load's result; an ID
    // from 0 to 9999 is refused and leaves the last error as it was.
    bool DefineError(char cScope, long lErrorID, const char* pszText);
    // The context's text for the ID, else the cosmic one, else the text of 9999;
    // null only when there is none either. The text belongs to its table.
    const char* GetErrorText(long lErrorID);
    const char* GetLastErrorText() { return GetErrorText(GetLastErrorID()); }
    // The calling thread's own last outcome here when its last recorded outcome was
    // here, else the context's: a thread reads what its own call left, whatever other
    // threads did in the context since.
    long GetLastErrorID() const
    {
        return tCallingThread.lOutcomeSerial == GetSerialNumber() ? tCallingThread.lOutcomeErrorID
                                                                  : m_lLastErrorID.load(std::memory_order_relaxed);
    }
    void ClearLastError() { StoreLastError(0); }
    // A negative ID is ignored.
    void SetLastError(long lErrorID);

    // Random numbers (MT19937, 32-bit output). Only the low 32 bits of a seed count;
    // a seed whose low 32 bits are 0 seeds with kDefaultSeed.
    void SeedPRNGenerator(unsigned long ulSeed);
    // The absolute value truncated to an unsigned 64-bit integer; a value that is not
    // finite or is 2^64 or more counts as 0.
    void SeedPRNGenerator(double dSeed);
    // The next number in [0, 1], both ends included.
    double GeneratePRN();

    // Resolvers, made on the first request for their class and kept until CleanUp:
    // class 2 the real baseline, 4 to 6 the complex baseline, any other the real
    // optimized resolver. Null when one cannot be made.
    CQXResolver* GetResolver(EQXResolverClass eClass);
    // Where the angle factors live, for a run loop that reads them at each use.
    const double* GetAngleToRadiansFactorAddress() const { return &m_dAngleToRadiansFactor; }
    const double* GetRadiansToAngleFactorAddress() const { return &m_dRadiansToAngleFactor; }
    // The count of the moves of the values the context's bound steps keep the
    // addresses of: their own, so that other contexts' moves leave the steps standing.
    CQXStorageMoves& GetStorageMoves() const { return m_tStorageMoves.Get(); }

    // Forgets the compiled texts kept for evaluating the same text again, so that no
    // reference of theirs keeps a variable from being deleted.
    void ForgetCompiledTexts() { m_tTextCache.Clear(); }

    // Evaluation. Each operation overwrites the last error (0 on success); a failed
    // evaluation or parse then calls the error callback once. Returned text lives in
    // a buffer of the context until the next call that writes that buffer.
    // The postfix text of 'pszText' in the conversion buffer.
    const char* ConvertExpression(const char* pszText);
    // Text evaluated once: each stores the result as the last result and returns
    // its part of it; a failure leaves the last result as it was and returns it.
    char Evaluate(const char* pszText);
    double EvaluateToNumber(const char* pszText);
    // The imaginary part goes to 'pdImaginary' when given (0.0 on a failure).
    double EvaluateToComplex(const char* pszText, double* pdImaginary);
    bool EvaluateToBoolean(const char* pszText);
    // The result as result text (FormatResultString).
    const char* EvaluateToString(const char* pszText);
    // A parsed expression that the context keeps; its handle, 0 on a failure.
    unsigned long long ParseExpression(const char* pszText);
    // The same for a parsed expression; one the context does not keep fails with
    // kErrorObjectNotFound.
    char Evaluate(CQXExpression* pExpression);
    double EvaluateToNumber(CQXExpression* pExpression)
    {
        if (!pExpression || pExpression->GetParentObject() != this)
            return EvaluateToNumberWithCalls(pExpression);
        return RunToNumber(*pExpression, ReachCallingThread());
    }
    // The run to a number of a parsed expression the context keeps, by the thread
    // inside the context: what every evaluation of one to a number runs, for a host
    // that evaluates it again and again. Its steps are tested to hold; a run of plain
    // steps that calls nothing and ends in a plain number goes straight through, and
    // every other goes on out of line, from where the steps stopped. The outcome is
    // stored as the last error and result; a failure calls the error callback, which
    // may throw. 'tThread' is the calling thread's record, which the caller has at
    // hand: the outcome goes there without reaching it again.
    // 'TCaller' is what the caller holds around the run, which tells how the run
    // ends and goes on: End(context) ends a run that went straight through;
    // RunWithCalls(context, expression, thread) runs RunWithCalls<TCaller>(expression,
    // thread) out of line; GoOn(context, expression, where...) runs
    // GoOnToNumber(expression, where...) out of line. The library's own calls hold
    // nothing (SDirectCall).
    struct SDirectCall;
    template <typename TCaller = SDirectCall>
    [[gnu::always_inline]] double RunToNumber(CQXExpression& expression, SQXCallingThread& tThread)
    {
        if (!expression.HoldsKernelFreeRun()) [[unlikely]]
            return TCaller::RunWithCalls(*this, expression, tThread);
        return RunPlainToNumber<false, TCaller>(expression, tThread);
    }
    // RunToNumber's way for steps that call kernels, or that hold no plain run and go
    // the general way.
    template <typename TCaller>
    [[gnu::always_inline]] double RunWithCalls(CQXExpression& expression, SQXCallingThread& tThread)
    {
        if (!expression.HoldsPlainRun())
            return TCaller::GoOn(*this, expression);
        return RunPlainToNumber<true, TCaller>(expression, tThread);
    }
    // The rest of a run to a number that did not go straight through: the general
    // way; and the end of plain steps that stopped at 'pStopped' with 'lStatus' (a
    // failure, an exit), or passed the last step (null) and ended in no plain number.
    double GoOnToNumber(CQXExpression& expression) { return EvaluateToNumberWithCalls(&expression); }
    [[gnu::noinline]] double GoOnToNumber(CQXExpression& expression, const SQXInlineStep* pStopped, long lStatus);
    // RunWithCalls<SDirectCall> in the library's own code: a host's unit that
    // includes this header makes no copy of it, with flags of its own, that the
    // library's calls might run.
    [[gnu::noinline]] double RunWithCallsToNumber(CQXExpression& expression, SQXCallingThread& tThread);
    struct SDirectCall {
        static void End(CQXExecutor&) {}
        static double RunWithCalls(CQXExecutor& context, CQXExpression& expression, SQXCallingThread& tThread)
        {
            return context.RunWithCallsToNumber(expression, tThread);
        }
        template <typename... TWhere>
        static double GoOn(CQXExecutor& context, CQXExpression& expression, TWhere... where)
        {
            return context.GoOnToNumber(expression, where...);
        }
    };
    double EvaluateToComplex(CQXExpression* pExpression, double* pdImaginary);
    bool EvaluateToBoolean(CQXExpression* pExpression);
    const char* EvaluateToString(CQXExpression* pExpression);
    // Deletes a parsed expression the context keeps; any other is ignored. One whose
    // run is in progress (a host callback inside it) is kept, with the last error
    // kErrorVariableInUse.
    void DeleteExpression(CQXExpression* pExpression);
    // False, with the last error kErrorVariableInUse, while the calling thread is
    // inside the context (a host callback of a call in it), whose call would lose its
    // context: whoever would destroy it asks first.
    bool AllowsDeletion();
    // The postfix text of a parsed expression in the conversion buffer; for none,
    // the empty buffer and kErrorObjectNotFound.
    const char* GetParsedExpression(CQXExpression* pExpression);
    // The annotated listing of infix text (empty when it does not convert) or of a
    // parsed expression, in the annotation buffer.
    const char* AnnotateExpression(const char* pszText);
    const char* AnnotateExpression(CQXExpression* pExpression);
    // Infix text for postfix text or a parsed expression, numbers in the context's
    // base, in the revert buffer; null text gives kErrorBadExpression.
    const char* RevertExpression(const char* pszPostfix);
    const char* RevertExpression(CQXExpression* pExpression);

    // Result text: a value written in the context's base, coordinate form and precision.
    // Writes the last result text (cut to 1023 characters) and the real and imaginary
    // last results from 'pValue': nothing (or an undefined value) gives an empty text
    // and 0.0; a value without storage, or of a type with no text, changes nothing.
    // Returns the result text buffer; null once CleanUp has run.
    const char* FormatResultString(CQXDatum* pValue);
    // The modulus of 'dReal' + i 'dImag', without overflow in the squares.
    double GetRadiusOrdinate(double dReal, double dImag) const;
    // The angle of 'dReal' + i 'dImag' in the context's angle unit, from -pi to pi
    // radians.
    double GetThetaOrdinate(double dReal, double dImag) const;

    // Variables by scope letter and name. 'C' reads and stores in the cosmic table,
    // 'G' in this context's table; any other letter stores in this context's table and
    // reads it and then the cosmic one (so does 'G' for CrtStringVariable,
    // LinkStringVariable and SetStringVariable). Created variables own their storage; linked ones use the
    // host's memory in place, which the host keeps alive while the variable exists.
    // Names are at most CQXSymbolTable::kMaxSymbolNameLength characters. Operations
    // that report success as a bool, a handle or an ID leave their result as the last
    // error; plain reads record only their failures; the queries record nothing.
    // One context serves one thread at a time; writes to one variable from several
    // threads at once are the host's to serialise.
    // The creates return the variable's handle, 0 on failure.
    unsigned long long CrtNumericVariable(char cScope, const char* pszName, double dValue);
    unsigned long long CrtComplexVariable(char cScope, const char* pszName, double dReal, double dImag);
    unsigned long long CrtBooleanVariable(char cScope, const char* pszName, bool bValue);
    // A length below 1 gives CQXDatum::kDefaultStringCapacity; 'pszInitial' may be null.
    unsigned long long CrtStringVariable(char cScope, const char* pszName, long lLength, const char* pszInitial);
    bool LinkNumericVariable(char cScope, const char* pszName, double* pdHost);
    // Two doubles, real part first.
    bool LinkComplexVariable(char cScope, const char* pszName, double* pdHost);
    bool LinkBooleanVariable(char cScope, const char* pszName, bool* pbHost);
    // 'lLength' bytes (at least 1): at most lLength - 1 characters and a terminator.
    bool LinkStringVariable(char cScope, const char* pszName, char* pszHost, long lLength);
    bool SetNumericVariable(char cScope, const char* pszName, double dValue);
    bool SetRealVariable(char cScope, const char* pszName, double dReal);
    bool SetImagVariable(char cScope, const char* pszName, double dImag);
    bool SetComplexVariable(char cScope, const char* pszName, double dReal, double dImag);
    bool SetBooleanVariable(char cScope, const char* pszName, bool bValue);
    // Clears the whole string, then stores at most capacity - 1 characters.
    bool SetStringVariable(char cScope, const char* pszName, const char* pszText);
    double GetNumericVariableValue(char cScope, const char* pszName);
    // Either pointer may be null; nothing is stored on failure.
    bool GetComplexVariableValue(char cScope, const char* pszName, double* pdReal, double* pdImag);
    bool GetBooleanVariableValue(char cScope, const char* pszName);
    // The variable's own storage (a linked string's host buffer), null on failure.
    char* GetStringVariableValue(char cScope, const char* pszName);
    // 'N', 'C', 'S', 'B'; 'X' for any other type and for no variable.
    char GetVariableType(char cScope, const char* pszName);
    // 0 when there is no such variable.
    unsigned long long GetVariableHandle(char cScope, const char* pszName);
    bool IsVariable(char cScope, const char* pszName);
    bool IsArray(char cScope, const char* pszName);
    // A variable of the scope or an operator token (IsOperator).
    bool IsSymbol(char cScope, const char* pszName);
    // From the cosmic table for 'C', else from this context's table alone. 0;
    // kErrorObjectNotFound; kErrorVariableInUse while its reference count is not 0
    // (a kept parsed expression uses it). A linked variable's host memory stays.
    long DeleteVariable(char cScope, const char* pszName);
    // The value the handle names, from the table its scope letter names in this
    // context. 0; kErrorObjectNotFound, also for a handle that names nothing;
    // kErrorNotDefined for an object that is no value; kErrorVariableInUse.
    long DeleteVariableByHandle(unsigned long long ullHandle);

    // Arrays of one to six dimensions by scope letter and name (as the variables
    // above), and every variable by handle. Sizes and indices are lists of 'lCount'
    // longs, one per dimension, the lowest index GetArrayBase(). A linked array's
    // elements lie in the host's memory in flat order, the last index varying
    // fastest, or the first with GetInvertArrayIndices(); arrays in library storage
    // always use the first order. Shape, index and scalar-on-array failures give
    // kErrorIndexOutOfBounds.
    // The by-handle operations accept a value of any context; the context they run
    // on only records their errors. Any thread may run them at once, and a thread
    // that runs them from outside (CQXOutsideCall) records its errors as its own
    // alone.
    unsigned long long CrtNumericArray(char cScope, const char* pszName, long lCount, const long* plSizes);
    unsigned long long CrtComplexArray(char cScope, const char* pszName, long lCount, const long* plSizes);
    unsigned long long CrtBooleanArray(char cScope, const char* pszName, long lCount, const long* plSizes);
    // Every element a string of 'lLength' bytes (at least 1), terminator included.
    unsigned long long CrtStringArray(char cScope, const char* pszName, long lLength, long lCount,
                                      const long* plSizes);
    bool LinkNumericArray(char cScope, const char* pszName, double* pdHost, long lCount, const long* plSizes);
    bool LinkComplexArray(char cScope, const char* pszName, double* pdHost, long lCount, const long* plSizes);
    bool LinkBooleanArray(char cScope, const char* pszName, bool* pbHost, long lCount, const long* plSizes);
    bool LinkStringArray(char cScope, const char* pszName, char* pszHost, long lLength, long lCount,
                         const long* plSizes);
    // On a complex array the real part.
    bool SetNumericArrayElement(char cScope, const char* pszName, double dValue, long lCount, const long* plIndices);
    bool SetRealArrayElement(char cScope, const char* pszName, double dReal, long lCount, const long* plIndices);
    bool SetImagArrayElement(char cScope, const char* pszName, double dImag, long lCount, const long* plIndices);
    bool SetComplexArrayElement(char cScope, const char* pszName, double dReal, double dImag, long lCount,
                                const long* plIndices);
    bool SetBooleanArrayElement(char cScope, const char* pszName, bool bValue, long lCount, const long* plIndices);
    bool SetStringArrayElement(char cScope, const char* pszName, const char* pszText, long lCount,
                               const long* plIndices);
    double GetNumericArrayElement(char cScope, const char* pszName, long lCount, const long* plIndices);
    bool GetComplexArrayElement(char cScope, const char* pszName, double* pdReal, double* pdImag, long lCount,
                                const long* plIndices);
    bool GetBooleanArrayElement(char cScope, const char* pszName, long lCount, const long* plIndices);
    // The element's own storage, null on failure.
    char* GetStringArrayElement(char cScope, const char* pszName, long lCount, const long* plIndices);
    // By handle: a handle that names nothing or no value gives kErrorNotDefined.
    double GetNumericVariableValueByHandle(unsigned long long ullHandle);
    bool GetComplexVariableValueByHandle(unsigned long long ullHandle, double* pdReal, double* pdImag);
    bool GetBooleanVariableValueByHandle(unsigned long long ullHandle);
    char* GetStringVariableValueByHandle(unsigned long long ullHandle);
    bool SetNumericVariableByHandle(unsigned long long ullHandle, double dValue);
    bool SetRealVariableByHandle(unsigned long long ullHandle, double dReal);
    bool SetImagVariableByHandle(unsigned long long ullHandle, double dImag);
    bool SetComplexVariableByHandle(unsigned long long ullHandle, double dReal, double dImag);
    bool SetBooleanVariableByHandle(unsigned long long ullHandle, bool bValue);
    bool SetStringVariableByHandle(unsigned long long ullHandle, const char* pszText);
    double GetNumericArrayElementByHandle(unsigned long long ullHandle, long lCount, const long* plIndices);
    bool GetComplexArrayElementByHandle(unsigned long long ullHandle, double* pdReal, double* pdImag, long lCount,
                                        const long* plIndices);
    bool GetBooleanArrayElementByHandle(unsigned long long ullHandle, long lCount, const long* plIndices);
    char* GetStringArrayElementByHandle(unsigned long long ullHandle, long lCount, const long* plIndices);
    bool SetNumericArrayElementByHandle(unsigned long long ullHandle, double dValue, long lCount,
                                        const long* plIndices);
    bool SetRealArrayElementByHandle(unsigned long long ullHandle, double dReal, long lCount, const long* plIndices);
    bool SetImagArrayElementByHandle(unsigned long long ullHandle, double dImag, long lCount, const long* plIndices);
    bool SetComplexArrayElementByHandle(unsigned long long ullHandle, double dReal, double dImag, long lCount,
                                        const long* plIndices);
    bool SetBooleanArrayElementByHandle(unsigned long long ullHandle, bool bValue, long lCount,
                                        const long* plIndices);
    bool SetStringArrayElementByHandle(unsigned long long ullHandle, const char* pszText, long lCount,
                                       const long* plIndices);
    char GetVariableTypeByHandle(unsigned long long ullHandle);
    bool IsVariableHandle(unsigned long long ullHandle);
    bool IsArrayHandle(unsigned long long ullHandle);

    // Components, null until initialised.
    CQXPostFixer* GetPostFixer() const { return m_pPostFixer; }
    CQXOperatorFactory* GetOperatorFactory() const { return m_pOperatorFactory; }
    CQXOperatorList* GetOperatorList() const { return m_pOperatorList; }
    CQXSymbolTable* GetSymbolTable() const { return m_pSymbolTable; }
    CQXSymbolTable* GetErrorTable() const { return m_pErrorTable; }

    // The cosmic tables, null while no context has built them; shared by all
    // contexts and used only under the cosmic-tables lock.
    static CQXOperatorList* GetCosmicOperatorList();
    static CQXSymbolTable* GetCosmicSymbolTable();
    static CQXSymbolTable* GetCosmicErrorTable();
    // Contexts constructed and not yet destroyed.
    static long GetExecutorCount();

    // The last result and where the last conversion stopped.
    char GetLastResultType() const { return m_cLastResultType; }
    double GetLastRealResult() const { return m_dLastRealResult; }
    double GetLastImagResult() const { return m_dLastImagResult; }
    const char* GetLastStringResult() const { return m_pszLastStringResult; }
    bool GetLastBooleanResult() const { return m_bLastBooleanResult; }
    long GetLastParseIndex() const { return m_lLastParseIndex; }

    // The context's buffers and their sizes; null once CleanUp has run.
    const char* GetConversionBuffer() const { return m_pszConversionBuffer; }
    long GetConversionBufferSize() const { return m_lConversionBufferSize; }
    const char* GetAnnotationBuffer() const { return m_pszAnnotationBuffer; }
    long GetAnnotationBufferSize() const { return m_lAnnotationBufferSize; }
    const char* GetRevertBuffer() const { return m_pszRevertBuffer; }
    long GetRevertBufferSize() const { return m_lRevertBufferSize; }
    const char* GetPartBuffer() const { return m_pszPartBuffer; }

private:
    // Builds each missing cosmic table whole, under the cosmic-tables lock, and
    // publishes it only when complete; false when one could not be built.
    bool BuildCosmicTables();
    // Runs under the cosmic-tables lock.
    static void DestroyCosmicTables();
    // The context's own operator list, converter, factory, symbol and error tables;
    // false when one of them could not be made.
    bool CreateComponents();
    // Hands the operator lists and the creation-time settings to the converter.
    void ConfigurePostFixer();
    // A creation-time setting takes a value only before Initialize.
    template <typename T>
    void StoreCreationSetting(T& tSetting, T tValue)
    {
        if (!m_bInitialized)
            tSetting = tValue;
    }
    bool HasBuffers() const;
    void FreeBuffers();
    void DestroyContextLock();

    // The built-in texts into the cosmic error table; false when one could not be
    // stored. Runs under the cosmic-tables lock.
    static bool LoadCosmicErrorTable(CQXSymbolTable* pTable);
    // Stores 'pszText' under the ID's name in 'pTable' unless a table it reaches
    // already knows the name; 0 or kErrorLoadErrorMessage.
    static long LoadErrorMessage(CQXSymbolTable* pTable, long lErrorID, const char* pszText);

    // The state is regenerated when the index reaches kMTStateSize.
    void RegenerateMTState();

    // What an evaluation entry point stores of the result value.
    enum EResultForm : int;
    // The conversion of 'pszText' into the conversion buffer; false on a failure,
    // which is the last error.
    bool ConvertText(const char* pszText);
    // A new expression of this context built from the conversion buffer; null when
    // it fails, the last error then telling why.
    CQXExpression* BuildExpression(bool bOptimize);
    // Converts, builds, runs and stores; then the callback on a failure. The same text
    // again runs its kept compiled form when nothing it depends on has changed.
    void EvaluateText(const char* pszText, EResultForm eForm, double* pdImaginary);
    // What text converted and built now depends on (SQXTextStamp).
    SQXTextStamp GetTextStamp() const;
    // Whether an expression built from text may run again for the same text, when a
    // run without a failure leaves the stamp it was built under and the numeric mode
    // it started in: it has no symbols of its own, binds no cosmic variable and calls
    // no user operator. Its build decides all three, so a kept build keeps passing.
    static bool IsReusable(const CQXExpression& expression);
    // A kept compiled text's postfix into the conversion buffer, as converting the
    // text would have left it; false when the buffer cannot hold it.
    bool RestoreConversion(const CQXExpression& expression, long lStopOffset);
    bool LiesInOwnBuffer(const char* pszText) const;
    void EvaluateParsed(CQXExpression* pExpression, EResultForm eForm, double* pdImaginary);
    // Runs a parsed expression of the context that calls no operator, so that no
    // host code can run inside it; false, with nothing run, for any other.
    bool RunsWithoutCalls(CQXExpression* pExpression, long* plStatus, double* pdNumber)
    {
        return pExpression && pExpression->GetParentObject() == this &&
               pExpression->ResolveWithoutCalls(plStatus, pdNumber);
    }
    // The outcome of such a run, 'lStatus', as the last error and result.
    void StoreRunWithoutCalls(const CQXExpression& expression, long lStatus, EResultForm eForm, double* pdImaginary);
    // EvaluateToNumber's other way: an expression that calls operators, or none of
    // the context's.
    double EvaluateToNumberWithCalls(CQXExpression* pExpression);
    // The plain steps from the first, with or without the kernels' calls, for a run
    // that holds them; the rest goes on out of line, so that the run that calls
    // nothing saves no register for it.
    template <bool kCallsKernels, typename TCaller>
    [[gnu::always_inline]] double RunPlainToNumber(CQXExpression& expression, SQXCallingThread& tThread)
    {
        SQXPlainRun tRun = expression.StartPlainRun<kCallsKernels>();
        // A kernel-free run ends in a plain number (HoldsKernelFreeRun).
        if (tRun.pStopped || (kCallsKernels && !expression.EndsInPlainNumber())) [[unlikely]]
            return TCaller::GoOn(*this, expression, tRun.pStopped, tRun.lStatus);
        StoreLastError(0, tThread);
        StoreNumberResult(tRun.dNumber);
        TCaller::End(*this);
        return tRun.dNumber;
    }
    // The result of a finished run into the last-result fields of 'eForm'.
    void StoreResult(const CQXDatum* pValue, EResultForm eForm, double* pdImaginary);
    void StoreNumberResult(double dValue)
    {
        m_dLastRealResult = dValue;
        m_dLastImagResult = 0.0;
        m_cLastResultType = 'N';
    }
    void StoreResultByType(const CQXDatum* pValue, EResultForm eForm, double* pdImaginary);
    // The error callback, when the last error is one, a callback is set and no error
    // callback is running on the calling thread.
    void NotifyError();
    // A parsed expression's run in progress, for its length (QXExecutorEvaluation.cpp).
    class CRunScope;
    // Whether 'pExpression' is being run.
    bool IsRunning(const CQXExpression* pExpression) const;
    // The outcome of an operation as the last error, whatever its value (a host
    // function may return any), and as the calling thread's own outcome here. A thread
    // outside the context leaves the context's last error alone.
    void StoreLastError(long lErrorID) { StoreLastError(lErrorID, ReachCallingThread()); }
    void StoreLastError(long lErrorID, SQXCallingThread& tThread)
    {
        if (tThread.pOutsideOf != this)
            m_lLastErrorID.store(lErrorID, std::memory_order_relaxed);
        tThread.lOutcomeSerial = GetSerialNumber();
        tThread.lOutcomeErrorID = lErrorID;
    }
    // Replaces a buffer smaller than 'lNeeded' bytes by a zeroed one of that size;
    // false, with the buffer kept, when no memory can be had.
    static bool GrowBuffer(char*& pszBuffer, long& lSize, long lNeeded);
    // The listing of postfix text (null counts as empty), the buffer grown first to
    // the size estimate and then to what the listing needs.
    const char* AnnotatePostfix(const char* pszPostfix);
    // The postfix text of a parsed expression the context keeps; null, with the last
    // error kErrorObjectNotFound, for any other.
    const char* KeptPostfixText(CQXExpression* pExpression);

    CQXContextOwner m_tOwner;
    CQXContextUsers m_tUsers;
    sem_t m_tContextLock;
    bool m_bContextLockReady = false;  // initialised and not yet destroyed
    unsigned long m_aulMTState[kMTStateSize];  // each word holds 32 bits
    int m_nMTIndex = kMTStateSize;
    unsigned long m_aulMTMag01[2] = {0, 0x9908b0dfUL};  // 0 and the MT19937 matrix constant
    bool m_bInitialized = false;

    bool m_bCaseSensitive = true;
    bool m_bHierarchical = true;
    long m_lArrayBase = 0;
    bool m_bInvertArrayIndices = false;
    bool m_bAllowImpliedMult = true;
    char m_cRadixMark = 'P';
    char m_cQuoteMark = '2';
    char m_cBooleanTrue = 'C';

    char m_cNumberBase = 'D';
    char m_cAngleUnit = 'D';
    bool m_bAllowComplexResults = false;
    bool m_bForceComplexResults = false;
    char m_cCoordinateFormat = 'R';
    char m_cDefaultVariableScope = 'L';
    int m_nFormattedResultPrecisionLimit = kDefaultPrecisionLimit;
    QXErrorFunction m_pfnErrorFunction = nullptr;

    CQXPostFixer* m_pPostFixer = nullptr;
    CQXOperatorFactory* m_pOperatorFactory = nullptr;
    CQXOperatorList* m_pOperatorList = nullptr;
    CQXSymbolTable* m_pSymbolTable = nullptr;
    CQXSymbolTable* m_pErrorTable = nullptr;
    // Slot 0 the real optimized, 1 the complex baseline, 2 the real baseline
    // resolver; no other slot is filled.
    static constexpr int kResolverSlotCount = 16;
    CQXResolver* m_apResolvers[kResolverSlotCount] = {};
    // Watches the values that the bound steps of the context's expressions keep the
    // addresses of.
    CQXHeldStorageMoves m_tStorageMoves;

    // Written by the thread inside; read by a thread whose own last outcome lies in
    // another context.
    std::atomic<long> m_lLastErrorID{0};
    long m_lLastParseIndex = 0;
    long m_lConversionBufferSize = 0;
    char* m_pszConversionBuffer = nullptr;
    long m_lAnnotationBufferSize = 0;
    char* m_pszAnnotationBuffer = nullptr;
    long m_lRevertBufferSize = 0;
    char* m_pszRevertBuffer = nullptr;
    double m_dLastRealResult = 0.0;
    double m_dLastImagResult = 0.0;
    char* m_pszLastStringResult = nullptr;  // kResultTextCapacity bytes
    bool m_bLastBooleanResult = false;
    char m_cLastResultType = 'X';
    char* m_pszPartBuffer = nullptr;  // kPartBufferCapacity bytes
    // The innermost parsed expression being run; each names the one outside it.
    struct SRunningExpression {
        const CQXExpression* pExpression;
        const SRunningExpression* pOuter;
    };
    const SRunningExpression* m_pRunningExpressions = nullptr;
    long m_lUserOperatorDepth = 0;
    CQXTextCache m_tTextCache;
    // The constructor leaves both at 1.0; every creator of a context applies an
    // angle unit through SetAngleUnit, which sets the letter and both factors.
    double m_dAngleToRadiansFactor = 1.0;
    double m_dRadiansToAngleFactor = 1.0;

    // Guarded by the cosmic-tables lock.
    static long sm_lExecutorCount;
    static CQXOperatorList* sm_pCosmicOperatorList;
    static CQXSymbolTable* sm_pCosmicSymTab;
    static CQXSymbolTable* sm_pCosmicErrTab;
    static std::atomic<long> sm_lNextExternalOperatorID;
};
