// CQXExecutor: construction, settings, Initialize and CleanUp, the cosmic tables'
// lifetime, the context lock, and the operator-list members, which the operator
// list functions carry out.

#include "QXExecutor.h"

#include "QXCosmicTables.h"
#include "QXErrorID.h"
#include "QXMathKernels.h"
#include "QXOpInfo.h"
#include "QXOperatorFactory.h"
#include "QXOperatorList.h"
#include "QXPostFixer.h"
#include "QXResolver.h"
#include "QXSymbolTable.h"
#include "QXTable.h"

#include <cerrno>
#include <cstdlib>
#include <numbers>
#include <new>

namespace {

// Angle factors at full precision: with shortened literals sin(30) in degrees
// prints as 0.499999999999 at 12 digits.
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
// Degrees take 360 to the turn and radians 2π, so one degree is π/180 radians and the way back is
// 180/π; grads take 400 to the turn, hence π/200 and 200/π.
constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;
constexpr double kGradsToRadians = std::numbers::pi / 200.0;
constexpr double kRadiansToGrads = 200.0 / std::numbers::pi;
// Millicles: 1000 to the turn.
constexpr double kMilliclesToRadians = std::numbers::pi / 500.0;
// A turn is 2π radians and 1000 millicles, so one millicle is 2π/1000 = π/500 radians, and a
// radian is 500/π millicles.
constexpr double kRadiansToMillicles = 500.0 / std::numbers::pi;

// One letter SetAngleUnit accepts, with the factor that turns a value in that unit into radians
// and the factor that turns radians back.
struct SQXAngleUnit {
    char cLetter;
    double dToRadians;
    double dFromRadians;
};

// SetAngleUnit tells radians from the other units only by a to-radians factor equal to
// kRadiansFactor, so no other row may carry that factor.
const SQXAngleUnit kAngleUnits[] = {
    {'D', kDegreesToRadians, kRadiansToDegrees},
    {'G', kGradsToRadians, kRadiansToGrads},
    {'M', kMilliclesToRadians, kRadiansToMillicles},
    {'R', kRadiansFactor, kRadiansFactor},
};

// Scans the zero-terminated set and stops at its terminator, so '\0' is never found. The setters
// use it to ignore letters outside their range: IsOneOf('C', "PC") is true, IsOneOf('X', "PC") is
// false.
bool IsOneOf(char cLetter, const char* pszSet)
{
    for (; *pszSet; ++pszSet)
        if (*pszSet == cLetter)
            return true;
    return false;
}

// calloc returns null when the memory cannot be had; the constructor records that as a size of 0,
// and HasBuffers then fails Initialize.
char* AllocateZeroed(std::size_t cbSize)
{
    return static_cast<char*>(std::calloc(cbSize, 1));
}

}  // namespace

// Live contexts, changed only under the cosmic tables' exclusive lock; the destructor that brings
// it to zero frees the cosmic tables.
long CQXExecutor::sm_lExecutorCount = 0;
CQXOperatorList* CQXExecutor::sm_pCosmicOperatorList = nullptr;
CQXSymbolTable* CQXExecutor::sm_pCosmicSymTab = nullptr;
CQXSymbolTable* CQXExecutor::sm_pCosmicErrTab = nullptr;
// External operator IDs are handed out upward from kFirstExternalOperatorID by an atomic add,
// without the cosmic lock.
std::atomic<long> CQXExecutor::sm_lNextExternalOperatorID{CQXExecutor::kFirstExternalOperatorID};

CQXExecutor::CQXExecutor()
{
    SetObjectTag("__OLOE__");
    {
        CQXCosmicTablesGuard tGuard;
        // Counted under the exclusive lock, so this cannot interleave with a last destructor that
        // is freeing the cosmic tables.
        ++sm_lExecutorCount;
    }
    // A buffer that cannot be had makes Initialize fail.
    m_pszConversionBuffer = AllocateZeroed(kInitialBufferSize);
    // The size stays 0 whenever its buffer is null, so a size never claims memory that was not
    // had.
    m_lConversionBufferSize = m_pszConversionBuffer ? kInitialBufferSize : 0;
    m_pszAnnotationBuffer = AllocateZeroed(kInitialBufferSize);
    m_lAnnotationBufferSize = m_pszAnnotationBuffer ? kInitialBufferSize : 0;
    m_pszRevertBuffer = AllocateZeroed(kInitialBufferSize);
    m_lRevertBufferSize = m_pszRevertBuffer ? kInitialBufferSize : 0;
    m_pszLastStringResult = AllocateZeroed(kResultTextCapacity);
    m_pszPartBuffer = AllocateZeroed(kPartBufferCapacity);
    // Process-shared, so that any thread may release it.
    m_bContextLockReady = sem_init(&m_tContextLock, 1, 1) == 0;
    SeedPRNGenerator(kDefaultSeed);
}

