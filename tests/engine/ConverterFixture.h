// A converter set up as a context sets up its own: a cosmic list with the standard
// dialect, a context list with the local dialect, and the context's settings.
#pragma once

#include "QXCosmicTables.h"
#include "QXOperatorList.h"
#include "QXPostFixer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The result of one conversion: error ID, postfix text and stop offset.
struct SConversion {
    long lError;
    std::string strPostfix;
    long lStopOffset;
};

class CTestConverter {
public:
    // 'pCosmicList' shared (not owned), or null for a cosmic list of its own loaded
    // with this implied-multiplication setting.
    explicit CTestConverter(bool bImpliedMult = true, char cRadixMark = '.', char cQuoteMark = '"',
                            CQXOperatorList* pCosmicList = nullptr)
        : m_pCosmicList(pCosmicList)
        , m_bOwnsCosmicList(pCosmicList == nullptr)
    {
        if (m_bOwnsCosmicList) {
            m_pCosmicList = CreateOperatorList();
            LoadStandardDialect(m_pCosmicList, bImpliedMult);
        }
        m_pContextList = CreateOperatorList();
        LoadLocalDialect(m_pContextList, bImpliedMult);
        m_converter.SetOperatorLists(m_pCosmicList, m_pContextList);
        m_converter.SetImpliedMult(bImpliedMult);
        m_converter.SetRadixMark(cRadixMark);
        m_converter.SetQuoteMark(cQuoteMark);
        m_converter.SetArgumentSeparator(cRadixMark == ',' ? ';' : ',');
        m_converter.SetStatementSeparator(cRadixMark == ',' ? ':' : ';');
    }
    CTestConverter(const CTestConverter&) = delete;
    CTestConverter& operator=(const CTestConverter&) = delete;
    ~CTestConverter()
    {
        std::free(m_pszBuffer);
        DestroyOperatorList(m_pContextList);
        if (m_bOwnsCosmicList)
            DestroyOperatorList(m_pCosmicList);
    }

    SConversion Convert(std::string_view text)
    {
        long lLength = -1;
        long lError = m_converter.ConvertExpression(text.data(), static_cast<long>(text.size()), m_pszBuffer,
                                                    m_lBufferSize, lLength);
        return {lError, std::string(m_pszBuffer ? m_pszBuffer : "", lLength > 0 ? lLength : 0),
                m_converter.GetStopOffset()};
    }

    CQXPostFixer& Converter() { return m_converter; }
    CQXOperatorList* CosmicList() { return m_pCosmicList; }
    CQXOperatorList* ContextList() { return m_pContextList; }
    char*& Buffer() { return m_pszBuffer; }
    long& BufferSize() { return m_lBufferSize; }

private:
    CQXOperatorList* m_pCosmicList;
    bool m_bOwnsCosmicList;
    CQXOperatorList* m_pContextList = nullptr;
    CQXPostFixer m_converter;
    char* m_pszBuffer = nullptr;
    long m_lBufferSize = 0;
};

struct SExpectedPostfix {
    std::string strText;
    std::string strPostfix;
};

// Each text converts without error to its postfix text.
inline void ExpectPostfixTexts(CTestConverter& converter, const std::vector<SExpectedPostfix>& cases)
{
    for (const SExpectedPostfix& c : cases) {
        SCOPED_TRACE(c.strText);
        SConversion result = converter.Convert(c.strText);
        EXPECT_EQ(result.lError, 0);
        EXPECT_EQ(result.strPostfix, c.strPostfix);
    }
}
