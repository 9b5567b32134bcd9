// CQXOperand: a token holder: a heap text with a long tag. The reverted text keeps
// one per piece of infix text, its tag the precedence of the operator that made it.
#pragma once

#include "QXLinkedObject.h"

class CQXOperand : public CQXLinkedObject {
public:
    // The tag of a holder that no operator made; such text never needs parentheses.
    static constexpr long kNoTokenID = 9999999;

    CQXOperand();
    explicit CQXOperand(const char* pszText);
    // Copies at most 'lLength' bytes of 'pszBytes', cut at a NUL, and a terminator.
    CQXOperand(const char* pszBytes, long lLength);
    ~CQXOperand() override;

    // A null text empties the holder and resets the tag; a text replaces the old one
    // and keeps the tag. Without memory the old text stays.
    CQXOperand& operator=(const char* pszText);
    // An empty 'other' empties the holder and resets the tag; otherwise its text and
    // tag are copied.
    CQXOperand& operator=(const CQXOperand& other);

    // The text, empty (never null) when the holder has none.
    const char* GetText() const { return m_pszText ? m_pszText : ""; }
    long GetLength() const { return m_lLength; }
    long GetTokenID() const { return m_lTokenID; }
    void SetTokenID(long lTokenID) { m_lTokenID = lTokenID; }

private:
    void Empty();

    long m_lLength = 0;
    char* m_pszText = nullptr;
    long m_lTokenID = kNoTokenID;
};
