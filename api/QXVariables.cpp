// The variable functions of the exported interface: variables by scope letter and
// name in the calling thread's current context (attaching it first), and variables
// by handle through the primary context, which records their errors as each calling
// thread's own.

#include "kovra.h"

#include "QXContextCall.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"

#include <algorithm>
#include <array>

namespace {

using PositionList = std::array<long, CQXDatum::kMaxDimensions>;

// The sizes or indices of an array call: the first 'lCount' as the host passed them,
// -1 for the positions beyond. The context refuses a count outside 1 to 6 (and one
// that is not its array's) before it reads a position.
PositionList Positions(long lCount, long l1, long l2, long l3, long l4, long l5, long l6)
{
    // Brace initialisation copies the six host values in order, so slot 0 holds l1, and every slot
    // starts defined even when lCount is smaller.
    PositionList alPositions = {l1, l2, l3, l4, l5, l6};
    // Every slot from index lCount onward is overwritten with -1, so the context never sees the
    // unused trailing arguments. The clamp keeps begin() + n inside the array. A count of 0 or
    // below fills every slot, and a count of kMaxDimensions or more fills none. Example: lCount 2
    // with l1 = 4, l2 = 5 and leftover values after them gives {4, 5, -1, -1, -1, -1}. lCount -3
    // gives all -1, and the context then refuses the count itself.
    std::fill(alPositions.begin() + std::clamp(lCount, 0L, CQXDatum::kMaxDimensions), alPositions.end(), -1L);
    // The array is returned by value. Callers pass .data() of this temporary, which lives only to
    // the end of the full expression that holds the executor call. The executor may read the
    // positions during that call, but any pointer it kept afterwards would dangle.
    return alPositions;
}

}  // namespace

// Each by-name function below has this shape. UseCurrentContext puts the thread in its current
// context first, then the lambda calls the executor method with the host's arguments as given. The
// scalar forms capture scope, name and values by copy.
QXHandle qxCreateNumVar(char scope, const char* name, double value)
{
    // 0ULL has the QXHandle type and is the value returned without a context. It is the same 0 a
    // refused creation returns, so a null handle alone does not separate the two cases;
    // qxGetLastErrorID does, since it gives 3010 without a context.
    return UseCurrentContext(0ULL, [=](CQXExecutor& e) { return e.CrtNumericVariable(scope, name, value); });
}

QXHandle qxCreateComplexVar(char scope, const char* name, double real, double imag)
{
    return UseCurrentContext(0ULL, [=](CQXExecutor& e) { return e.CrtComplexVariable(scope, name, real, imag); });
}

QXHandle qxCreateBoolVar(char scope, const char* name, bool value)
{
    return UseCurrentContext(0ULL, [=](CQXExecutor& e) { return e.CrtBooleanVariable(scope, name, value); });
}

// The length and initial text reach the executor unchanged. The handling of a null text or a
// length below 1 therefore happens past this call.
QXHandle qxCreateStrVar(char scope, const char* name, long length, const char* initial)
{
    return UseCurrentContext(0ULL, [=](CQXExecutor& e) { return e.CrtStringVariable(scope, name, length, initial); });
}

