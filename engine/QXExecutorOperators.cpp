// CQXExecutor's user operators: operators written in the language (the body given
// with the definition, later, or read from an operator file), operators attached to
// host functions, their deletion, the references the operators made from a record
// hold on it, and the bound on active user-operator calls: a count per context and
// the calling thread's stack.

#include "QXExecutor.h"

#include "QXCallingThread.h"
#include "QXCosmicTables.h"
#include "QXErrorID.h"
#include "QXOpInfo.h"
#include "QXOperatorList.h"
#include "QXPostFixer.h"
#include "QXTextCopy.h"
#include "QXThreadStackBounds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The operands an operator can take: a longer parameter list or a larger count is
// refused.
constexpr long kMaxUserOperands = 32;
// The precedence of an operator without a known like-operator.
constexpr long kDefaultUserPrecedence = 621;
// The largest operator file read.
constexpr long kMaxOperatorFileSize = 16L * 1024 * 1024;

struct SQXWord {
    const char* pszWord;
    long lValue;
};

const SQXWord kFixTypes[] = {
    {"prefix", FIX_PREFIX},
    {"infix", FIX_INFIX},
    {"postfix", FIX_POSTFIX},
    {"nofix", FIX_NOFIX},
};

const SQXWord kReturnTypes[] = {
    {"number", eQXTypeNumber},
    {"complex", eQXTypeComplex},
    {"string", eQXTypeString},
    {"boolean", eQXTypeBoolean},
    {"void", eQXTypeNone},
};

// The type a parameter's type word gives an operator with a body and one attached
// to a host function.
struct SQXParameterType {
    const char* pszWord;
    EQXDataType eDefined;
    EQXDataType eAttached;
};

const SQXParameterType kParameterTypes[] = {
    {"number", eQXTypeComplex, eQXTypeComplex},  // takes every numeric value
    {"string", eQXTypeHeapString, eQXTypeString},
    {"boolean", eQXTypeBoolean, eQXTypeBoolean},
};

