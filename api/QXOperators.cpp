// The operator functions of the exported interface: user operators of the calling
// thread's current context, defined in the language, read from operator files or
// attached to host functions, and their deletion. Without a context each gives
// 3010, since 0 would read as success.

#include "kovra.h"

#include "QXContextCall.h"
#include "QXErrorID.h"

long qxDefineExpOp(char scope, const char* name, const char* fix, const char* returnType, const char* parameters,
                   const char* likeOperator, const char* body)
{
    return UseCurrentContext(kErrorNotInitialized, [=](CQXExecutor& e) {
        return e.DefineOperator(scope, name, fix, returnType, parameters, likeOperator, body);
    });
}

long qxDefineExpOpStr(char scope, const char* name, const char* body)
{
    return UseCurrentContext(kErrorNotInitialized, [=](CQXExecutor& e) { return e.DefineOperator(scope, name, body); });
}

long qxReadExpOp(char scope, const char* name, const char* fix, const char* returnType, const char* parameters,
                 const char* likeOperator, const char* path)
{
    return UseCurrentContext(kErrorNotInitialized, [=](CQXExecutor& e) {
        return e.ReadOperator(scope, name, fix, returnType, parameters, likeOperator, path);
    });
}

long qxReadExpOpStr(char scope, const char* name, const char* path)
{
    return UseCurrentContext(kErrorNotInitialized, [=](CQXExecutor& e) { return e.ReadOperator(scope, name, path); });
}

long qxLinkCallbackOp(char scope, const char* name, const char* fix, const char* returnType, const char* parameters,
                      const char* likeOperator, QXCallbackFunction function)
{
    return UseCurrentContext(kErrorNotInitialized, [=](CQXExecutor& e) {
        return e.AttachOperator(scope, name, fix, returnType, parameters, likeOperator, function);
    });
}

long qxDeleteOp(char scope, const char* name)
{
    return UseCurrentContext(kErrorNotInitialized, [=](CQXExecutor& e) { return e.DeleteOperator(scope, name); });
}
