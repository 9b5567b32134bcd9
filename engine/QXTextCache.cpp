// CQXTextCache: a direct-mapped table of compiled texts, each under its text and the
// stamp it was built under.

#include "QXTextCache.h"

#include "QXExpression.h"

#include <functional>
#include <new>
#include <utility>

struct CQXTextCache::SEntry {
    std::string strText;
    SQXTextStamp tStamp;
    long lStopOffset = 0;
    std::unique_ptr<CQXExpression> pExpression;  // null for an empty place
    unsigned long ulTicket = 0;                  // counts what was kept or cleared here
    // The hash of the last text seen here without being kept.
    std::size_t nSeenHash = 0;
    bool bSeen = false;
};

CQXTextCache::CQXTextCache()
    : m_pEntries(new (std::nothrow) SEntry[kSlotCount])
{
}

CQXTextCache::~CQXTextCache() = default;

std::size_t CQXTextCache::HashOf(std::string_view svText)
{
    return std::hash<std::string_view>()(svText);
}

CQXTextCache::STaken CQXTextCache::Take(std::string_view svText, const SQXTextStamp& tStamp)
{
    STaken tTaken;
    if (!m_pEntries || !Fits(svText.size()))
        return tTaken;
    std::size_t nHash = HashOf(svText);
    tTaken.nSlot = nHash & (kSlotCount - 1);
    SEntry& tEntry = m_pEntries[tTaken.nSlot];
    if (!tEntry.pExpression || tEntry.strText != svText) {
        // Two texts of one hash only make the second kept a little early.
        tTaken.bSeen = tEntry.bSeen && tEntry.nSeenHash == nHash;
        tEntry.bSeen = true;
        tEntry.nSeenHash = nHash;
        return tTaken;
    }
    tTaken.bSeen = true;
    if (!(tEntry.tStamp == tStamp)) {
        tEntry.pExpression.reset();  // stale: its references go back now
        tEntry.bSeen = true;
        tEntry.nSeenHash = nHash;
        return tTaken;
    }
    tTaken.lStopOffset = tEntry.lStopOffset;
    tTaken.ulTicket = tEntry.ulTicket;
    tTaken.pExpression = std::move(tEntry.pExpression);
    return tTaken;
}

void CQXTextCache::PutBack(STaken&& tTaken)
{
    if (!m_pEntries || !tTaken.pExpression)
        return;
    SEntry& tEntry = m_pEntries[tTaken.nSlot];
    if (tEntry.ulTicket == tTaken.ulTicket && !tEntry.pExpression)
        tEntry.pExpression = std::move(tTaken.pExpression);
    tTaken.pExpression.reset();
}

void CQXTextCache::Keep(std::string&& strText, const SQXTextStamp& tStamp, long lStopOffset,
                        std::unique_ptr<CQXExpression> pExpression)
{
    if (!m_pEntries || !Fits(strText.size()))
        return;
    SEntry& tEntry = m_pEntries[HashOf(strText) & (kSlotCount - 1)];
    tEntry.pExpression.reset();
    tEntry.strText = std::move(strText);
    tEntry.tStamp = tStamp;
    tEntry.lStopOffset = lStopOffset;
    tEntry.pExpression = std::move(pExpression);
    ++tEntry.ulTicket;
}

void CQXTextCache::Clear()
{
    if (!m_pEntries)
        return;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        m_pEntries[i].pExpression.reset();
        ++m_pEntries[i].ulTicket;
    }
}
