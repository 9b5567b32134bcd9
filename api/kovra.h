/* Kovra: an embeddable evaluator for a small expression and scripting language.
 * The exported qx functions, in the order a host meets them. Plain C: this header
 * compiles as C99 and as C++.
 *
 * Each call works on the calling thread's current context. A call that cannot reach
 * what it needs (no context, a handle that names nothing of the right kind, any
 * call after qxUnloadKovra but the four that say otherwise) returns its neutral
 * value: 0, 0.0, false, a null pointer, or the value its comment gives. Text the
 * library returns belongs to it: the host never frees it and never writes into it
 * (variables change through the set functions). Each function that returns text
 * says which buffer it is and which later calls overwrite it; a buffer of a context
 * goes with the context (qxDestroyPublicContext, qxDestroyPrivateContext, qxReset
 * for every context but "Kovra", qxUnloadKovra), and a pointer into a buffer that
 * grows is stale after the call that grew it.
 *
 * Threads. Any thread may call the library, and threads may share contexts.
 * What the library serialises:
 * - Each call that uses a context runs alone in it: text and parsed expressions,
 *   annotations and checks, variables by name, settings, last results and errors.
 *   Another thread's call on the same context waits until it is done. A thread
 *   already inside the context (a host callback of its evaluation) goes on.
 * - A context found by a call (by name, as the current or the default context, or
 *   through the handle of one of its parsed expressions) stays alive until the call
 *   is done: destroying it waits for such calls, and a thread whose current context
 *   is destroyed is left without one. A destroyed context is never the default.
 *   Host code the library runs (a host function, an error callback) keeps reaching
 *   the context that called it until it returns.
 * - A variable used by handle is found whole or not at all: deleting it waits for
 *   the calls by handle in flight.
 * - qxGetLastErrorID and qxGetLastErrorText give the outcome of the calling
 *   thread's own last call in its current context (a call on a variable by handle
 *   counts as a call in "Kovra"), whatever other threads did there since; a
 *   thread whose last call was in another context reads the context's own last
 *   outcome.
 * What stays the host's to order:
 * - The order of calls from several threads on one context, and so what a thread
 *   sees of a run of its calls: a last result, a text in a context's buffer (which
 *   the next call of any thread on the context may overwrite). Threads that share
 *   a context and need runs of calls all take its lock (qxSetContext with lock,
 *   qxLockContext); "Kovra" has no lock, so such threads use other contexts.
 * - Reads and writes of one variable from several threads at once (by handle, or
 *   a cosmic variable from several contexts): the library keeps the variable
 *   alive through each call but orders nothing between them, so a read may see a
 *   value half written. A string read returns the variable's storage, which the
 *   next write changes and its deletion frees.
 * - Deleting a parsed expression while another thread uses it by handle.
 * - qxUnloadKovra, a dlclose that unloads the library, and the process's exit
 *   while other threads are inside the library.
 * - The callback functions on any thread but the one running the host function
 *   that was given the handle.
 * - Host callbacks that wait: one that waits for a context's lock, or two threads
 *   whose callbacks each call into the context the other runs in, wait for ever.
 *   A callback cannot destroy the context it runs in, nor reset the library: those
 *   calls give false.
 *
 * Fork. The child of a fork made outside the library's calls keeps the forking
 * thread's state alone: its record, current context, lock and private contexts.
 * Every other thread's record goes with its private contexts, and what the other
 * threads held (context locks, contexts they were in, calls in flight) is let go,
 * so that the child works as a new process with the same contexts and variables.
 * What another thread was changing at the fork (a context it was evaluating in, a
 * variable it was writing) stays as far as it got. */
#ifndef KOVRA_H
#define KOVRA_H

#include <stdbool.h>

#define QX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* A process-wide object handle: a context, a variable, a parsed expression or,
 * inside a host function, the callback operator that runs it. 0 names nothing; a
 * handle is never reused, and a destroyed object's handle names nothing. */
typedef unsigned long long QXHandle;

/* Lifecycle: start-up, reset and shut-down. qxLoadKovra, qxVersion and the two
 * object counters may be called at any time, also after qxUnloadKovra. */
QX_API bool qxLoadKovra(void);
QX_API double qxVersion(void);
/* True the first time only: creates the primary context "Kovra", configured by the
 * settings the calling thread made before, and makes it the thread's context. The
 * text is not used. */
