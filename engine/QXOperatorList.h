// Operator lists: tables of operator records, one row per operator form, found by
// token (rows of one token in the order they were added) or by operator ID; the
// loading rules, and the standard and local dialects.
//
// The functions take no lock. Whoever works on the cosmic list, which every context
// shares, holds the cosmic tables' lock for the call and for as long as it uses a
// record found in it (QXCosmicTables.h): shared for the lookups, which change
// nothing, alone for anything that adds, removes or changes a row.
#pragma once

#include "QXOpInfo.h"
#include "QXTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The columns, in this order, and the two ascending indexes of every list.
constexpr const char* kOperatorTokenColumn = "token";
constexpr const char* kOperatorIDColumn = "id";
constexpr const char* kOperatorInfoColumn = "info";
constexpr const char* kOperatorTokenIndex = "token";
constexpr const char* kOperatorIDIndex = "id";
constexpr long kMaxOperatorTokenLength = 64;
constexpr long kOperatorIDTextLength = 16;

// The token the converter inserts between two operands; no text can spell it.
constexpr const char* kImpliedMultOp = "_*";

// IDs the converter treats apart.
constexpr long kArrayIndexOperatorID = 2701;
constexpr long kMemberOperatorID = 2702;
constexpr long kFirstModeOperatorID = 4000;   // mode keywords
constexpr long kLastModeOperatorID = 4099;
constexpr long kFirstControlOperatorID = 5000;  // control flow and declarations
constexpr long kLastControlOperatorID = 5999;

// The records of one token or of one ID, in the order their rows were added.
using SQXOperatorRows = std::vector<CQXOpInfo*>;

// An open-addressing hash from a key to its records: linear probing in a table of a
// power of two slots kept at most half full, so a probe masks instead of dividing.
// 'TKey' is what a slot keeps (std::string, long), 'TView' what a lookup gives
// (std::string_view, long). Inserting may throw std::bad_alloc and then leaves the
// index as it was.
template <typename TKey, typename TView>
class CQXRecordIndex {
public:
    const SQXOperatorRows* Find(TView key) const { return Find(key, HashOf(key)); }
    // The same with the key's HashOf, for a key looked up in more than one index.
    const SQXOperatorRows* Find(TView key, std::uint64_t ulHash) const
    {
        if (m_vSlots.empty())
            return nullptr;
        for (std::size_t i = static_cast<std::size_t>(ulHash) & Mask();; i = (i + 1) & Mask()) {
            const SQXSlot& tSlot = m_vSlots[i];
            if (!tSlot.bUsed)
                return nullptr;
            if (TView(tSlot.key) == key)
                return &tSlot.rows;
        }
    }

    void Add(TView key, CQXOpInfo* pInfo)
    {
        if (2 * (m_cUsed + 1) > m_vSlots.size())
            Grow();
        std::size_t i = HomeOf(key);
        while (m_vSlots[i].bUsed && TView(m_vSlots[i].key) != key)
            i = (i + 1) & Mask();
        SQXSlot& tSlot = m_vSlots[i];
        if (tSlot.bUsed) {
            tSlot.rows.push_back(pInfo);
            return;
        }
        SQXSlot tNew{true, TKey(key), SQXOperatorRows{pInfo}};
        tSlot = std::move(tNew);
        ++m_cUsed;
    }

    // Takes 'pInfo' out of the key's records; the key goes when none is left.
    void Remove(TView key, const CQXOpInfo* pInfo)
    {
        if (m_vSlots.empty())
            return;
        std::size_t i = HomeOf(key);
        while (m_vSlots[i].bUsed && TView(m_vSlots[i].key) != key)
            i = (i + 1) & Mask();
        if (!m_vSlots[i].bUsed)
            return;
        std::erase(m_vSlots[i].rows, pInfo);
        if (!m_vSlots[i].rows.empty())
            return;
        // The slots after the hole that probed past it move up into it.
        for (std::size_t j = (i + 1) & Mask(); m_vSlots[j].bUsed; j = (j + 1) & Mask()) {
            std::size_t k = HomeOf(TView(m_vSlots[j].key));
            if (((j - k) & Mask()) >= ((j - i) & Mask())) {
                m_vSlots[i] = std::move(m_vSlots[j]);
                i = j;
            }
        }
        m_vSlots[i] = SQXSlot{};
        --m_cUsed;
    }