CQXExecutor::~CQXExecutor()
{
    // CleanUp runs before the lock is taken: it frees only this context's tables, whose parents
    // are the cosmic ones that are freed after it.
    CleanUp();
    CQXCosmicTablesGuard tGuard;
    // Only the last context to go frees the shared tables; a later constructor counts again, and
    // its Initialize rebuilds them.
    if (--sm_lExecutorCount == 0)
        DestroyCosmicTables();
}

bool CQXExecutor::Initialize()
{
    if (m_bInitialized)
        return true;
    // A context whose buffers are gone (a failed Initialize, CleanUp) stays dead.
    if (!HasBuffers() || !BuildCosmicTables() || !CreateComponents()) {
        CleanUp();
        return false;
    }
    ConfigurePostFixer();
    m_pOperatorFactory->Initialize(this, m_lArrayBase);
    // Set only once every component exists and the post-fixer is configured, so a second call
    // returns at once without building anything again.
    m_bInitialized = true;
    return true;
}

// Once BuildCosmicTables has succeeded the cosmic tables stay while this context
// lives, so they are read here without the lock.
bool CQXExecutor::CreateComponents()
{
    m_pOperatorList = CreateOperatorList();
    // A list whose local dialect fails to load is destroyed and nulled, so the final test below
    // reports the failure.
    if (m_pOperatorList && LoadLocalDialect() != 0) {
        DestroyOperatorList(m_pOperatorList);
        m_pOperatorList = nullptr;
    }
    m_pPostFixer = new (std::nothrow) CQXPostFixer();
    m_pOperatorFactory = new (std::nothrow) CQXOperatorFactory();
    m_pSymbolTable = new (std::nothrow) CQXSymbolTable();
    if (m_pSymbolTable)
        m_pSymbolTable->SetParentObject(sm_pCosmicSymTab);
    m_pErrorTable = new (std::nothrow) CQXSymbolTable();
    if (m_pErrorTable)
        m_pErrorTable->SetParentObject(sm_pCosmicErrTab);
    // Any part missing fails the whole; the parts that were made stay for the CleanUp that
    // Initialize runs on failure.
    return m_pOperatorList && m_pPostFixer && m_pOperatorFactory && m_pSymbolTable && m_pSymbolTable->IsUsable() &&
           m_pErrorTable && m_pErrorTable->IsUsable();
}

void CQXExecutor::ConfigurePostFixer()
{
    m_pPostFixer->SetOperatorLists(sm_pCosmicOperatorList, m_pOperatorList);
    m_pPostFixer->SetCaseSensitive(m_bCaseSensitive);
    m_pPostFixer->SetHierarchical(m_bHierarchical);
    m_pPostFixer->SetImpliedMult(m_bAllowImpliedMult);
    // With 'C' the comma marks the decimal point, so arguments are split by ';' and statements by
    // ':'; any other mark keeps '.', ',' and ';'.
    bool bComma = m_cRadixMark == 'C';
    m_pPostFixer->SetRadixMark(bComma ? ',' : '.');
    m_pPostFixer->SetArgumentSeparator(bComma ? ';' : ',');
    m_pPostFixer->SetStatementSeparator(bComma ? ':' : ';');
    // '1' selects the single quote; every other value, '2' included, gives the double quote.
    m_pPostFixer->SetQuoteMark(m_cQuoteMark == '1' ? '\'' : '"');
}

void CQXExecutor::CleanUp()
{
    // Kept compiled texts first: their builds hold references into the tables below.
    m_tTextCache.Clear();
    // Each pointer is nulled after its delete, so a second CleanUp (a destructor after a failed
    // Initialize) deletes nothing twice.
    delete m_pPostFixer;
    m_pPostFixer = nullptr;
    delete m_pOperatorFactory;
    m_pOperatorFactory = nullptr;
    for (CQXResolver*& pResolver : m_apResolvers) {
        delete pResolver;
        pResolver = nullptr;
    }
    // The parsed expressions the context keeps.
    while (CQXLinkedObject* pChild = GetFirstChildObject()) {
        // The child is unlinked before it is deleted, so the next GetFirstChildObject finds the
        // following one; the loop ends when none is left.
        ReleaseChildObject(pChild);
        delete pChild;
    }
    delete m_pSymbolTable;
    m_pSymbolTable = nullptr;
    delete m_pErrorTable;
    m_pErrorTable = nullptr;
    // With the buffers gone, HasBuffers fails every later Initialize.
    FreeBuffers();
    DestroyOperatorList(m_pOperatorList);
    m_pOperatorList = nullptr;
    // Clears the ready flag, so a later AcquireExecutor or ReleaseExecutor leaves the destroyed
    // semaphore alone.
    DestroyContextLock();
    m_bInitialized = false;
}