// The value of 'pszText' in 'table'; false when it is not one of the words.
template <std::size_t N>
bool FindWord(const SQXWord (&table)[N], const char* pszText, long* plValue)
{
    for (const SQXWord& tWord : table) {
        if (std::strcmp(tWord.pszWord, pszText) == 0) {
            *plValue = tWord.lValue;
            return true;
        }
    }
    return false;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A run of text in a parameter list.
struct SQXSpan {
    const char* pszStart = "";
    long lLength = 0;
};

// letters: { letter }; 'p' moves past them.
SQXSpan ReadLetters(const char*& p)
{
    SQXSpan tSpan{p, 0};
    while (IsLetter(*p))
        ++p;
    tSpan.lLength = static_cast<long>(p - tSpan.pszStart);
    return tSpan;
}

const SQXParameterType* FindParameterType(const SQXSpan& tWord)
{
    for (const SQXParameterType& tType : kParameterTypes)
        if (std::strlen(tType.pszWord) == static_cast<std::size_t>(tWord.lLength) &&
            std::memcmp(tType.pszWord, tWord.pszStart, static_cast<std::size_t>(tWord.lLength)) == 0)
            return &tType;
    return nullptr;
}

// Appends a parameter named by 'tName' (empty for none); 0, 3370 beyond the
// operands an operator can take, 3230 without memory.
long AddParameter(CQXOpInfo& tSpec, const SQXSpan& tName, EQXDataType eType)
{
    if (tSpec.GetParameterCount() >= kMaxUserOperands)
        return kErrorInvalidParameterType;
    char* pszName = nullptr;
    long lLength = 0;
    if (!ReplaceTextBounded(&pszName, &lLength, tName.pszStart, tName.lLength))
        return kErrorOutOfMemory;
    bool bAdded = tSpec.AddParameter(pszName, eType);
    std::free(pszName);
    return bAdded ? 0 : kErrorOutOfMemory;
}

// The parameters of an operator with a body:
// list: { junk type-word junk name junk separator }, a parameter whose name the text
// ends before is dropped, its type word unchecked; a name is letters only.
long ParseDefinedParameters(const char* pszList, char cSeparator, CQXOpInfo& tSpec)
{
    const char* p = pszList ? pszList : "";
    while (*p) {
        while (*p && !IsLetter(*p))
            ++p;
        SQXSpan tWord = ReadLetters(p);
        if (!*p)
            break;
        const SQXParameterType* pType = FindParameterType(tWord);
        if (!pType)
            return kErrorInvalidParameterType;
        while (*p && !IsLetter(*p))
            ++p;
        if (!*p)
            break;
        SQXSpan tName = ReadLetters(p);
        while (*p && *p != cSeparator)
            ++p;
        if (long lError = AddParameter(tSpec, tName, pType->eDefined))
            return lError;
        if (*p)
            ++p;
    }
    tSpec.m_lMinOperands = tSpec.GetParameterCount();
    tSpec.m_lMaxOperands = tSpec.m_lMinOperands;
    return 0;
}

// count: digits, at most kMaxUserOperands; 'p' moves past the digits. False for a
// larger count, whose value stops growing once it is too large, so that no number of
// digits overflows it.
bool ReadCount(const char*& p, long* plCount)
{
    long lCount = 0;
    bool bFits = true;
    for (; IsDigit(*p); ++p) {
        if (bFits)
            lCount = lCount * 10 + (*p - '0');
        bFits = bFits && lCount <= kMaxUserOperands;
    }
    *plCount = lCount;
    return bFits;
}

// range: count [ junk count ] junk, the counts in either order; the greatest count
// of unnamed parameters of type 'eType'.
long ParseOperandRange(const char* p, EQXDataType eType, CQXOpInfo& tSpec)
{
    long lFirst = 0;
    if (!ReadCount(p, &lFirst))
        return kErrorInvalidParameterType;
    long lSecond = lFirst;
    while (*p && !IsDigit(*p))
        ++p;
    if (*p && !ReadCount(p, &lSecond))
        return kErrorInvalidParameterType;
    long lMin = lFirst < lSecond ? lFirst : lSecond;
    long lMax = lFirst < lSecond ? lSecond : lFirst;
    for (long i = 0; i < lMax; ++i)
        if (long lError = AddParameter(tSpec, SQXSpan{}, eType))
            return lError;
    tSpec.m_lMinOperands = lMin;
    tSpec.m_lMaxOperands = lMax;
    return 0;
}

// The parameters of an operator attached to a host function: a parameter list as
// for a body, whose names may be missing (the separator or the end of the text
// after a type word), or, before any parameter, an operand range with an optional
// type word, of any type (35) without one.
long ParseAttachedParameters(const char* pszList, char cSeparator, CQXOpInfo& tSpec)
{
    const char* p = pszList ? pszList : "";
    while (*p) {
        bool bFirst = tSpec.GetParameterCount() == 0;
        if (IsDigit(*p) && bFirst)
            return ParseOperandRange(p, eQXTypeAny, tSpec);
        if (!IsLetter(*p)) {
            ++p;
            continue;
        }
        const SQXParameterType* pType = FindParameterType(ReadLetters(p));
        if (!pType)
            return kErrorInvalidParameterType;
        SQXSpan tName;
        for (; *p && *p != cSeparator; ++p) {
            if (IsLetter(*p)) {
                tName = ReadLetters(p);
                while (*p && *p != cSeparator)
                    ++p;
                break;
            }
            if (IsDigit(*p) && bFirst)
                return ParseOperandRange(p, pType->eAttached, tSpec);
        }
        if (long lError = AddParameter(tSpec, tName, pType->eAttached))
            return lError;
        if (*p)
            ++p;
    }
    tSpec.m_lMinOperands = tSpec.GetParameterCount();
    tSpec.m_lMaxOperands = tSpec.m_lMinOperands;
    return 0;
}

// The list a scope letter names: the cosmic list for 'C', else the context's. The
// cosmic list stays while a context lives; its rows are read under LockForList.
auto* TargetList(CQXExecutor& executor, char cScope)
{
    return cScope == 'C' ? CQXExecutor::GetCosmicOperatorList() : executor.GetOperatorList();
}

// Holds the cosmic tables' lock while the cosmic list is worked on. Taken after
// TargetList, which takes it for a moment itself.
std::unique_lock<CQXCosmicTablesLock> LockForList(char cScope)
{
    std::unique_lock<CQXCosmicTablesLock> tLock(CosmicTablesLock(), std::defer_lock);
    if (cScope == 'C')
        tLock.lock();
    return tLock;
}

// The checks every definition starts with, and what they give the new record: the
// token, fix type, return type and flags.
long DescribeOperator(CQXExecutor& executor, char cScope, const char* pszName, const char* pszFix,
                      const char* pszReturnType, CQXOpInfo& tSpec)
{
    if (!executor.IsInitialized())
        return kErrorNotInitialized;
    if (!pszName || !*pszName)
        return kErrorNoOperatorName;
    if (strnlen(pszName, kMaxOperatorTokenLength + 1) > static_cast<std::size_t>(kMaxOperatorTokenLength))
        return kErrorOperatorNameTooLong;
    {
        auto* pList = TargetList(executor, cScope);
        auto tLock = LockForList(cScope);
        if (FindOperatorRowByToken(pList, pszName))
            return kErrorOperatorExists;
    }
    long lFix = 0;
    long lReturnType = 0;
    if (!pszFix || !*pszFix)
        return kErrorNoFixType;
    if (!FindWord(kFixTypes, pszFix, &lFix))
        return kErrorInvalidFixType;
    if (!pszReturnType || !*pszReturnType)
        return kErrorNoReturnType;
    if (!FindWord(kReturnTypes, pszReturnType, &lReturnType))
        return kErrorInvalidReturnType;
    if (!tSpec.SetToken(pszName))
        return kErrorOutOfMemory;
    tSpec.m_lFixType = lFix;
    tSpec.m_bRightAssociative = lFix == FIX_PREFIX;
    tSpec.m_bUserDefined = true;
    tSpec.m_eReturnType = static_cast<EQXDataType>(lReturnType);
    return 0;
}

// The precedence of the first row of 'pszLike', the context's list first.
long LikePrecedence(CQXExecutor& executor, const char* pszLike)
{
    if (const CQXOpInfo* pLike = FindOperatorRowByToken(executor.GetOperatorList(), pszLike))
        return pLike->m_lPrecedence;
    auto* pCosmic = CQXExecutor::GetCosmicOperatorList();
    CQXCosmicTablesReadGuard tGuard;
    const CQXOpInfo* pLike = FindOperatorRowByToken(pCosmic, pszLike);
    return pLike ? pLike->m_lPrecedence : kDefaultUserPrecedence;
}

// Adds the row that 'tSpec' describes under a new ID, with the loading rules of its
// list, and gives it the fields of a user operator.
long AddUserOperator(CQXExecutor& executor, char cScope, const char* pszLike, CQXOpInfo& tSpec)
{
    tSpec.m_lPrecedence = LikePrecedence(executor, pszLike);
    auto* pList = TargetList(executor, cScope);
    auto tLock = LockForList(cScope);
    if (FindOperatorRowByToken(pList, tSpec.GetToken()))
        return kErrorOperatorExists;  // defined meanwhile, while the body converted
    tSpec.m_lOperatorID = CQXExecutor::GetNextExternalOperatorID();
    long lError = LoadOperatorRow(pList, tSpec.GetToken(), static_cast<unsigned long>(tSpec.m_lOperatorID),
                                  static_cast<unsigned long>(tSpec.m_lFixType), tSpec.m_lMinOperands,
                                  tSpec.m_lMaxOperands, static_cast<unsigned long>(tSpec.m_lPrecedence), true,
                                  tSpec.m_bRightAssociative, cScope == 'C', executor.GetAllowImpliedMult());
    if (lError != 0)
        return lError;
    CQXOpInfo* pRow = FindOperatorRowByID(pList, tSpec.m_lOperatorID);
    if (!pRow)
        return kErrorOperatorAddFailed;
    // Where the operator may stand is the loader's to say.
    tSpec.m_ucPrecedingMask = pRow->m_ucPrecedingMask;
    tSpec.m_ucFollowingMask = pRow->m_ucFollowingMask;
    tSpec.m_bEnclose = pRow->m_bEnclose;
    if (!pRow->CopyFrom(tSpec)) {
        pList->RemoveRecord(pRow);
        delete pRow;
        return kErrorOutOfMemory;
    }
    return 0;
}

// The postfix text of 'pszBody' as the body of 'tSpec'; 0 or the conversion's error.
long ConvertBody(CQXPostFixer& converter, const char* pszBody, CQXOpInfo& tSpec)
{
    char* pszPostfix = nullptr;
    long lCapacity = 0;
    long lError = converter.ConvertExpression(pszBody, pszPostfix, lCapacity);
    if (lError == 0 && !tSpec.SetBody(pszPostfix ? pszPostfix : ""))
        lError = kErrorOutOfMemory;
    std::free(pszPostfix);
    return lError;
}

// The operator of 'pszName' that was declared for a body given later: 3220 when the
// list has none, 3320 when it has its body, 3390 when it was not declared so. With
// 'pszBody' the body is stored as well.
long GiveBody(CQXExecutor& executor, char cScope, const char* pszName, const char* pszBody)
{
    auto* pList = TargetList(executor, cScope);
    auto tLock = LockForList(cScope);
    CQXOpInfo* pRow = FindOperatorRowByToken(pList, pszName);
    if (!pRow)
        return kErrorObjectNotFound;
    if (pRow->GetBody())
        return kErrorOperatorExists;
    if (!pRow->m_bRecursive)
        return kErrorNotRecursive;
    if (pszBody && !pRow->SetBody(pszBody))
        return kErrorOutOfMemory;
    return 0;
}

// The file 'fd' names, when it is a regular file of at most kMaxOperatorFileSize
// bytes, read whole into a malloc'd text with a NUL after it; null otherwise.
char* ReadRegularFile(int fd)
{
    struct stat tStatus;
    if (fstat(fd, &tStatus) != 0 || !S_ISREG(tStatus.st_mode) || tStatus.st_size > kMaxOperatorFileSize)
        return nullptr;
    auto cbFile = static_cast<std::size_t>(tStatus.st_size);
    auto* pszText = static_cast<char*>(std::malloc(cbFile + 1));
    std::size_t cbRead = 0;
    while (pszText && cbRead < cbFile) {
        ssize_t cbPart = read(fd, pszText + cbRead, cbFile - cbRead);
        if (cbPart > 0)
            cbRead += static_cast<std::size_t>(cbPart);
        else if (cbPart == 0 || errno != EINTR)
            break;  // shorter than it was, or unreadable
    }
    if (!pszText || cbRead < cbFile) {
        std::free(pszText);
        return nullptr;
    }
    pszText[cbFile] = '\0';
    return pszText;
}

// The whole file at 'pszPath', with a NUL after it, in a malloc'd '*ppszText'. 0;
// 3220 when it cannot be opened, is not a regular file, is larger than
// kMaxOperatorFileSize or cannot be read whole. It is opened without blocking, so
// that a FIFO or a device is refused at once instead of waiting for a writer.
long ReadOperatorFile(const char* pszPath, char** ppszText)
{
    *ppszText = nullptr;
    int fd = pszPath ? open(pszPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0)
        return kErrorObjectNotFound;
    *ppszText = ReadRegularFile(fd);
    close(fd);
    return *ppszText ? 0 : kErrorObjectNotFound;
}

}  // namespace

