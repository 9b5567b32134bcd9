// CQXOpInfo: one row of an operator list: the token, ID, fix type, operand range,
// masks, precedence and flags of an operator, and for a user operator its parameters,
// body and host function. The record owns its token, parameter blocks and body.
#pragma once

#include "QXDataType.h"
#include "QXLinkedObject.h"

// Fix types: where an operator stands among its operands.
constexpr long FIX_PREFIX = 1;
constexpr long FIX_INFIX = 2;
constexpr long FIX_POSTFIX = 3;
constexpr long FIX_NOFIX = 4;            // no operands; stands where an operand stands
constexpr long FIX_KEYWORD = 5;          // the pending expression is flushed before it
constexpr long FIX_BLOCK = 6;            // flushed before and after: written in place
constexpr long FIX_BLOCK_ALT = 7;        // handled like FIX_BLOCK
constexpr long FIX_HIDDEN_PREFIX = 8;    // prefix masks, written as a hidden item
constexpr long FIX_HIDDEN_POSTFIX = 9;   // postfix masks, written as a hidden item

// Bits of the preceding and following masks: the kinds of token beside an operator.
constexpr unsigned char CTX_BOUNDARY = 0x01;  // start of text, statement separator, comma
constexpr unsigned char CTX_OPERAND = 0x02;   // number, name, string
constexpr unsigned char CTX_OPEN = 0x04;
constexpr unsigned char CTX_CLOSE = 0x08;
constexpr unsigned char CTX_PREFIX = 0x10;    // an operator of that fix type
constexpr unsigned char CTX_INFIX = 0x20;
constexpr unsigned char CTX_POSTFIX = 0x40;
constexpr unsigned char CTX_NOFIX = 0x80;

// A callback operator's host function; it receives the operator's handle.
using QXHostFunction = long (*)(unsigned long long);

class CQXOpInfo : public CQXLinkedObject {
public:
    // Every field zero, false or null; return type undefined.
    CQXOpInfo();
    explicit CQXOpInfo(const char* pszToken);
    // The token is at most 'lLength' bytes of 'pszBytes', cut at a NUL.
    CQXOpInfo(const char* pszBytes, long lLength);
    ~CQXOpInfo() override;

    // Deep copy of every field, the object tag included. All or nothing: false, with
    // this record unchanged, when a block cannot be copied.
    bool CopyFrom(const CQXOpInfo& other);
    // CopyFrom without its result.
    CQXOpInfo& operator=(const CQXOpInfo& other);

    // False, with the old token kept, when no copy could be made.
    bool SetToken(const char* pszToken);
    bool SetToken(const char* pszBytes, long lLength);
    // Null when the record has no token.
    const char* GetToken() const { return m_pszToken; }
    long GetTokenLength() const { return m_lTokenLength; }

    // Appends a parameter (a null name counts as empty). False, with the parameters
    // unchanged, when the blocks cannot grow.
    bool AddParameter(const char* pszName, EQXDataType eType);
    long GetParameterCount() const { return m_lParameterCount; }
    long GetParameterNamesSize() const { return m_lParameterNamesSize; }
    // The name of parameter 'lIndex' (from 0); null outside 0 to count - 1.
    const char* GetParameterName(long lIndex) const;
    // eQXTypeUndefined outside 0 to count - 1.
    EQXDataType GetParameterType(long lIndex) const;
    // For 'lIndex' from 0 to the count: where its name starts in the name block, the
    // last one just past the last name; -1 outside, and for a record without
    // parameters.
    long GetParameterNameOffset(long lIndex) const;

    // A null body removes it. False, with the old body kept, when no copy could be made.
    bool SetBody(const char* pszBody);
    // Postfix text; null for built-in and callback operators.
    const char* GetBody() const { return m_pszBody; }

    // Plain fields, filled directly by the loaders and by operator definition.
    long m_lOperatorID = 0;
    long m_lFixType = 0;
    long m_lMinOperands = 0;
    long m_lMaxOperands = 0;
    unsigned char m_ucPrecedingMask = 0;
    unsigned char m_ucFollowingMask = 0;
    long m_lPrecedence = 0;            // higher binds tighter
    bool m_bRightAssociative = false;
    bool m_bUserDefined = false;       // only such operators may be deleted
    bool m_bEnclose = false;           // operands written in parentheses after the token
    bool m_bRecursive = false;         // the body is compiled anew at each call
    QXHostFunction m_pfnHostFunction = nullptr;
    EQXDataType m_eReturnType = eQXTypeUndefined;

private:
    // Frees the token, the parameter blocks and the body; the counts are left as
    // they are.
    void FreeBlocks();

    char* m_pszToken = nullptr;
    long m_lTokenLength = 0;
    long m_lParameterCount = 0;
    long m_lParameterNamesSize = 0;
    // Count + 1 entries once there is a parameter: the last marks the end of the
    // last name, which is the name block's size.
    long* m_plParameterNameOffsets = nullptr;
    char* m_pszParameterNames = nullptr;
    EQXDataType* m_peParameterTypes = nullptr;
    char* m_pszBody = nullptr;
};
