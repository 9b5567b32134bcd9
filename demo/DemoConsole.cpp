// The console of kovra_demo: the input routine, printing library text, and the line
// loop that several demonstrations share.

#include "DemoConsole.h"

#include "kovra.h"

#include <cstdio>

char* GetInputString(char* pszBuffer, long lSize)
{
    if (!pszBuffer || lSize < 1)
        return nullptr;
    PrintText("> ");
    std::fflush(stdout);
    long lLength = 0;
    int c = std::getchar();
    if (c == EOF)
        return nullptr;
    while (c != EOF && c != '\n') {
        if (lLength == lSize - 1) {
            // The buffer is full: the rest stays for the next read, but a line that
            // fits exactly is read whole, its line feed with it.
            std::ungetc(c, stdin);
            break;
        }
        pszBuffer[lLength++] = static_cast<char>(c);
        c = std::getchar();
    }
    pszBuffer[lLength] = '\0';
    return pszBuffer;
}

void PrintText(const char* pszText)
{
    if (pszText)
        std::fputs(pszText, stdout);
}

void PrintLastErrorIfAny()
{
    if (qxGetLastErrorID() != 0) {
        PrintText(qxGetLastErrorText());
        PrintText("\n");
    }
}

void PrintFailure(const char* pszFailure)
{
    PrintText(pszFailure);
    PrintText(qxGetLastErrorText());
    PrintText("\r\n\n");
}

std::string OperatorFilePath(const char* pszFileName)
{
    return std::string("./") + pszFileName;
}

namespace {

bool EndsLineLoop(const char* pszLine)
{
    return pszLine[0] == '\0' || (pszLine[0] == '\r' && pszLine[1] == '\0') || pszLine[0] == '\\';
}

}  // namespace

void RunLineLoop(const std::function<void()>& fnBeforeEachLine)
{
    char szLine[kLineCapacity];
    for (;;) {
        if (fnBeforeEachLine)
            fnBeforeEachLine();
        if (!GetInputString(szLine, sizeof szLine) || EndsLineLoop(szLine))
            return;
        PrintText("  ");
        PrintText(qxEvalExpStrToStr(szLine));
        PrintText("\n");
        PrintLastErrorIfAny();
        std::fflush(stdout);
    }
}