bool CQXExecutor::HasBuffers() const
{
    return m_pszConversionBuffer && m_pszAnnotationBuffer && m_pszRevertBuffer && m_pszLastStringResult &&
           m_pszPartBuffer;
}

void CQXExecutor::FreeBuffers()
{
    char** const appszBuffers[] = {&m_pszConversionBuffer, &m_pszAnnotationBuffer, &m_pszRevertBuffer,
                                   &m_pszLastStringResult, &m_pszPartBuffer};
    for (char** ppszBuffer : appszBuffers) {
        // free of a null pointer does nothing, so buffers that failed to allocate are handled like
        // the others.
        std::free(*ppszBuffer);
        *ppszBuffer = nullptr;
    }
    // The last-result and part buffers have fixed capacities and no size field to reset.
    m_lConversionBufferSize = 0;
    m_lAnnotationBufferSize = 0;
    m_lRevertBufferSize = 0;
}

bool CQXExecutor::BuildCosmicTables()
{
    CQXCosmicTablesGuard tGuard;
    // Each table is built only when it is missing. A failure returns at once and leaves the tables
    // already published in place, for the next Initialize to reuse and the last destructor to
    // free.
    if (!sm_pCosmicOperatorList) {
        CQXOperatorList* pList = CreateOperatorList();
        // The dialect goes into the list before it is published.
        if (!pList || ::LoadStandardDialect(pList, m_bAllowImpliedMult) != 0) {
            DestroyOperatorList(pList);
            return false;
        }
        // Published only after the standard dialect has loaded, so no reader ever sees a
        // half-filled list.
        sm_pCosmicOperatorList = pList;
    }
    if (!sm_pCosmicSymTab) {
        auto* pTable = new (std::nothrow) CQXSymbolTable();
        if (!pTable || !pTable->IsUsable()) {
            delete pTable;
            return false;
        }
        sm_pCosmicSymTab = pTable;
    }
    if (!sm_pCosmicErrTab) {
        auto* pTable = new (std::nothrow) CQXSymbolTable();
        if (!pTable || !pTable->IsUsable() || !LoadCosmicErrorTable(pTable)) {
            delete pTable;
            return false;
        }
        sm_pCosmicErrTab = pTable;
    }
    return true;
}

void CQXExecutor::DestroyCosmicTables()
{
    // Reached from the destructor only, under the exclusive lock and once the count is zero.
    DestroyOperatorList(sm_pCosmicOperatorList);
    sm_pCosmicOperatorList = nullptr;
    delete sm_pCosmicSymTab;
    sm_pCosmicSymTab = nullptr;
    delete sm_pCosmicErrTab;
    sm_pCosmicErrTab = nullptr;
}

CQXOperatorList* CQXExecutor::GetCosmicOperatorList()
{
    // The pointer is read under the shared lock, which ends when the function returns.
    CQXCosmicTablesReadGuard tGuard;
    return sm_pCosmicOperatorList;
}

CQXSymbolTable* CQXExecutor::GetCosmicSymbolTable()
{
    CQXCosmicTablesReadGuard tGuard;
    return sm_pCosmicSymTab;
}

CQXSymbolTable* CQXExecutor::GetCosmicErrorTable()
{
    CQXCosmicTablesReadGuard tGuard;
    return sm_pCosmicErrTab;
}

long CQXExecutor::GetExecutorCount()
{
    CQXCosmicTablesReadGuard tGuard;
    return sm_lExecutorCount;
}

void CQXExecutor::SetCaseSensitive(bool bCaseSensitive)
{
    StoreCreationSetting(m_bCaseSensitive, bCaseSensitive);
}

void CQXExecutor::SetHierarchical(bool bHierarchical)
{
    StoreCreationSetting(m_bHierarchical, bHierarchical);
}

void CQXExecutor::SetArrayBase(long lArrayBase)
{
    StoreCreationSetting(m_lArrayBase, lArrayBase);
}

void CQXExecutor::SetInvertArrayIndices(bool bInvert)
{
    StoreCreationSetting(m_bInvertArrayIndices, bInvert);
}