QX_API bool qxInitialize(const char* text);
/* Deletes every public context and the calling thread's record with its private
 * contexts, and makes "Kovra" the default context again. Every other thread loses
 * its current context and lock; its old record and private contexts, which it may
 * be using at that moment, are deleted by the thread itself when it next calls
 * outside a host callback, or when it ends (at the latest by qxUnloadKovra).
 * Each context goes as qxDestroyPublicContext says: calls in flight in it, by
 * handle too, finish first. False from a host callback (the last error 3440
 * then). qxRelease does the same. */
QX_API bool qxReset(void);
QX_API bool qxRelease(void);
/* qxReset's work, then the primary context and everything else: every thread's
 * record, the blocks of memory threads keep, and the library's thread key. Final
 * for the process: the library cannot be started again. False from a host
 * callback, as qxReset. A host that loads the library with dlopen may leave this
 * call out: the library's end (at the dlclose that unloads it, or at the process's
 * exit) does the same when it was not called, and threads that live on end without
 * running any of the library's code. */
QX_API bool qxUnloadKovra(void);
/* Makes "Kovra" the default context. */
QX_API bool qxResetDefaultContext(void);
QX_API long qxGetKovraObjectCount(void);
QX_API long qxGetNextKovraObjectSerialNumber(void);

/* Settings: read and change the calling thread's settings. They act on its current
 * context and on the settings its next contexts start from. Implied
 * multiplication, radix mark, quote mark, boolean true and array-index inversion
 * are fixed in a context when it is created, so they change only while the thread
 * has no current context (see qxClearContext). Letters outside a set are ignored.
 * Without a record the getters give ' ', false or 0. */
QX_API void qxSetAllowImpliedMult(bool allow);
QX_API bool qxGetAllowImpliedMult(void);
QX_API void qxSetRadixMark(char mark);    /* 'P' period, 'C' comma */
QX_API char qxGetRadixMark(void);
QX_API void qxSetQuoteMark(char mark);    /* '2' double quote, '1' single quote */
QX_API char qxGetQuoteMark(void);
QX_API void qxSetBooleanTrue(char value); /* 'C' true is 1, 'N' true is -1 */
QX_API char qxGetBooleanTrue(void);
QX_API void qxSetInvertArrayIndices(bool invert);
QX_API bool qxGetInvertArrayIndices(void);
QX_API void qxSetOutputBase(char base);   /* 'B', 'O', 'D', 'T' (12), 'H' */
QX_API char qxGetOutputBase(void);
QX_API void qxSetAngleUnit(char unit);    /* 'D' degrees, 'G' grads, 'M' millicles, 'R' radians */
QX_API char qxGetAngleUnit(void);
QX_API void qxSetCoordinateFormat(char format); /* 'R' rectangular, 'P' polar */
QX_API char qxGetCoordinateFormat(void);
/* 'C' cosmic, 'G' global, 'L' local; any other letter means 'L'. */
QX_API void qxSetDefaultVariableScope(char scope);
QX_API char qxGetDefaultVariableScope(void);
/* Fraction digits of result text; a negative value is ignored. */
QX_API void qxSetFormattedResultPrecisionLimit(int precision);
QX_API int qxGetFormattedResultPrecisionLimit(void);
/* Allowing complex results switches forcing off; forcing switches allowing off. */
QX_API void qxSetAllowComplexResults(bool allow);
QX_API bool qxGetAllowComplexResults(void);
QX_API void qxSetForceComplexResults(void);
QX_API bool qxGetForceComplexResults(void);

/* Contexts: create, find, select, lock and destroy named evaluation contexts.
 * Public contexts are seen by every thread, private ones by their creating thread
 * only, where they hide a public context of the same name. The name "Kovra" is the
 * primary context's; neither creation function accepts it. A context's lock lets
 * threads that share it keep it for a run of calls: it is released by
 * qxReleaseContext, by qxClearContext, when the thread selects another context,
 * when the context is destroyed and when the thread ends. The lock is not
 * recursive, and the primary context is never locked. */
/* The handle of the context of that name, created when absent (a public one from
 * the caller's current settings, a private one from its settings mirror); 0 for
 * "Kovra" or a null name. Creating does not select. */