// The array creators take dims and all six sizes from the host. Only Positions decides which sizes
// reach the executor; the unused ones become -1.
QXHandle qxCreateNumArray(char scope, const char* name, long dims,
                          long size1, long size2, long size3, long size4, long size5, long size6)
{
    // [&] captures the nine parameters by reference, which holds only while this call is in
    // progress. The lambda must not be kept beyond it.
    return UseCurrentContext(0ULL, [&](CQXExecutor& e) {
        // Positions is built inside the lambda, in the same expression as the executor call, so
        // its storage lasts exactly as long as that call. Example: dims 3 with sizes 2, 4, 8 and
        // anything after them gives {2, 4, 8, -1, -1, -1}.
        return e.CrtNumericArray(scope, name, dims, Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

QXHandle qxCreateComplexArray(char scope, const char* name, long dims,
                              long size1, long size2, long size3, long size4, long size5, long size6)
{
    return UseCurrentContext(0ULL, [&](CQXExecutor& e) {
        return e.CrtComplexArray(scope, name, dims, Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

QXHandle qxCreateBoolArray(char scope, const char* name, long dims,
                           long size1, long size2, long size3, long size4, long size5, long size6)
{
    return UseCurrentContext(0ULL, [&](CQXExecutor& e) {
        return e.CrtBooleanArray(scope, name, dims, Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

// The element length comes before dims here, in the same order CrtStringArray takes them.
QXHandle qxCreateStrArray(char scope, const char* name, long length, long dims,
                          long size1, long size2, long size3, long size4, long size5, long size6)
{
    return UseCurrentContext(0ULL, [&](CQXExecutor& e) {
        return e.CrtStringArray(scope, name, length, dims,
                                Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

// The link functions pass the host's pointer straight through, and the variable then works on that
// memory. The host keeps the memory alive and in place for the variable's life. The result is
// false without a context.
bool qxLinkNumVar(char scope, const char* name, double* value)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.LinkNumericVariable(scope, name, value); });
}

bool qxLinkComplexVar(char scope, const char* name, double* value)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.LinkComplexVariable(scope, name, value); });
}

bool qxLinkBoolVar(char scope, const char* name, bool* value)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.LinkBooleanVariable(scope, name, value); });
}

// buffer and length travel as a pair. length is the buffer's capacity, counting the terminator.
bool qxLinkStrVar(char scope, const char* name, char* buffer, long length)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.LinkStringVariable(scope, name, buffer, length); });
}

// values points at the host's flat block of elements. The executor receives only the sizes, not
// the block's length, so the block must hold at least the product of the first dims sizes.
bool qxLinkNumArray(char scope, const char* name, double* values, long dims,
                    long size1, long size2, long size3, long size4, long size5, long size6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.LinkNumericArray(scope, name, values, dims,
                                  Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

bool qxLinkComplexArray(char scope, const char* name, double* values, long dims,
                        long size1, long size2, long size3, long size4, long size5, long size6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.LinkComplexArray(scope, name, values, dims,
                                  Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

bool qxLinkBoolArray(char scope, const char* name, bool* values, long dims,
                     long size1, long size2, long size3, long size4, long size5, long size6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.LinkBooleanArray(scope, name, values, dims,
                                  Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

bool qxLinkStrArray(char scope, const char* name, char* buffer, long length, long dims,
                    long size1, long size2, long size3, long size4, long size5, long size6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.LinkStringArray(scope, name, buffer, length, dims,
                                 Positions(dims, size1, size2, size3, size4, size5, size6).data());
    });
}

// Setters return the executor's result, or false without a context. False alone does not say which
// case occurred; the last error ID does.
bool qxSetNumVar(char scope, const char* name, double value)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.SetNumericVariable(scope, name, value); });
}

// Only the real part is written, and the imaginary part stays as it was. qxSetImagVar below does
// the converse.
bool qxSetRealVar(char scope, const char* name, double real)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.SetRealVariable(scope, name, real); });
}

bool qxSetImagVar(char scope, const char* name, double imag)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.SetImagVariable(scope, name, imag); });
}

bool qxSetComplexVar(char scope, const char* name, double real, double imag)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.SetComplexVariable(scope, name, real, imag); });
}

bool qxSetBoolVar(char scope, const char* name, bool value)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.SetBooleanVariable(scope, name, value); });
}

bool qxSetStrVar(char scope, const char* name, const char* text)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.SetStringVariable(scope, name, text); });
}

