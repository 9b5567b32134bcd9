// CQXOpInfo: the owned blocks of an operator record, its parameters and its deep copy.

#include "QXOpInfo.h"

#include "QXTextCopy.h"

#include <cstdlib>
#include <cstring>

namespace {

// Copies 'lCount' elements of 'pSource' into a new block at '*ppCopy' (null for none).
// False when the block cannot be allocated.
template <typename T>
bool CopyBlock(const T* pSource, long lCount, T** ppCopy)
{
    *ppCopy = nullptr;
    // A null source or a count below 1 is not a failure: the copy is left null, so an empty block
    // copies as nothing.
    if (!pSource || lCount < 1)
        return true;
    // The count is of elements, so the bytes are count times element size: for example, 3 elements
    // of a 4-byte type give 12 bytes.
    std::size_t cb = static_cast<std::size_t>(lCount) * sizeof(T);
    *ppCopy = static_cast<T*>(std::malloc(cb));
    if (!*ppCopy)
        return false;
    std::memcpy(*ppCopy, pSource, cb);
    return true;
}

// Grows the block '*ppBlock' to 'lCount' elements; false, with the block kept, when
// it cannot.
template <typename T>
bool GrowBlock(T** ppBlock, long lCount)
{
    // With a null block, realloc acts as malloc, so a record's first parameter grows its blocks
    // from nothing. When realloc fails, the old block stays valid at '*ppBlock'.
    auto* pGrown = static_cast<T*>(std::realloc(*ppBlock, static_cast<std::size_t>(lCount) * sizeof(T)));
    if (!pGrown)
        return false;
    *ppBlock = pGrown;
    return true;
}

}  // namespace

// The other constructors delegate here, so the tag is set before any token is stored.
CQXOpInfo::CQXOpInfo()
{
    SetObjectTag("__OLOOI__");
}

CQXOpInfo::CQXOpInfo(const char* pszToken)
    : CQXOpInfo()
{
    SetToken(pszToken);
}

CQXOpInfo::CQXOpInfo(const char* pszBytes, long lLength)
    : CQXOpInfo()
{
    SetToken(pszBytes, lLength);
}

CQXOpInfo::~CQXOpInfo()
{
    FreeBlocks();
}

void CQXOpInfo::FreeBlocks()
{
    std::free(m_pszToken);
    std::free(m_plParameterNameOffsets);
    std::free(m_pszParameterNames);
    std::free(m_peParameterTypes);
    std::free(m_pszBody);
    m_pszToken = nullptr;
    m_plParameterNameOffsets = nullptr;
    m_pszParameterNames = nullptr;
    m_peParameterTypes = nullptr;
    m_pszBody = nullptr;
}

bool CQXOpInfo::CopyFrom(const CQXOpInfo& other)
{
    // Copying onto itself changes nothing. Without this check, every block would be duplicated and
    // the originals freed for nothing.
    if (&other == this)
        return true;
    // Every block is copied before this record changes, so a failure leaves it whole.
    char* pszToken = nullptr;
    long lTokenLength = 0;
    long* plOffsets = nullptr;
    char* pszNames = nullptr;
    EQXDataType* peTypes = nullptr;
    char* pszBody = nullptr;
    // The offsets run one past the last name, so there is one more than parameters.
    long lOffsetCount = other.m_lParameterCount > 0 ? other.m_lParameterCount + 1 : 0;
    // The length counts the terminator: a body "abc" gives 4, so the copy ends in its NUL.
    long cbBody = other.m_pszBody ? static_cast<long>(std::strlen(other.m_pszBody)) + 1 : 0;
    // The && chain stops at the first failed copy, leaving the later blocks null. The body is
    // copied last, so it is null whenever a failure occurs.
    bool bCopied = ReplaceTextBounded(&pszToken, &lTokenLength, other.m_pszToken, other.m_lTokenLength) &&
                   CopyBlock(other.m_plParameterNameOffsets, lOffsetCount, &plOffsets) &&
                   CopyBlock(other.m_pszParameterNames, other.m_lParameterNamesSize, &pszNames) &&
                   CopyBlock(other.m_peParameterTypes, other.m_lParameterCount, &peTypes) &&
                   CopyBlock(other.m_pszBody, cbBody, &pszBody);
    if (!bCopied) {
        // Freeing null does nothing, so only the blocks already made are released here.
        std::free(pszToken);
        std::free(plOffsets);
        std::free(pszNames);
        std::free(peTypes);
        return false;
    }

    // The old blocks go only now, once every copy exists.
    FreeBlocks();
    // A copy of a derived record keeps that record's kind.
    CopyObjectTag(other);
    m_pszToken = pszToken;
    m_lTokenLength = lTokenLength;
    m_lOperatorID = other.m_lOperatorID;
    m_lFixType = other.m_lFixType;
    m_lMinOperands = other.m_lMinOperands;
    m_lMaxOperands = other.m_lMaxOperands;
    m_ucPrecedingMask = other.m_ucPrecedingMask;
    m_ucFollowingMask = other.m_ucFollowingMask;
    m_lPrecedence = other.m_lPrecedence;
    m_bRightAssociative = other.m_bRightAssociative;
    m_bUserDefined = other.m_bUserDefined;
    m_bEnclose = other.m_bEnclose;
    m_lParameterCount = other.m_lParameterCount;
    m_lParameterNamesSize = other.m_lParameterNamesSize;
    m_plParameterNameOffsets = plOffsets;
    m_pszParameterNames = pszNames;
    m_peParameterTypes = peTypes;
    m_bRecursive = other.m_bRecursive;
    m_pszBody = pszBody;
    m_pfnHostFunction = other.m_pfnHostFunction;
    m_eReturnType = other.m_eReturnType;
    return true;
}