QX_API QXHandle qxCreatePublicContext(const char* name);
QX_API QXHandle qxCreatePrivateContext(const char* name);
/* Whether the context existed. Threads using it are left without a context (a
 * thread waiting for its lock gets 0 or false); when it was the default, "Kovra"
 * becomes the default. The context goes once the calls in flight in it, by handle
 * too, are done, and later calls by the handles of its parsed expressions find
 * nothing; a host callback of a call in flight keeps working in it until that call
 * ends. False, and nothing destroyed, from a callback running in it. */
QX_API bool qxDestroyPublicContext(const char* name);
QX_API bool qxDestroyPrivateContext(const char* name);
/* Selects "Kovra", the caller's private context of that name, or the public one;
 * with lock, waits for the context's lock first. Returns its handle, or 0 with the
 * current context unchanged. */
QX_API QXHandle qxSetContext(const char* name, bool lock);
/* The handle qxSetContext would select, without selecting it. */
QX_API QXHandle qxGetContextHandle(const char* name);
/* "Kovra" or a public context becomes the context that threads without one are
 * given; threads that have a current context keep it. */
QX_API bool qxSetDefaultContext(const char* name);
/* Leaves the thread without a current context, releasing its lock, and puts its
 * settings back to the defaults. */
QX_API bool qxClearContext(void);
/* False without a current context, or when it is "Kovra". */
QX_API bool qxLockContext(void);
QX_API bool qxReleaseContext(void);
/* The name of the current context, or of the context with that handle when it is
 * "Kovra", one of the caller's private contexts or a public one; otherwise an empty
 * text. Never null: at most 127 characters in a 128-byte buffer of the calling
 * thread's record, one for each of the two functions, which only the next call of
 * the same function on the same thread overwrites (other threads and contexts leave
 * it as it is); it lives as long as the record: until the thread ends, or a reset
 * or qxUnloadKovra deletes the record (see qxReset). */
QX_API char* qxGetCurrentContextName(void);
QX_API QXHandle qxGetCurrentContextHandle(void);
QX_API char* qxGetContextName(QXHandle handle);

/* Variables: numbers, complex numbers, booleans and strings, as scalars or arrays of
 * one to six dimensions, in library storage or over the host's memory. By scope
 * letter and name in the current context, the thread being attached first: 'C' the
 * cosmic table all contexts share, 'G' the context's own table, any other letter
 * the context's table and then the cosmic one. By handle from any thread at once,
 * each failure being the calling thread's own last error in the primary context.
 * A string's length counts its terminator. Writes to one variable from several
 * threads at once are the host's to order (the context lock serves for that).
 * Without a context: 0, 0.0, false, null or 'X'. */
/* The variable's handle, 0 on a failure. Names have 1 to 128 characters; a local
 * letter refuses a name the cosmic table has, and so does 'G' for a scalar string.
 * New variables join the cosmic table for 'C', else the context's. A null initial
 * text gives an empty string, a length below 1 a string of 256. */
QX_API QXHandle qxCreateNumVar(char scope, const char* name, double value);
QX_API QXHandle qxCreateComplexVar(char scope, const char* name, double real, double imag);
QX_API QXHandle qxCreateBoolVar(char scope, const char* name, bool value);
QX_API QXHandle qxCreateStrVar(char scope, const char* name, long length, const char* initial);
/* The first dims (1 to 6) of the six sizes, each at least 1; every element 0,
 * false or empty. A string array's length is at least 1. */
