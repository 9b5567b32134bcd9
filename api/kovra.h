/* Kovra: an embeddable evaluator for a small expression and scripting language.
 * The exported qx functions, in the order a host meets them. Plain C: this header
 * compiles as C99 and as C++. */
#ifndef KOVRA_H
#define KOVRA_H

#include <stdbool.h>

#define QX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Lifecycle: load, version and the process-wide object counters. */
QX_API bool qxLoadKovra(void);
QX_API double qxVersion(void);
QX_API long qxGetKovraObjectCount(void);
QX_API long qxGetNextKovraObjectSerialNumber(void);

#ifdef __cplusplus
}
#endif

#endif /* KOVRA_H */