long CQXExecutor::DefineOperator(char cScope, const char* pszName, const char* pszFix, const char* pszReturnType,
                                 const char* pszParameters, const char* pszLikeOperator, const char* pszBody)
{
    CQXOpInfo tSpec;
    long lError = DescribeOperator(*this, cScope, pszName, pszFix, pszReturnType, tSpec);
    if (lError == 0)
        lError = ParseDefinedParameters(pszParameters, m_cRadixMark == 'C' ? ';' : ',', tSpec);
    if (lError == 0 && pszBody) {
        lError = ConvertBody(*m_pPostFixer, pszBody, tSpec);
        m_lLastParseIndex = m_pPostFixer->GetStopOffset();
    }
    tSpec.m_bRecursive = !pszBody;
    if (lError == 0)
        lError = AddUserOperator(*this, cScope, pszLikeOperator, tSpec);
    StoreLastError(lError);
    return lError;
}

// Scope 'C' finds the operator in the cosmic list, any other letter in the
// context's, where the definition put it.
long CQXExecutor::DefineOperator(char cScope, const char* pszName, const char* pszBody)
{
    long lError = m_bInitialized ? GiveBody(*this, cScope, pszName, nullptr) : kErrorNotInitialized;
    if (lError == 0 && !pszBody)
        lError = kErrorNoExpression;
    CQXOpInfo tBody;
    if (lError == 0) {
        lError = ConvertBody(*m_pPostFixer, pszBody, tBody);
        m_lLastParseIndex = m_pPostFixer->GetStopOffset();
    }
    if (lError == 0)
        lError = GiveBody(*this, cScope, pszName, tBody.GetBody());
    StoreLastError(lError);
    return lError;
}