void CQXExecutor::SetAllowImpliedMult(bool bAllow)
{
    StoreCreationSetting(m_bAllowImpliedMult, bAllow);
}

void CQXExecutor::SetRadixMark(char cRadixMark)
{
    // Letters outside the set are ignored, and the earlier setting stays.
    if (IsOneOf(cRadixMark, "PC"))
        StoreCreationSetting(m_cRadixMark, cRadixMark);
}

void CQXExecutor::SetQuoteMark(char cQuoteMark)
{
    if (IsOneOf(cQuoteMark, "12"))
        StoreCreationSetting(m_cQuoteMark, cQuoteMark);
}

void CQXExecutor::SetBooleanTrue(char cBooleanTrue)
{
    if (IsOneOf(cBooleanTrue, "CN"))
        StoreCreationSetting(m_cBooleanTrue, cBooleanTrue);
}

void CQXExecutor::SetNumberBase(char cNumberBase)
{
    // Stored directly, unlike the settings above, which go through StoreCreationSetting.
    if (IsOneOf(cNumberBase, "BODTH"))
        m_cNumberBase = cNumberBase;
}

void CQXExecutor::SetAngleUnit(char cAngleUnit)
{
    // A letter that is in no row changes nothing.
    for (const SQXAngleUnit& unit : kAngleUnits) {
        if (unit.cLetter == cAngleUnit) {
            // The steps bound in radians take no factor, so the steps of the context
            // are bound again, as after a move of their values, when that changes:
            // steps watched by the shared count as well.
            if ((unit.dToRadians == kRadiansFactor) != (m_dAngleToRadiansFactor == kRadiansFactor)) {
                GetStorageMoves().NoteMove();
                CQXStorageMoves::Shared().NoteMove();
            }
            m_cAngleUnit = cAngleUnit;
            m_dAngleToRadiansFactor = unit.dToRadians;
            m_dRadiansToAngleFactor = unit.dFromRadians;
            return;
        }
    }
}

void CQXExecutor::SetAllowComplexResults(bool bAllow)
{
    // Allowing or forbidding complex results turns forcing off.
    m_bAllowComplexResults = bAllow;
    m_bForceComplexResults = false;
}

void CQXExecutor::SetForceComplexResults(bool bForce)
{
    m_bForceComplexResults = bForce;
    // Forcing turns allowing off; turning forcing off afterwards leaves allowing false until
    // SetAllowComplexResults sets it again.
    if (bForce)
        m_bAllowComplexResults = false;
}

void CQXExecutor::SetCoordinateFormat(char cFormat)
{
    if (IsOneOf(cFormat, "RP"))
        m_cCoordinateFormat = cFormat;
}

void CQXExecutor::SetDefaultVariableScope(char cScope)
{
    // An unknown letter falls back to 'L' instead of keeping the old scope, unlike the other
    // setters.
    m_cDefaultVariableScope = IsOneOf(cScope, "CGL") ? cScope : 'L';
}

void CQXExecutor::SetFormattedResultPrecisionLimit(int nPrecision)
{
    // 0 is accepted; a negative value is ignored.
    if (nPrecision >= 0)
        m_nFormattedResultPrecisionLimit = nPrecision;
}

void CQXExecutor::AcquireExecutor()
{
    if (!m_bContextLockReady)
        return;
    // A wait that a signal interrupts (EINTR) is tried again; any other failure ends the loop.
    while (sem_wait(&m_tContextLock) != 0 && errno == EINTR) {
    }
}

void CQXExecutor::ReleaseExecutor()
{
    if (m_bContextLockReady)
        sem_post(&m_tContextLock);
}

void CQXExecutor::DestroyContextLock()
{
    if (m_bContextLockReady) {
        sem_destroy(&m_tContextLock);
        m_bContextLockReady = false;
    }
}

long CQXExecutor::LoadCosmicOperator(const char* pszToken, unsigned long ulOperatorID, unsigned long ulFixType,
                                     long lMinOperands, long lMaxOperands, unsigned long ulPrecedence,
                                     bool bUserDefined, bool bRightAssociative)
{
    // The letter rule follows the implied multiplication of the context that loads.
    CQXCosmicTablesGuard tGuard;
    return LoadOperatorRow(sm_pCosmicOperatorList, pszToken, ulOperatorID, ulFixType, lMinOperands, lMaxOperands,
                           ulPrecedence, bUserDefined, bRightAssociative, true, m_bAllowImpliedMult);
}

