// The console of kovra_demo: reading lines of standard input, printing the library's
// text (never as a format; a null text prints as nothing), and the line loop in which
// several demonstrations evaluate what the user types.
#pragma once

#include <functional>
#include <string>

// The lines of the menu and of the line loop hold at most this many bytes, their
// terminator included.
inline constexpr long kLineCapacity = 128;

// Prints "> " and reads one line into 'pszBuffer': at most 'lSize' - 1 characters,
// without its line feed; the rest of a longer line stays for the next read. Returns
// the buffer, or null when it is null, when 'lSize' leaves no room, or when the input
// ended before the line began.
char* GetInputString(char* pszBuffer, long lSize);

void PrintText(const char* pszText);
// Prints the text of the last error and a line feed when the current context's last
// call failed.
void PrintLastErrorIfAny();
// Prints 'pszFailure' (a text of the demonstration's own, with its line end), the
// last error's text, and "\r\n\n".
void PrintFailure(const char* pszFailure);

// The path by which a demonstration opens the operator file 'pszFileName': in the
// working directory.
std::string OperatorFilePath(const char* pszFileName);

// Reads lines and prints, for each, its result as text and, after a failure, the
// error's text, until an empty line, a line that is a lone carriage return, a line
// that begins with a backslash, or the end of the input. 'fnBeforeEachLine' (when
// given) runs before each line is read.
void RunLineLoop(const std::function<void()>& fnBeforeEachLine = {});