// Here the six longs are indices, not sizes, and Positions pads them the same way. Example: dims 2
// with indices 1 and 0 gives {1, 0, -1, -1, -1, -1}.
bool qxSetNumArrayElement(char scope, const char* name, double value, long dims,
                          long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.SetNumericArrayElement(scope, name, value, dims,
                                        Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetRealArrayElement(char scope, const char* name, double real, long dims,
                           long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.SetRealArrayElement(scope, name, real, dims,
                                     Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetImagArrayElement(char scope, const char* name, double imag, long dims,
                           long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.SetImagArrayElement(scope, name, imag, dims,
                                     Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetComplexArrayElement(char scope, const char* name, double real, double imag, long dims,
                              long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.SetComplexArrayElement(scope, name, real, imag, dims,
                                        Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetBoolArrayElement(char scope, const char* name, bool value, long dims,
                           long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.SetBooleanArrayElement(scope, name, value, dims,
                                        Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetStrArrayElement(char scope, const char* name, const char* text, long dims,
                          long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.SetStringArrayElement(scope, name, text, dims,
                                       Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

// Without a context this returns 0.0, the same value a variable holding zero gives. Only
// qxGetLastErrorID tells the two apart.
double qxGetNumVarValue(char scope, const char* name)
{
    return UseCurrentContext(0.0, [=](CQXExecutor& e) { return e.GetNumericVariableValue(scope, name); });
}

bool qxGetBoolVarValue(char scope, const char* name)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.GetBooleanVariableValue(scope, name); });
}

char* qxGetStrVarValue(char scope, const char* name)
{
    // The explicit char* argument is needed because nullptr alone has type std::nullptr_t. The
    // pointer returned is the variable's own storage, not a copy.
    return UseCurrentContext<char*>(nullptr, [=](CQXExecutor& e) { return e.GetStringVariableValue(scope, name); });
}

// real and imag are copied as pointers and handed to the executor, which writes through them.
// Nothing is written through them when there is no context.
bool qxGetComplexVarValue(char scope, const char* name, double* real, double* imag)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.GetComplexVariableValue(scope, name, real, imag); });
}

// Example: dims 1 with index1 = 7 reads element 7, since indices start at 0. index2 through index6
// become -1.
double qxGetNumArrayElement(char scope, const char* name, long dims,
                            long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(0.0, [&](CQXExecutor& e) {
        return e.GetNumericArrayElement(scope, name, dims,
                                        Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxGetBoolArrayElement(char scope, const char* name, long dims,
                           long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.GetBooleanArrayElement(scope, name, dims,
                                        Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

char* qxGetStrArrayElement(char scope, const char* name, long dims,
                           long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext<char*>(nullptr, [&](CQXExecutor& e) {
        return e.GetStringArrayElement(scope, name, dims,
                                       Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxGetComplexArrayElement(char scope, const char* name, double* real, double* imag, long dims,
                              long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseCurrentContext(false, [&](CQXExecutor& e) {
        return e.GetComplexArrayElement(scope, name, real, imag, dims,
                                        Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

char qxGetVarType(char scope, const char* name)
{
    // 'X' is also the letter for "no such variable", so a missing context and a missing name look
    // the same to the caller.
    return UseCurrentContext('X', [=](CQXExecutor& e) { return e.GetVariableType(scope, name); });
}

QXHandle qxGetVarHandle(char scope, const char* name)
{
    // 0 here means either that there is no context or that no variable has that name in the chosen
    // scope.
    return UseCurrentContext(0ULL, [=](CQXExecutor& e) { return e.GetVariableHandle(scope, name); });
}

bool qxIsSymbol(char scope, const char* name)
{
    // Each of the four predicates answers false without a context, so false cannot separate
    // "absent" from "no context".
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.IsSymbol(scope, name); });
}

bool qxIsOp(char scope, const char* name)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.IsOperator(scope, name); });
}

bool qxIsVar(char scope, const char* name)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.IsVariable(scope, name); });
}

bool qxIsArray(char scope, const char* name)
{
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.IsArray(scope, name); });
}

long qxDeleteVar(char scope, const char* name)
{
    // This returns an error ID rather than a bool: kErrorNotInitialized without a context,
    // otherwise the executor's ID, with 0 on success.
    return UseCurrentContext(kErrorNotInitialized, [=](CQXExecutor& e) { return e.DeleteVariable(scope, name); });
}

double qxGetNumVarValueByHandle(QXHandle handle)
{
    // The by-handle functions ignore the calling thread's current context. UseVariableHandle gets
    // the handle along with the lambda, and its first argument is the value returned when the
    // handle reaches no variable. The captured handle is then passed on to the executor method.
    return UseVariableHandle(0.0, handle, [=](CQXExecutor& e) { return e.GetNumericVariableValueByHandle(handle); });
}

bool qxGetBoolVarValueByHandle(QXHandle handle)
{
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.GetBooleanVariableValueByHandle(handle); });
}

char* qxGetStrVarValueByHandle(QXHandle handle)
{
    // As in the by-name read, the template argument fixes the neutral value's type at char*. The
    // text returned is the variable's storage, which the next write changes and the variable's
    // deletion frees.
    return UseVariableHandle<char*>(nullptr, handle, [=](CQXExecutor& e) { return e.GetStringVariableValueByHandle(handle); });
}

bool qxGetComplexVarValueByHandle(QXHandle handle, double* real, double* imag)
{
    // [=] copies the handle and both out-pointers. The parts are written only through those
    // pointers.
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) {
        return e.GetComplexVariableValueByHandle(handle, real, imag);
    });
}

bool qxSetNumVarByHandle(QXHandle handle, double value)
{
    // Setters by handle give false both for a handle that names no variable and for a write the
    // executor refuses.
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.SetNumericVariableByHandle(handle, value); });
}

bool qxSetRealVarByHandle(QXHandle handle, double real)
{
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.SetRealVariableByHandle(handle, real); });
}

bool qxSetImagVarByHandle(QXHandle handle, double imag)
{
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.SetImagVariableByHandle(handle, imag); });
}

