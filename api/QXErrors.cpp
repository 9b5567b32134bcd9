// The error functions of the exported interface: host error texts, the error
// callback, and the current context's last error and its text.

#include "kovra.h"

#include "QXContextCall.h"
#include "QXErrorID.h"

bool qxDefineError(char scope, long id, const char* text)
{
    // The call runs in the calling thread's current context. A thread that has none is attached to
    // the default context first, and the call gives false when no context can be had.
    return UseCurrentContext(false, [=](CQXExecutor& e) { return e.DefineError(scope, id, text); });
}

bool qxSetErrorCallback(QXErrorCallback function)
{
    // The callback is set only on this thread's current context. Other contexts keep their own.
    return UseCurrentContext(false, [=](CQXExecutor& e) {
        e.SetErrorFunction(function);
        return true;
    });
}

bool qxClearErrorCallback(void)
{
    return UseCurrentContext(false, [](CQXExecutor& e) {
        e.SetErrorFunction(nullptr);
        return true;
    });
}

void qxSetLastError(long id)
{
    // The call returns nothing, so the host cannot learn that no context was found. The lambda's
    // true is thrown away.
    UseCurrentContext(false, [=](CQXExecutor& e) {
        e.SetLastError(id);
        return true;
    });
}

void qxClearLastError(void)
{
    UseCurrentContext(false, [](CQXExecutor& e) {
        e.ClearLastError();
        return true;
    });
}

long qxGetLastErrorID(void)
{
    // Without a context the call gives kErrorNotInitialized, not an error ID stored in a context.
    return UseCurrentContext(kErrorNotInitialized, [](CQXExecutor& e) { return e.GetLastErrorID(); });
}

char* qxGetLastErrorText(void)
{
    // The text lives in the context's buffers. The call gives null when there is no context.
    return UseCurrentContext<char*>(nullptr, [](CQXExecutor& e) { return HostText(e.GetLastErrorText()); });
}

char* qxGetErrorText(long id)
{
    return UseCurrentContext<char*>(nullptr, [=](CQXExecutor& e) { return HostText(e.GetErrorText(id)); });
}
