// KOVRA_ASAN is defined when the tests run under AddressSanitizer, which aborts on
// an allocation too large to be had instead of failing it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KOVRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVRA_ASAN 1
#endif
#endif