bool qxSetComplexVarByHandle(QXHandle handle, double real, double imag)
{
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.SetComplexVariableByHandle(handle, real, imag); });
}

bool qxSetBoolVarByHandle(QXHandle handle, bool value)
{
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.SetBooleanVariableByHandle(handle, value); });
}

bool qxSetStrVarByHandle(QXHandle handle, const char* text)
{
    // Handle 0 names nothing, so it reaches no variable and the call returns false.
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.SetStringVariableByHandle(handle, text); });
}

double qxGetNumArrayElementByHandle(QXHandle handle, long dims,
                                    long index1, long index2, long index3, long index4, long index5, long index6)
{
    // Element access by handle combines both patterns: the handle finds the variable and Positions
    // pads the indices. [&] holds only while this call is in progress.
    return UseVariableHandle(0.0, handle, [&](CQXExecutor& e) {
        return e.GetNumericArrayElementByHandle(handle, dims,
                                                Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxGetBoolArrayElementByHandle(QXHandle handle, long dims,
                                   long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.GetBooleanArrayElementByHandle(handle, dims,
                                                Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

char* qxGetStrArrayElementByHandle(QXHandle handle, long dims,
                                   long index1, long index2, long index3, long index4, long index5, long index6)
{
    // Null comes back both for a handle that reaches no variable and for a failed element read.
    return UseVariableHandle<char*>(nullptr, handle, [&](CQXExecutor& e) {
        return e.GetStringArrayElementByHandle(handle, dims,
                                               Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxGetComplexArrayElementByHandle(QXHandle handle, double* real, double* imag, long dims,
                                      long index1, long index2, long index3, long index4, long index5, long index6)
{
    // real and imag come before dims, so the six indices stay the last six parameters, as in every
    // array function of this set.
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.GetComplexArrayElementByHandle(handle, real, imag, dims,
                                                Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetNumArrayElementByHandle(QXHandle handle, double value, long dims,
                                  long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.SetNumericArrayElementByHandle(handle, value, dims,
                                                Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetRealArrayElementByHandle(QXHandle handle, double real, long dims,
                                   long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.SetRealArrayElementByHandle(handle, real, dims,
                                             Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetImagArrayElementByHandle(QXHandle handle, double imag, long dims,
                                   long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.SetImagArrayElementByHandle(handle, imag, dims,
                                             Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetComplexArrayElementByHandle(QXHandle handle, double real, double imag, long dims,
                                      long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.SetComplexArrayElementByHandle(handle, real, imag, dims,
                                                Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetBoolArrayElementByHandle(QXHandle handle, bool value, long dims,
                                   long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.SetBooleanArrayElementByHandle(handle, value, dims,
                                                Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

bool qxSetStrArrayElementByHandle(QXHandle handle, const char* text, long dims,
                                  long index1, long index2, long index3, long index4, long index5, long index6)
{
    return UseVariableHandle(false, handle, [&](CQXExecutor& e) {
        return e.SetStringArrayElementByHandle(handle, text, dims,
                                               Positions(dims, index1, index2, index3, index4, index5, index6).data());
    });
}

char qxGetVarTypeByHandle(QXHandle handle)
{
    // 'X' is returned when the handle reaches no variable, the same letter the by-name type query
    // uses for a missing variable.
    return UseVariableHandle('X', handle, [=](CQXExecutor& e) { return e.GetVariableTypeByHandle(handle); });
}

bool qxIsVarHandle(QXHandle handle)
{
    // False covers a handle that names nothing as well as one the executor rejects. Handles are
    // never reused, so a deleted variable's handle cannot later name another variable.
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.IsVariableHandle(handle); });
}

bool qxIsArrayHandle(QXHandle handle)
{
    // False is the neutral value when the handle reaches no variable; otherwise the executor's
    // answer is returned.
    return UseVariableHandle(false, handle, [=](CQXExecutor& e) { return e.IsArrayHandle(handle); });
}