QX_API QXHandle qxCreateNumArray(char scope, const char* name, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
QX_API QXHandle qxCreateComplexArray(char scope, const char* name, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
QX_API QXHandle qxCreateBoolArray(char scope, const char* name, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
QX_API QXHandle qxCreateStrArray(char scope, const char* name, long length, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
/* The variable reads and writes the host's memory in place, which must outlive it:
 * a double, two doubles (real part first), a bool, a buffer of length (at least 1)
 * characters; an array's elements one after the other, the last index varying
 * fastest (the first, when the context was created with array-index inversion).
 * A linked number that is assigned a complex value becomes a complex variable in
 * the library's own storage: from then on it neither reads nor writes the host's
 * memory. */
QX_API bool qxLinkNumVar(char scope, const char* name, double* value);
QX_API bool qxLinkComplexVar(char scope, const char* name, double* value);
QX_API bool qxLinkBoolVar(char scope, const char* name, bool* value);
QX_API bool qxLinkStrVar(char scope, const char* name, char* buffer, long length);
QX_API bool qxLinkNumArray(char scope, const char* name, double* values, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
QX_API bool qxLinkComplexArray(char scope, const char* name, double* values, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
QX_API bool qxLinkBoolArray(char scope, const char* name, bool* values, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
QX_API bool qxLinkStrArray(char scope, const char* name, char* buffer, long length, long dims,
    long size1, long size2, long size3, long size4, long size5, long size6);
/* qxSetRealVar and qxSetImagVar write one part of a complex variable; a number
 * written to a complex array element is its real part. Element indices start at 0,
 * and only the first dims of the six are read. */
QX_API bool qxSetNumVar(char scope, const char* name, double value);
QX_API bool qxSetRealVar(char scope, const char* name, double real);
QX_API bool qxSetImagVar(char scope, const char* name, double imag);
QX_API bool qxSetComplexVar(char scope, const char* name, double real, double imag);
QX_API bool qxSetBoolVar(char scope, const char* name, bool value);
QX_API bool qxSetStrVar(char scope, const char* name, const char* text);
QX_API bool qxSetNumArrayElement(char scope, const char* name, double value, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetRealArrayElement(char scope, const char* name, double real, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetImagArrayElement(char scope, const char* name, double imag, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetComplexArrayElement(char scope, const char* name, double real, double imag, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetBoolArrayElement(char scope, const char* name, bool value, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetStrArrayElement(char scope, const char* name, const char* text, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
/* A string read returns the variable's own storage (a linked string's host buffer;
 * an element's place in the array), null on a failure. Not a copy: every later
 * write to the variable (the set functions, by name or by handle, and assignments
 * in evaluated text) changes the text there, and it is freed when the variable is
 * deleted (qxDeleteVar, the end of its context) or made an array anew by indexing.
 * The complex reads write the parts through the pointers that are not null, and
 * nothing on a failure. */
QX_API double qxGetNumVarValue(char scope, const char* name);
QX_API bool qxGetBoolVarValue(char scope, const char* name);
QX_API char* qxGetStrVarValue(char scope, const char* name);
QX_API bool qxGetComplexVarValue(char scope, const char* name, double* real, double* imag);
QX_API double qxGetNumArrayElement(char scope, const char* name, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxGetBoolArrayElement(char scope, const char* name, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API char* qxGetStrArrayElement(char scope, const char* name, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxGetComplexArrayElement(char scope, const char* name, double* real, double* imag, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
/* 'N' number, 'C' complex, 'S' string, 'B' boolean; 'X' for no variable. */
QX_API char qxGetVarType(char scope, const char* name);
/* 0 when there is no such variable. */
QX_API QXHandle qxGetVarHandle(char scope, const char* name);
/* qxIsSymbol: a variable or an operator token of that name; qxIsOp: an operator. */
QX_API bool qxIsSymbol(char scope, const char* name);
QX_API bool qxIsOp(char scope, const char* name);
QX_API bool qxIsVar(char scope, const char* name);
QX_API bool qxIsArray(char scope, const char* name);
/* From the cosmic table for 'C', else from the context's table alone: 0; 3220 when
 * the table has no such name; 3440 while a parsed expression the host keeps uses
 * the variable. The variable's handle names nothing afterwards. 3010 without a
 * context. */
QX_API long qxDeleteVar(char scope, const char* name);
/* By handle, the variable of any context. The string reads return the variable's
 * storage as the reads by name do. */
QX_API double qxGetNumVarValueByHandle(QXHandle handle);
QX_API bool qxGetBoolVarValueByHandle(QXHandle handle);
QX_API char* qxGetStrVarValueByHandle(QXHandle handle);
QX_API bool qxGetComplexVarValueByHandle(QXHandle handle, double* real, double* imag);
QX_API bool qxSetNumVarByHandle(QXHandle handle, double value);
QX_API bool qxSetRealVarByHandle(QXHandle handle, double real);
QX_API bool qxSetImagVarByHandle(QXHandle handle, double imag);
QX_API bool qxSetComplexVarByHandle(QXHandle handle, double real, double imag);
QX_API bool qxSetBoolVarByHandle(QXHandle handle, bool value);
QX_API bool qxSetStrVarByHandle(QXHandle handle, const char* text);
QX_API double qxGetNumArrayElementByHandle(QXHandle handle, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxGetBoolArrayElementByHandle(QXHandle handle, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API char* qxGetStrArrayElementByHandle(QXHandle handle, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxGetComplexArrayElementByHandle(QXHandle handle, double* real, double* imag, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetNumArrayElementByHandle(QXHandle handle, double value, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetRealArrayElementByHandle(QXHandle handle, double real, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetImagArrayElementByHandle(QXHandle handle, double imag, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetComplexArrayElementByHandle(QXHandle handle, double real, double imag, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetBoolArrayElementByHandle(QXHandle handle, bool value, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API bool qxSetStrArrayElementByHandle(QXHandle handle, const char* text, long dims,
    long index1, long index2, long index3, long index4, long index5, long index6);
QX_API char qxGetVarTypeByHandle(QXHandle handle);
QX_API bool qxIsVarHandle(QXHandle handle);
QX_API bool qxIsArrayHandle(QXHandle handle);

/* User operators: operators of the current context (attaching the thread) written
 * in the language, read from an operator file or carried out by a host function,
 * and their deletion. Scope 'C' puts the operator into the list every context
 * shares, any other letter into the current context's own. name is its token (1 to
 * 64 characters); fix is "prefix", "infix", "postfix" or "nofix"; returnType
 * "number", "complex", "string", "boolean" or "void"; parameters a list such as
 * "number first, string second, boolean third" (";" separates them in a context
 * with radix mark 'C'; null for none), at most 32 of them (3370 beyond: no
 * operator takes more than 32 operands, and a call with more operands than its
 * operator takes fails with 3200); likeOperator the token whose precedence the
 * operator takes (null or unknown: that of the functions). Each returns 0 or an
 * error ID, also kept as the last error; 3010 without a context.
 * Limits of a run: at most 1,000 calls of user operators are active at once in a
 * context, so a recursion 1,001 deep fails; and re-entry of any kind (bodies that
 * call operators, host functions or error callbacks that evaluate text) stops
 * before the calling thread's stack runs out, with a margin of some tens of KiB,
 * sooner on a thread with a small stack. On a stack the host switched to (a
 * coroutine's or a fiber's), whose bounds the library cannot know, re-entry may
 * reach 64 KiB below the first user-operator call made there, and its path at most
 * 32 KiB further, so the host gives such a stack 128 KiB free below its call into
 * the library; deeper re-entry fails, and a call at the first level of an
 * evaluation the host started there is never refused. A host that switches stacks
 * while calls nest (inside a host function) starts that measure again on each
 * stack it switches to. The same holds for a thread whose own stack bounds cannot
 * be read (the main thread with an unlimited stack where /proc is not mounted).
 * Either bound ends the evaluation with 1020 ("The stack is full"). */
/* A null body declares the operator for a body given later by qxDefineExpOpStr;
 * such an operator compiles its body at each call, so it may call itself. */
QX_API long qxDefineExpOp(char scope, const char* name, const char* fix, const char* returnType,
    const char* parameters, const char* likeOperator, const char* body);
QX_API long qxDefineExpOpStr(char scope, const char* name, const char* body);
/* The body is the whole of the file at path, which must be a regular file of at
 * most 16 MiB; 3220 when it cannot be read, is larger, or is no regular file (a
 * directory, a pipe or a device gives 3220 at once, without reading). A null path
 * declares the operator as a null body does. */
QX_API long qxReadExpOp(char scope, const char* name, const char* fix, const char* returnType,
    const char* parameters, const char* likeOperator, const char* path);
QX_API long qxReadExpOpStr(char scope, const char* name, const char* path);
/* A host function called while an expression runs the operator, with the handle
 * through which it reads the operands and sets the result (the callback functions
 * below). It returns 0, or an error ID that stops the evaluation (an ID above 9999
 * takes its text from qxDefineError); 200 asks for the run to go on in complex
 * mode, 1000 ends it with this operator's result. A C++ exception that leaves it
 * fails the evaluation with 3130, as an error it returned would. It must return
 * (or throw): a longjmp out of it leaves the evaluation unfinished and the context
 * held by its thread, so that other threads' calls there and the context's
 * destruction wait for ever. It runs within the stack margin of the nesting bound,
 * so its own frames stay well below 20 KiB, or its thread gets a larger stack. */
typedef long (*QXCallbackFunction)(QXHandle handle);
/* parameters may instead be an operand count ("2") or range ("1 3"), optionally
 * after a type word ("number 3"); the operands are of any type without one. At
 * most 32 operands (3370 beyond). */
QX_API long qxLinkCallbackOp(char scope, const char* name, const char* fix, const char* returnType,
    const char* parameters, const char* likeOperator, QXCallbackFunction function);
/* Only operators the host added can be deleted (3420 for the language's own; 3220
 * for a name the list does not have). Expressions already built with the operator
 * keep working. */
QX_API long qxDeleteOp(char scope, const char* name);

/* Callback functions: called by a host function while it runs, with the handle it
 * was given, to read the operands of its operator (counted from 0 in the order
 * written) and set its result. A handle that names no callback operator gives 0,
 * null, 'X', 0.0 or false, and 3220 from the result functions. A bad index records
 * 3190 and an operand of another kind 3090 as the last error of the context the
 * operator runs in. A host function may evaluate text in its own context, which
 * overwrites the context's buffers (the texts of qxEvalExpStrToStr, qxAnnotateExp
 * and qxCheckExp) and its last result; it may not delete that context nor the
 * parsed expression that runs it (3440). */
QX_API long qxGetParmCount(QXHandle handle);
/* One letter per operand: 'N' number, 'C' complex, 'S' string, 'B' boolean, 'D'
 * date or time, 'K' object, 'P' opaque. The text belongs to the operator: it is
 * written when the expression is built and lives as long as the expression (for
 * evaluated text, until that evaluation ends; for a parsed expression, until
 * qxDeleteExp). */
QX_API char* qxGetParmSig(QXHandle handle);
/* 'N', 'C', 'S', 'B'; 'X' for any other type and for an index outside the operands. */
QX_API char qxGetParmType(QXHandle handle, long index);
/* A number operand's value, its real or its imaginary part (0 for a real number). */
QX_API double qxGetNumParm(QXHandle handle, long index);
QX_API double qxGetRealParm(QXHandle handle, long index);
QX_API double qxGetImagParm(QXHandle handle, long index);
/* The string operand's own storage (null for an operand that is not a string),
 * valid until the host function returns. */
QX_API char* qxGetStrParm(QXHandle handle, long index);
/* True when the boolean operand holds exactly true. */
QX_API bool qxGetBoolParm(QXHandle handle, long index);
/* Each sets the result of the kind the operator was declared to return, and gives
 * 0, or 3090 for a result of another kind. Setting the imaginary part of a number
 * result makes it complex; a string result keeps at most 255 characters. */
QX_API long qxSetNumResult(QXHandle handle, double value);
QX_API long qxSetRealResult(QXHandle handle, double value);
QX_API long qxSetImagResult(QXHandle handle, double value);
QX_API long qxSetStrResult(QXHandle handle, const char* text);
QX_API long qxSetBoolResult(QXHandle handle, bool value);

/* Evaluation: text evaluated in the current context, the thread being attached to
 * the default context first when it has none. A failure records its error ID as
 * the context's last error, calls its error callback and returns the previous last
 * result. Without a context: 'X', 0.0, null, false or 0. */
/* The result type letter: 'N' number, 'C' complex, 'S' string, 'B' boolean, 'X' none. */
QX_API char qxEvalExpStr(const char* text);
QX_API double qxEvalExpStrToNum(const char* text);
/* The real part; the imaginary part goes to imag unless it is null. */
QX_API double qxEvalExpStrToComp(const char* text, double* imag);
/* The result as text in the context's base, coordinate form and precision, in the
 * context's result text buffer (1024 bytes, at a fixed place for the life of the
 * context), which qxGetLastStrResult returns too. The next evaluation in the
 * context that succeeds overwrites it when it is asked for text or gives a string
 * result in any form (by text or by handle, also one a host callback makes); a
 * failed evaluation leaves it and returns the text already there. */
QX_API char* qxEvalExpStrToStr(const char* text);
QX_API bool qxEvalExpStrToBool(const char* text);
/* The handle of a parsed expression the context keeps until qxDeleteExp or its own
 * end; 0 when the text does not convert or build. */
QX_API QXHandle qxParseExp(const char* text);
/* The annotated listing of the text; an empty text when it does not convert. It is
 * the context's annotation buffer, which the next qxAnnotateExp or
 * qxAnnotateParsedExp in the context overwrites, and moves when the listing needs
 * more room. */
QX_API char* qxAnnotateExp(const char* text);
/* The text as the library reads it back, in the context's revert buffer, which the
 * next qxCheckExp or qxRevertParsedExp in the context overwrites, and moves when
 * the text needs more room. When the text does not convert: the error's text from
 * the error table (see qxGetErrorText), which no later call changes. */
QX_API char* qxCheckExp(const char* text);

/* Parsed expressions: run by handle in the context that parsed them, whatever the
 * calling thread's context is, one call at a time in that context. Handle 0, and
 * any handle that names no parsed expression (one deleted, never handed out, or of
 * a variable or a context), gives 'X', 0.0 (imag not written), null or false, and
 * changes nothing: no last error is recorded, and qxDeleteExp does nothing.
 * Destroying the context waits for these calls; deleting an expression while
 * another thread uses its handle is the host's to order, and a handle used after
 * the call that deleted it names nothing. */
QX_API char qxEvalExpHndl(QXHandle handle);
QX_API double qxEvalExpHndlToNum(QXHandle handle);
QX_API double qxEvalExpHndlToComp(QXHandle handle, double* imag);
/* The result text in the result text buffer of the context that parsed the
 * expression, overwritten as qxEvalExpStrToStr says. */
QX_API char* qxEvalExpHndlToStr(QXHandle handle);
QX_API bool qxEvalExpHndlToBool(QXHandle handle);
/* The owning context deletes the expression; its handle names nothing afterwards. */
QX_API void qxDeleteExp(QXHandle handle);
/* The listing in the owning context's annotation buffer (see qxAnnotateExp). */
QX_API char* qxAnnotateParsedExp(QXHandle handle);
/* The expression written back as infix text, in the owning context's revert buffer
 * (see qxCheckExp). */
QX_API char* qxRevertParsedExp(QXHandle handle);

/* Last results of the current context (attaching the thread), and where its last
 * conversion of text stopped. Without a context: the NUL character, 0.0, null,
 * false or 0. */
QX_API char qxGetLastResultType(void);
/* The same value as qxGetLastRealResult. */
QX_API double qxGetLastNumResult(void);
QX_API double qxGetLastRealResult(void);
QX_API double qxGetLastImagResult(void);
/* The context's result text buffer (see qxEvalExpStrToStr): the text of the last
 * evaluation that wrote it. */
QX_API char* qxGetLastStrResult(void);
QX_API bool qxGetLastBoolResult(void);
QX_API long qxGetLastParseIndex(void);

/* Errors: host error texts, the error callback, and the current context's last
 * error (attaching the thread). Every failure is an error ID: 0 no error, 1 to 9999
 * the library's (each with its text), 10000 and above the host's. */
/* Called with the error ID whenever an evaluation or a parse in the context ends in
 * error, on the thread that ran it; not for failures while an error callback runs
 * on that thread (of what the callback evaluates itself), which leave the error it
 * was called with as the last error. It must return, as a host function must. */
typedef void (*QXErrorCallback)(long id);
/* Copies the text as the message of a host error ID: scope 'C' for every context,
 * any other letter for the current context alone. False for an ID from 0 to 9999
 * (compared as unsigned, so a negative ID is a host ID), a null or empty text, or
 * an ID that already has a message. */
QX_API bool qxDefineError(char scope, long id, const char* text);
/* True; a null function is the same as qxClearErrorCallback. */
QX_API bool qxSetErrorCallback(QXErrorCallback function);
QX_API bool qxClearErrorCallback(void);
/* A negative ID is ignored. */
QX_API void qxSetLastError(long id);
QX_API void qxClearLastError(void);
/* The calling thread's own: 0 after its call succeeded, whatever calls other
 * threads made since; 3010 without a context. */
QX_API long qxGetLastErrorID(void);
/* The message of the last error ID, or of any ID: the context's own text, then the
 * one every context shares, else the text of 9999 ("Unknown error"). The text is
 * the entry of the library's error table, not a buffer: no later call changes it
 * (an ID's text cannot be defined again). A context's own texts live as long as the
 * context, the shared ones until the last context goes; never write into them.
 * Null without a context. */
QX_API char* qxGetLastErrorText(void);
QX_API char* qxGetErrorText(long id);

/* Information box: the library's name, version and credits, drawn on standard error.
 * When standard input and standard error are both terminals it waits up to 15
 * seconds for Enter (its OK button); otherwise it returns at once. */
QX_API void qxShowInfoBox(void);

#ifdef __cplusplus
}
#endif

#endif /* KOVRA_H */
