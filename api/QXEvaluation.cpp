// The evaluation functions of the exported interface: text evaluated in the calling
// thread's current context (attaching it first), parsed expressions run by handle in
// the context that owns them, and the current context's last results.

#include "kovra.h"

#include "QXContextCall.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXExpressionLookup.h"

namespace {

// Runs 'fnUse' on the parsed expression 'ullHandle' names, inside the context that
// owns it, whatever the calling thread's context is; 'tNeutral' when the handle
// names no parsed expression. No thread record is looked at. Destroying the context
// meanwhile waits for the call; deleting the expression meanwhile is the host's to
// order.
template <typename T, typename F>
T UseParsedExpression(T tNeutral, QXHandle ullHandle, F fnUse)
{
    return GuardCall(tNeutral, [&] {
        CQXParsedExpressionEntry tParsed(ullHandle);
        if (!tParsed)
            return tNeutral;
        return fnUse(tParsed.GetContext(), tParsed.GetExpression());
    });
}

// Inside a context given to the calling thread (CQXContextOwner::EnterGiven) for
// its scope, which begins inside.
class CQXGivenEntry {
public:
    explicit CQXGivenEntry(CQXContextOwner& owner)
        : m_owner(owner)
    {
    }
    ~CQXGivenEntry() { m_owner.LeaveGiven(); }
    CQXGivenEntry(const CQXGivenEntry&) = delete;
    CQXGivenEntry& operator=(const CQXGivenEntry&) = delete;

private:
    CQXContextOwner& m_owner;
};

// The general way of qxEvalExpHndlToNum; out of line, so that the given way below
// reaches it by a jump and saves no register.
[[gnu::noinline]] double EvaluateParsedToNumber(QXHandle ullHandle)
{
    return UseParsedExpression(0.0, ullHandle, [](CQXExecutor& e, CQXExpression* p) { return e.EvaluateToNumber(p); });
}

// A run to a number by the given way (CQXExecutor::RunToNumber) leaves the context
// as it ends. Its ways on are reached by a jump, so that the run that calls nothing
// saves no register for them: the run of steps that call kernels, which throw
// nothing, and the rest, which goes inside the guard, since an error callback may
// throw, and leaves however that ends.
struct SGivenCall {
    static void End(CQXExecutor& context) { context.GetOwner().LeaveGiven(); }
    [[gnu::noinline]] static double RunWithCalls(CQXExecutor& context, CQXExpression& expression,
                                                 SQXCallingThread& tThread)
    {
        return context.RunWithCalls<SGivenCall>(expression, tThread);
    }
    template <typename... TWhere>
    [[gnu::noinline]] static double GoOn(CQXExecutor& context, CQXExpression& expression, TWhere... where)
    {
        CQXGivenEntry tEntry(context.GetOwner());
        return GuardCall(0.0, [&] { return context.GoOnToNumber(expression, where...); });
    }
};

// qxEvalExpHndlToNum for a host that evaluates a parsed expression again and again
// on one thread: a kept lookup and a context given to the thread take no locked
// instruction on the way to the run (CQXExecutor::RunToNumber). Every other case
// goes the general way. The kept lookup is read in the thread's lookup window,
// which the context's destroyer waits out once it has emptied the expression's
// slot: the thread is marked inside the context before the window closes, and the
// destroyer waits for it to leave, or it finds the slot empty. The thread's record
// is reached once, for the window, the lookup, the entry and the run's outcome. No
// kept lookup holds once the library is unloaded (EndLibrary changes the handle
// lists' epoch), so the guard's test is left to the general way.
double EvaluateByHandleToNumber(QXHandle ullHandle)
{
    SQXCallingThread& tThread = ReachCallingThread();
    unsigned long ulWindow = OpenLookupWindow(tThread);
    const SQXParsedExpression* pKept = uFindKeptParsedExpression(ullHandle, tThread);
    if (!pKept) {
        CloseLookupWindow(ulWindow, tThread);
        return EvaluateParsedToNumber(ullHandle);
    }
    // Read in the window; held in registers past the entry's fence.
    CQXExecutor* pContext = pKept->pContext;
    CQXExpression* pExpression = pKept->pExpression;
    bool bEntered = pContext->GetOwner().EnterGiven(tThread);
    CloseLookupWindow(ulWindow, tThread);
    if (!bEntered)
        return EvaluateParsedToNumber(ullHandle);
    return pContext->RunToNumber<SGivenCall>(*pExpression, tThread);
}

// The reverted form of text that converts, else the text of the conversion's error.
// The last error read is the calling thread's own, which the conversion just wrote.
char* CheckText(CQXExecutor& executor, const char* pszText)
{
    const char* pszPostfix = executor.ConvertExpression(pszText);
    if (executor.GetLastErrorID() != 0)
        return HostText(executor.GetLastErrorText());
    return HostText(executor.RevertExpression(pszPostfix));
}

}  // namespace