    // FNV-1a for a token, a multiplicative mix for an ID.
    static std::uint64_t HashOf(TView key)
    {
        std::uint64_t h = 0;
        if constexpr (std::is_same_v<TView, std::string_view>) {
            h = 14695981039346656037ull;
            for (char c : key)
                h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        } else {
            h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return h;
    }

private:
    struct SQXSlot {
        bool bUsed = false;
        TKey key{};
        SQXOperatorRows rows;
    };
    static constexpr std::size_t kFirstSize = 16;

    std::size_t Mask() const { return m_vSlots.size() - 1; }

    std::size_t HomeOf(TView key) const { return static_cast<std::size_t>(HashOf(key)) & Mask(); }

    void Grow()
    {
        std::vector<SQXSlot> vOld(m_vSlots.empty() ? kFirstSize : 2 * m_vSlots.size());
        vOld.swap(m_vSlots);
        for (SQXSlot& tSlot : vOld) {
            if (!tSlot.bUsed)
                continue;
            std::size_t i = HomeOf(TView(tSlot.key));
            while (m_vSlots[i].bUsed)
                i = (i + 1) & Mask();
            m_vSlots[i] = std::move(tSlot);
        }
    }

    std::vector<SQXSlot> m_vSlots;
    std::size_t m_cUsed = 0;
};

// An operator list: the table of its rows and, built beside it as rows come and go,
// a lookup by token and one by ID, so that finding a row costs a hash lookup rather
// than a search of the table. Rows are added and removed only through AddRecord and
// RemoveRecord (and the functions below that call them), which keep the three in
// step; the table's own row and value setters are closed to a list for that reason.
class CQXOperatorList : public CQXTable {
public:
    using SQXRows = SQXOperatorRows;

    CQXOperatorList();

    // Appends a row holding the record, which the list owns from then on. 0; 3230,
    // with the list as it was and the record still the caller's, when memory runs out.
    long AddRecord(CQXOpInfo* pInfo);
    // Takes the row holding the record out of the list and gives the record back to
    // the caller; false, with the list as it was, when no row holds it.
    bool RemoveRecord(const CQXOpInfo* pInfo);

    // Null when no row has the token or the ID.
    const SQXRows* RowsOfToken(std::string_view svToken) const { return m_tTokens.Find(svToken); }
    // The same with the token's TokenHash, for a token looked up in more than one list.
    const SQXRows* RowsOfToken(std::string_view svToken, std::uint64_t ulHash) const
    {
        return m_tTokens.Find(svToken, ulHash);
    }
    static std::uint64_t TokenHash(std::string_view svToken)
    {
        return CQXRecordIndex<std::string, std::string_view>::HashOf(svToken);
    }
    const SQXRows* RowsOfID(long lOperatorID) const { return m_tIDs.Find(lOperatorID); }

    // Counts every change of a row or a record's masks, so that what was converted
    // under an earlier count is known to be stale; any thread may read it.
    unsigned long GetGeneration() const { return m_ulGeneration.load(std::memory_order_acquire); }
    void MarkChanged() { m_ulGeneration.fetch_add(1, std::memory_order_acq_rel); }

private:
    using CQXTable::AppendRow;
    using CQXTable::DeleteRow;
    using CQXTable::DeleteRowByKey;
    using CQXTable::DeleteRowByRowNumber;
    using CQXTable::InitializeColumn;
    using CQXTable::InsertRow;
    using CQXTable::SetValue;
    using CQXTable::SetValueByKey;
    using CQXTable::SetValueByRowNumber;

    // The table position of the row holding the record, 0 when there is none.
    long PositionOfRecord(const CQXOpInfo* pInfo);
    // Takes the record out of the lookups; the table is left alone.
    void UnindexRecord(const CQXOpInfo* pInfo);