CQXOpInfo& CQXOpInfo::operator=(const CQXOpInfo& other)
{
    CopyFrom(other);
    return *this;
}

bool CQXOpInfo::SetToken(const char* pszToken)
{
    return ReplaceText(&m_pszToken, &m_lTokenLength, pszToken);
}

bool CQXOpInfo::SetToken(const char* pszBytes, long lLength)
{
    return ReplaceTextBounded(&m_pszToken, &m_lTokenLength, pszBytes, lLength);
}

bool CQXOpInfo::AddParameter(const char* pszName, EQXDataType eType)
{
    const char* pszText = pszName ? pszName : "";
    // The size includes the terminator: the name "x" takes 2 bytes.
    long cbName = static_cast<long>(std::strlen(pszText)) + 1;
    long lCount = m_lParameterCount;
    long cbNames = m_lParameterNamesSize + cbName;
    // Each block grows before anything is counted, so a failed step leaves only
    // spare room behind.
    if (!GrowBlock(&m_plParameterNameOffsets, lCount + 2) || !GrowBlock(&m_pszParameterNames, cbNames) ||
        !GrowBlock(&m_peParameterTypes, lCount + 1))
        return false;
    // The new name is placed just past the old names, where the old end mark pointed.
    std::memcpy(m_pszParameterNames + m_lParameterNamesSize, pszText, static_cast<std::size_t>(cbName));
    // For example, adding "ab" first gives offsets 0 and 3 and a size of 3. Adding "c" next gives
    // offsets 0, 3 and 5 and a size of 5.
    m_plParameterNameOffsets[lCount] = m_lParameterNamesSize;
    m_plParameterNameOffsets[lCount + 1] = cbNames;
    m_peParameterTypes[lCount] = eType;
    m_lParameterNamesSize = cbNames;
    m_lParameterCount = lCount + 1;
    return true;
}

const char* CQXOpInfo::GetParameterName(long lIndex) const
{
    if (lIndex < 0 || lIndex >= m_lParameterCount)
        return nullptr;
    // The offset is where the name starts in the name block, and the name runs to its own
    // terminator.
    return m_pszParameterNames + m_plParameterNameOffsets[lIndex];
}

EQXDataType CQXOpInfo::GetParameterType(long lIndex) const
{
    if (lIndex < 0 || lIndex >= m_lParameterCount)
        return eQXTypeUndefined;
    return m_peParameterTypes[lIndex];
}

long CQXOpInfo::GetParameterNameOffset(long lIndex) const
{
    // The index may equal the count, which reads the end mark. With no parameters the offset block
    // may be null, so the method returns -1 instead.
    if (lIndex < 0 || lIndex > m_lParameterCount || m_lParameterCount == 0)
        return -1;
    return m_plParameterNameOffsets[lIndex];
}

bool CQXOpInfo::SetBody(const char* pszBody)
{
    char* pszCopy = nullptr;
    // A null body skips the copy, so the old body is freed and nothing replaces it.
    if (pszBody) {
        pszCopy = DuplicateText(pszBody);
        if (!pszCopy)
            return false;
    }
    // The old body is freed only after its replacement was copied.
    std::free(m_pszBody);
    m_pszBody = pszCopy;
    return true;
}