long CQXExecutor::LoadGlobalOperator(const char* pszToken, unsigned long ulOperatorID, unsigned long ulFixType,
                                     long lMinOperands, long lMaxOperands, unsigned long ulPrecedence,
                                     bool bUserDefined, bool bRightAssociative)
{
    return LoadOperatorRow(m_pOperatorList, pszToken, ulOperatorID, ulFixType, lMinOperands, lMaxOperands,
                           ulPrecedence, bUserDefined, bRightAssociative, false, m_bAllowImpliedMult);
}

void CQXExecutor::SetCosmicOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding,
                                           unsigned char ucFollowing)
{
    CQXCosmicTablesGuard tGuard;
    SetOperatorContext(sm_pCosmicOperatorList, ulOperatorID, ucPreceding, ucFollowing);
}

void CQXExecutor::SetGlobalOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding,
                                           unsigned char ucFollowing)
{
    SetOperatorContext(m_pOperatorList, ulOperatorID, ucPreceding, ucFollowing);
}

void CQXExecutor::AddCosmicOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding,
                                           unsigned char ucFollowing)
{
    CQXCosmicTablesGuard tGuard;
    AddOperatorContext(sm_pCosmicOperatorList, ulOperatorID, ucPreceding, ucFollowing);
}

void CQXExecutor::AddGlobalOperatorContext(unsigned long ulOperatorID, unsigned char ucPreceding,
                                           unsigned char ucFollowing)
{
    AddOperatorContext(m_pOperatorList, ulOperatorID, ucPreceding, ucFollowing);
}

void CQXExecutor::SetCosmicOperatorEnclose(unsigned long ulOperatorID, bool bEnclose)
{
    CQXCosmicTablesGuard tGuard;
    SetOperatorEnclose(sm_pCosmicOperatorList, ulOperatorID, bEnclose);
}

void CQXExecutor::SetGlobalOperatorEnclose(unsigned long ulOperatorID, bool bEnclose)
{
    SetOperatorEnclose(m_pOperatorList, ulOperatorID, bEnclose);
}

long CQXExecutor::LoadStandardDialect()
{
    CQXCosmicTablesGuard tGuard;
    return ::LoadStandardDialect(sm_pCosmicOperatorList, m_bAllowImpliedMult);
}

long CQXExecutor::LoadLocalDialect()
{
    return ::LoadLocalDialect(m_pOperatorList, m_bAllowImpliedMult);
}

long CQXExecutor::GetOpInfoByName(char cScope, const char* pszToken, CQXOpInfo** ppOpInfo)
{
    CQXOpInfo* pOpInfo = nullptr;
    // 'C' searches the cosmic list under the shared lock, 'G' this context's list; any other scope
    // finds nothing and returns kErrorObjectNotFound.
    if (cScope == 'C') {
        CQXCosmicTablesReadGuard tGuard;
        pOpInfo = FindOperatorRowByToken(sm_pCosmicOperatorList, pszToken);
    } else if (cScope == 'G') {
        pOpInfo = FindOperatorRowByToken(m_pOperatorList, pszToken);
    }
    if (ppOpInfo)
        *ppOpInfo = pOpInfo;
    return pOpInfo ? 0 : kErrorObjectNotFound;
}

long CQXExecutor::GetOpInfoByID(long lOperatorID, CQXOpInfo** ppOpInfo)
{
    // This context's list is searched first, so a global operator shadows a cosmic one that has
    // the same ID.
    CQXOpInfo* pOpInfo = FindOperatorRowByID(m_pOperatorList, lOperatorID);
    if (!pOpInfo) {
        CQXCosmicTablesReadGuard tGuard;
        pOpInfo = FindOperatorRowByID(sm_pCosmicOperatorList, lOperatorID);
    }
    if (ppOpInfo)
        *ppOpInfo = pOpInfo;
    return pOpInfo ? 0 : kErrorObjectNotFound;
}

bool CQXExecutor::IsOperator(char cScope, const char* pszToken)
{
    // 'C' skips this context's list and 'G' skips the cosmic one; any other letter searches both,
    // the local list first.
    if (cScope != 'C' && FindOperatorRowByToken(m_pOperatorList, pszToken))
        return true;
    if (cScope == 'G')
        return false;
    CQXCosmicTablesReadGuard tGuard;
    return FindOperatorRowByToken(sm_pCosmicOperatorList, pszToken) != nullptr;
}

long CQXExecutor::GetNextExternalOperatorID()
{
    // fetch_add returns the value from before the add, so the first call yields
    // kFirstExternalOperatorID itself; relaxed order suffices because only the uniqueness of each
    // ID matters.
    return sm_lNextExternalOperatorID.fetch_add(1, std::memory_order_relaxed);
}
