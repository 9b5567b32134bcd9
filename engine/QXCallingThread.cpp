// The calling thread's record of the engine.

#include "QXCallingThread.h"

thread_local constinit SQXCallingThread tCallingThread __attribute__((tls_model("initial-exec")));
