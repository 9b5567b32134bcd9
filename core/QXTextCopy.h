// Bounded text copies: every copy of library text into a fixed buffer goes through
// here, so no caller can overrun its target.
#pragma once

#include <cstddef>
#include <cstring>

// Copies at most 'cbCapacity' - 1 bytes of 'pszSource' into 'pszTarget' and always
// terminates (nothing is written when 'cbCapacity' is 0). Returns the bytes copied.
inline std::size_t CopyTextBounded(char* pszTarget, std::size_t cbCapacity, const char* pszSource)
{
    if (cbCapacity == 0)
        return 0;
    std::size_t cch = pszSource ? std::strlen(pszSource) : 0;
    if (cch >= cbCapacity)
        cch = cbCapacity - 1;
    std::memcpy(pszTarget, pszSource, cch);
    pszTarget[cch] = '\0';
    return cch;
}

// A heap copy of 'pszSource' (an empty text for null), made with malloc; null when
// the allocation fails.
char* DuplicateText(const char* pszSource);
