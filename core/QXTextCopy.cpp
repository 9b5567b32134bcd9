// Heap copies of library text.

#include "QXTextCopy.h"

#include <cstdlib>

char* DuplicateText(const char* pszSource)
{
    const char* pszText = pszSource ? pszSource : "";
    std::size_t cb = std::strlen(pszText) + 1;
    char* pszCopy = static_cast<char*>(std::malloc(cb));
    if (pszCopy)
        std::memcpy(pszCopy, pszText, cb);
    return pszCopy;
}
