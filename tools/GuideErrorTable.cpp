// kovra_guide_error_table: writes the language guide's table of error IDs from the
// library's own error table, read through the exported interface, so the guide cannot
// drift from the texts a host gets.
//
//   kovra_guide_error_table --check docs/language.md   fails when the table differs
//   kovra_guide_error_table --write docs/language.md   rewrites the table in place
//
// The table stands between kBeginMarker and kEndMarker lines of the guide.

#include "kovra.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kBeginMarker = "<!-- begin error table -->";
constexpr const char* kEndMarker = "<!-- end error table -->";

// The library's IDs lie below 10000; 9999 is the text of every ID without one.
constexpr long kLastLibraryErrorID = 9999;

// A markdown cell holds no bare "|".
std::string EscapeCell(const char* pszText)
{
    std::string strCell;
    for (const char* p = pszText; *p; ++p) {
        if (*p == '|')
            strCell += '\\';
        strCell += *p;
    }
    return strCell;
}

// One row per ID that has a text of its own, in ascending order, and the row of 9999.
std::string MakeErrorTable()
{
    const std::string strUnknown = qxGetErrorText(kLastLibraryErrorID);
    std::string strTable = "| ID | Text |\n|---:|---|\n";
    for (long lID = 0; lID <= kLastLibraryErrorID; ++lID) {
        const char* pszText = qxGetErrorText(lID);
        if (!pszText || (lID != kLastLibraryErrorID && strUnknown == pszText))
            continue;
        strTable += "| " + std::to_string(lID) + " | " + EscapeCell(pszText) + " |\n";
    }
    return strTable;
}

bool ReadFile(const char* pszPath, std::string& strText)
{
    std::ifstream tFile(pszPath, std::ios::binary);
    if (!tFile)
        return false;
    std::ostringstream tStream;
    tStream << tFile.rdbuf();
    strText = tStream.str();
    return true;
}

// The guide with 'strTable' between its markers; false when a marker is missing.
bool ReplaceTable(const std::string& strGuide, const std::string& strTable, std::string& strResult)
{
    std::size_t uBegin = strGuide.find(kBeginMarker);
    std::size_t uEnd = strGuide.find(kEndMarker);
    if (uBegin == std::string::npos || uEnd == std::string::npos || uEnd < uBegin)
        return false;
    std::size_t uTableStart = uBegin + std::strlen(kBeginMarker) + 1;
    strResult = strGuide.substr(0, uTableStart) + strTable + strGuide.substr(uEnd);
    return true;
}

// The first line where the two texts differ, for a readable failure.
void ReportFirstDifference(const std::string& strExpected, const std::string& strFound)
{
    std::istringstream tExpected(strExpected);
    std::istringstream tFound(strFound);
    std::string strExpectedLine;
    std::string strFoundLine;
    for (long lLine = 1;; ++lLine) {
        bool bMoreExpected = static_cast<bool>(std::getline(tExpected, strExpectedLine));
        bool bMoreFound = static_cast<bool>(std::getline(tFound, strFoundLine));
        if (!bMoreExpected && !bMoreFound)
            return;
        if (!bMoreExpected || !bMoreFound || strExpectedLine != strFoundLine) {
            std::cerr << "line " << lLine << ": the library gives \"" << (bMoreExpected ? strExpectedLine : "")
                      << "\", the guide has \"" << (bMoreFound ? strFoundLine : "") << "\"\n";
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "--check") != 0 && std::strcmp(argv[1], "--write") != 0)) {
        std::cerr << "usage: kovra_guide_error_table --check|--write <guide>\n";
        return 2;
    }
    const char* pszPath = argv[2];
    std::string strGuide;
    if (!ReadFile(pszPath, strGuide)) {
        std::cerr << pszPath << ": cannot be read\n";
        return 2;
    }
    if (!qxInitialize(nullptr)) {
        std::cerr << "the library did not start\n";
        return 2;
    }
    std::string strRewritten;
    bool bMarked = ReplaceTable(strGuide, MakeErrorTable(), strRewritten);
    qxUnloadKovra();
    if (!bMarked) {
        std::cerr << pszPath << ": no \"" << kBeginMarker << "\" line before an \"" << kEndMarker << "\" line\n";
        return 2;
    }
    if (std::strcmp(argv[1], "--write") == 0) {
        std::ofstream tFile(pszPath, std::ios::binary | std::ios::trunc);
        tFile << strRewritten;
        return tFile ? 0 : 2;
    }
    if (strRewritten == strGuide)
        return 0;
    std::cerr << pszPath << ": the error table differs from the library's; rebuild the target "
                 "guide_error_table to rewrite it\n";
    ReportFirstDifference(strRewritten, strGuide);
    return 1;
}