long CQXExecutor::ReadOperator(char cScope, const char* pszName, const char* pszFix, const char* pszReturnType,
                               const char* pszParameters, const char* pszLikeOperator, const char* pszPath)
{
    if (!pszPath)
        return DefineOperator(cScope, pszName, pszFix, pszReturnType, pszParameters, pszLikeOperator, nullptr);
    char* pszBody = nullptr;
    long lError = ReadOperatorFile(pszPath, &pszBody);
    if (lError == 0)
        lError = DefineOperator(cScope, pszName, pszFix, pszReturnType, pszParameters, pszLikeOperator, pszBody);
    std::free(pszBody);
    StoreLastError(lError);
    return lError;
}

// Without a path, as the three-argument DefineOperator without a body.
long CQXExecutor::ReadOperator(char cScope, const char* pszName, const char* pszPath)
{
    if (!pszPath)
        return DefineOperator(cScope, pszName, nullptr);
    char* pszBody = nullptr;
    long lError = ReadOperatorFile(pszPath, &pszBody);
    if (lError == 0)
        lError = DefineOperator(cScope, pszName, pszBody);
    std::free(pszBody);
    StoreLastError(lError);
    return lError;
}

long CQXExecutor::AttachOperator(char cScope, const char* pszName, const char* pszFix, const char* pszReturnType,
                                 const char* pszParameters, const char* pszLikeOperator, QXHostFunction pfnHost)
{
    CQXOpInfo tSpec;
    long lError = DescribeOperator(*this, cScope, pszName, pszFix, pszReturnType, tSpec);
    if (lError == 0 && !pfnHost)
        lError = kErrorNoFunctionPointer;
    if (lError == 0)
        lError = ParseAttachedParameters(pszParameters, m_cRadixMark == 'C' ? ';' : ',', tSpec);
    tSpec.m_pfnHostFunction = pfnHost;
    if (lError == 0)
        lError = AddUserOperator(*this, cScope, pszLikeOperator, tSpec);
    StoreLastError(lError);
    return lError;
}

