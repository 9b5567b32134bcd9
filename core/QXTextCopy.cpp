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

bool ReplaceTextBounded(char** ppszText, long* plLength, const char* pszSource, long lMaxLength)
{
    char* pszCopy = nullptr;
    std::size_t cch = 0;
    if (pszSource && lMaxLength > 0)
        // strnlen stops at the terminator, so a length longer than the text never
        // reads past it.
        cch = strnlen(pszSource, static_cast<std::size_t>(lMaxLength));
    if (cch > 0) {
        pszCopy = static_cast<char*>(std::malloc(cch + 1));
        if (!pszCopy)
            return false;
        std::memcpy(pszCopy, pszSource, cch);
        pszCopy[cch] = '\0';
    }
    std::free(*ppszText);
    *ppszText = pszCopy;
    *plLength = static_cast<long>(cch);
    return true;
}
