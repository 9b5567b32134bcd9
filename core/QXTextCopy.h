// Bounded text copies: every copy of library text into a fixed buffer goes through
// here, so no caller can overrun its target.
#pragma once

#include <climits>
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
    if (cch > 0)
        std::memcpy(pszTarget, pszSource, cch);
    pszTarget[cch] = '\0';
    return cch;
}

// A heap copy of 'pszSource' (an empty text for null), made with malloc; null when
// the allocation fails.
char* DuplicateText(const char* pszSource);

// Replaces the heap text '*ppszText' of length '*plLength' by a copy of at most
// 'lMaxLength' bytes of 'pszSource', cut at its first NUL; a null or empty source,
// or a length below 1, leaves it empty (null, 0). The copy is made before the old
// text is freed, so the source may be the old text. False, with the old text kept,
// when the allocation fails.
bool ReplaceTextBounded(char** ppszText, long* plLength, const char* pszSource, long lMaxLength);

// The same for the whole of a NUL-terminated 'pszSource'.
inline bool ReplaceText(char** ppszText, long* plLength, const char* pszSource)
{
    return ReplaceTextBounded(ppszText, plLength, pszSource, LONG_MAX);
}