    CQXRecordIndex<std::string, std::string_view> m_tTokens;
    CQXRecordIndex<long, long> m_tIDs;
    std::atomic<unsigned long> m_ulGeneration{0};
};

// An empty list with its columns and indexes; null when it cannot be made.
CQXOperatorList* CreateOperatorList();
// Deletes the list with every operator record in it; null is ignored.
void DestroyOperatorList(CQXOperatorList* pList);

// Appends a row: a new record with the default masks of its fix type. With
// 'bCosmicRules' (rows of the cosmic list) a prefix row whose token is all letters
// also gets the enclose flag and, with 'bImpliedMult', may follow an operand or a
// close. 0; 3300 for a null or empty token, 3310 for one longer than 64 characters,
// 3220 without a list, 3230 when memory runs out.
long LoadOperatorRow(CQXOperatorList* pList, const char* pszToken, unsigned long ulOperatorID,
                     unsigned long ulFixType, long lMinOperands, long lMaxOperands, unsigned long ulPrecedence,
                     bool bUserDefined, bool bRightAssociative, bool bCosmicRules, bool bImpliedMult);
// The row with that operator ID gets these masks, these masks ORed in, or the
// enclose flag; an absent ID changes nothing.
void SetOperatorContext(CQXOperatorList* pList, unsigned long ulOperatorID, unsigned char ucPrecedingMask,
                        unsigned char ucFollowingMask);
void AddOperatorContext(CQXOperatorList* pList, unsigned long ulOperatorID, unsigned char ucPrecedingMask,
                        unsigned char ucFollowingMask);
void SetOperatorEnclose(CQXOperatorList* pList, unsigned long ulOperatorID, bool bEnclose);

// The 176 rows of the language, loaded once into the cosmic list by the first
// context; its implied-multiplication setting decides the letter rule for all of
// them. 0, or the first loading error.
long LoadStandardDialect(CQXOperatorList* pList, bool bImpliedMult);
// The rows every context's own list starts with: its operators (LoadLocalOperators:
// "last", "euler", "phi", "pi", and the implied-multiplication operator when
// 'bImpliedMult' is on), then its keywords (LoadLocalKeywords: there are none, so it
// loads nothing and returns 0).
long LoadLocalDialect(CQXOperatorList* pList, bool bImpliedMult);
long LoadLocalOperators(CQXOperatorList* pList, bool bImpliedMult);
long LoadLocalKeywords(CQXOperatorList* pList);

// The record in the list, owned by it; null when there is none.
CQXOpInfo* FindOperatorRowByID(const CQXOperatorList* pList, long lOperatorID);
// By the ID as its decimal text ("%ld"), 'lLength' bytes of 'pszID'.
CQXOpInfo* FindOperatorRowByID(const CQXOperatorList* pList, const char* pszID, long lLength);
// The first row of that token; a null token has none.
CQXOpInfo* FindOperatorRowByToken(const CQXOperatorList* pList, std::string_view svToken);
CQXOpInfo* FindOperatorRowByToken(const CQXOperatorList* pList, const char* pszToken);
// The first row of the token, in adding order, whose preceding mask shares a bit
// with 'ucPrecedingKind' and whose following mask one with 'ucFollowingKind'.
CQXOpInfo* FindFittingOperatorRow(const CQXOperatorList* pList, std::string_view svToken,
                                  unsigned char ucPrecedingKind, unsigned char ucFollowingKind);
// The same among the rows of a token found before (null for none); inline, as the
// converter asks it once an operator.
inline CQXOpInfo* FindFittingOperatorRow(const CQXOperatorList::SQXRows* pRows, unsigned char ucPrecedingKind,
                                         unsigned char ucFollowingKind)
{
    if (!pRows)
        return nullptr;
    for (CQXOpInfo* pInfo : *pRows)
        if ((pInfo->m_ucPrecedingMask & ucPrecedingKind) && (pInfo->m_ucFollowingMask & ucFollowingKind))
            return pInfo;
    return nullptr;
}
// How many rows the token has; '*ppFirst' (when given) receives the first or null.
long CountOperatorRows(const CQXOperatorList* pList, std::string_view svToken, CQXOpInfo** ppFirst);