// The references are counted under the cosmic tables' lock for every list, so that
// the record and its last operator never both decide to delete it.
long CQXExecutor::DeleteOperator(char cScope, const char* pszName)
{
    long lError = kErrorNotInitialized;
    if (m_bInitialized) {
        CQXCosmicTablesGuard tGuard;
        auto* pList = cScope == 'C' ? sm_pCosmicOperatorList : m_pOperatorList;
        CQXOpInfo* pRow = FindOperatorRowByToken(pList, pszName);
        if (!pRow) {
            lError = kErrorObjectNotFound;
        } else if (!pRow->m_bUserDefined) {
            lError = kErrorDeleteNotAllowed;
        } else if (!pList->RemoveRecord(pRow)) {
            lError = kErrorObjectNotFound;
        } else {
            lError = 0;
            if (pRow->GetRefCount() == 0)
                delete pRow;
            else
                pRow->DeleteOnRefCountZero(true);
        }
    }
    StoreLastError(lError);
    return lError;
}

CQXOpInfo* CQXExecutor::AcquireUserOperator(long lOperatorID)
{
    CQXCosmicTablesGuard tGuard;
    CQXOpInfo* pOpInfo = FindOperatorRowByID(m_pOperatorList, lOperatorID);
    if (!pOpInfo)
        pOpInfo = FindOperatorRowByID(sm_pCosmicOperatorList, lOperatorID);
    if (pOpInfo)
        pOpInfo->ReserveRef();
    return pOpInfo;
}

void CQXExecutor::ReleaseUserOperator(CQXOpInfo* pOpInfo)
{
    // A record already out of its list goes with its last reference.
    CQXCosmicTablesGuard tGuard;
    pOpInfo->ReleaseRef();
}

long CQXExecutor::EnterUserOperator()
{
    // Nothing nests on the thread before a context's first call unless host code
    // runs, through which alone a run leaves its context.
    auto fnIsFirstNesting = [this] { return m_lUserOperatorDepth == 0 && !IsCallingThreadInHostCode(); };
    if (m_lUserOperatorDepth >= kMaxUserOperatorDepth || !HasStackRoom(fnIsFirstNesting))
        return kErrorStackFull;
    ++m_lUserOperatorDepth;
    return 0;
}