char qxEvalExpStr(const char* text)
{
    return UseCurrentContext('X', [=](CQXExecutor& e) { return e.Evaluate(text); });
}

double qxEvalExpStrToNum(const char* text)
{
    return UseCurrentContext(0.0, [=](CQXExecutor& e) { return e.EvaluateToNumber(text); });
}

double qxEvalExpStrToComp(const char* text, double* imag)
{
    return UseCurrentContext(0.0, [=](CQXExecutor& e) { return e.EvaluateToComplex(text, imag); });
}

char* qxEvalExpStrToStr(const char* text)
{
    return UseCurrentContext<char*>(nullptr, [=](CQXExecutor& e) { return HostText(e.EvaluateToString(text)); });
}

bool qxEvalExpStrToBool(const char* text)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.EvaluateToBoolean(text); });
}

QXHandle qxParseExp(const char* text)
{
    return UseCurrentContext(0ULL, [=](CQXExecutor& e) { return e.ParseExpression(text); });
}

char* qxAnnotateExp(const char* text)
{
    return UseCurrentContext<char*>(nullptr, [=](CQXExecutor& e) { return HostText(e.AnnotateExpression(text)); });
}

char* qxCheckExp(const char* text)
{
    return UseCurrentContext<char*>(nullptr, [=](CQXExecutor& e) { return CheckText(e, text); });
}

char qxEvalExpHndl(QXHandle handle)
{
    return UseParsedExpression('X', handle, [](CQXExecutor& e, CQXExpression* p) { return e.Evaluate(p); });
}

double qxEvalExpHndlToNum(QXHandle handle)
{
    return EvaluateByHandleToNumber(handle);
}

double qxEvalExpHndlToComp(QXHandle handle, double* imag)
{
    return UseParsedExpression(0.0, handle,
                               [=](CQXExecutor& e, CQXExpression* p) { return e.EvaluateToComplex(p, imag); });
}

char* qxEvalExpHndlToStr(QXHandle handle)
{
    return UseParsedExpression<char*>(nullptr, handle, [](CQXExecutor& e, CQXExpression* p) {
        return HostText(e.EvaluateToString(p));
    });
}

bool qxEvalExpHndlToBool(QXHandle handle)
{
    return UseParsedExpression(false, handle, [](CQXExecutor& e, CQXExpression* p) { return e.EvaluateToBoolean(p); });
}

void qxDeleteExp(QXHandle handle)
{
    UseParsedExpression(false, handle, [](CQXExecutor& e, CQXExpression* p) {
        e.DeleteExpression(p);
        return true;
    });
}

char* qxAnnotateParsedExp(QXHandle handle)
{
    return UseParsedExpression<char*>(nullptr, handle, [](CQXExecutor& e, CQXExpression* p) {
        return HostText(e.AnnotateExpression(p));
    });
}

char* qxRevertParsedExp(QXHandle handle)
{
    return UseParsedExpression<char*>(nullptr, handle, [](CQXExecutor& e, CQXExpression* p) {
        return HostText(e.RevertExpression(p));
    });
}

char qxGetLastResultType(void)
{
    return UseCurrentContext('\0', [](CQXExecutor& e) { return e.GetLastResultType(); });
}

double qxGetLastNumResult(void)
{
    return UseCurrentContext(0.0, [](CQXExecutor& e) { return e.GetLastRealResult(); });
}

double qxGetLastRealResult(void)
{
    return UseCurrentContext(0.0, [](CQXExecutor& e) { return e.GetLastRealResult(); });
}

double qxGetLastImagResult(void)
{
    return UseCurrentContext(0.0, [](CQXExecutor& e) { return e.GetLastImagResult(); });
}

char* qxGetLastStrResult(void)
{
    return UseCurrentContext<char*>(nullptr, [](CQXExecutor& e) { return HostText(e.GetLastStringResult()); });
}

bool qxGetLastBoolResult(void)
{
    return UseCurrentContext(false, [](CQXExecutor& e) { return e.GetLastBooleanResult(); });
}

long qxGetLastParseIndex(void)
{
    return UseCurrentContext(0L, [](CQXExecutor& e) { return e.GetLastParseIndex(); });
}
