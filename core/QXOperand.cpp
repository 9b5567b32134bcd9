// CQXOperand: the holder's text and tag.

#include "QXOperand.h"

#include "QXTextCopy.h"

#include <cstdlib>

// Every other constructor delegates here, so each holder carries this object tag before any text
// is copied into it.
CQXOperand::CQXOperand()
{
    SetObjectTag("__OLOOND__");
}

CQXOperand::CQXOperand(const char* pszText)
    : CQXOperand()
{
    ReplaceText(&m_pszText, &m_lLength, pszText);
}

CQXOperand::CQXOperand(const char* pszBytes, long lLength)
    : CQXOperand()
{
    ReplaceTextBounded(&m_pszText, &m_lLength, pszBytes, lLength);
}

CQXOperand::~CQXOperand()
{
    std::free(m_pszText);
}

void CQXOperand::Empty()
{
    std::free(m_pszText);
    m_pszText = nullptr;
    m_lLength = 0;
    // Emptying also resets the tag, so a holder without text never keeps the precedence of an
    // operator.
    m_lTokenID = kNoTokenID;
}

CQXOperand& CQXOperand::operator=(const char* pszText)
{
    if (pszText)
        ReplaceText(&m_pszText, &m_lLength, pszText);
    else
        Empty();
    return *this;
}

CQXOperand& CQXOperand::operator=(const CQXOperand& other)
{
    if (!other.m_pszText)
        Empty();
    else if (ReplaceTextBounded(&m_pszText, &m_lLength, other.m_pszText, other.m_lLength))
        m_lTokenID = other.m_lTokenID;
    return *this;
}
