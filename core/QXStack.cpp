// CQXStack: slots, growth, insertion and removal; CQXStackString and CQXStackNumber.

#include "QXStack.h"

#include "QXErrorID.h"
#include "QXTextCopy.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Reallocates 'ppSlots' from 'lOldDepth' to 'lNewDepth' slots and clears the new
// ones; null, with 'ppSlots' untouched, for a depth outside 1 to kMaxStackDepth or
// when the allocation fails.
CQXObject** ResizeSlots(CQXObject** ppSlots, long lOldDepth, long lNewDepth)
{
    // The upper bound keeps lNewDepth * sizeof(CQXObject*) within a long, so the byte count cannot
    // overflow.
    if (lNewDepth < 1 || lNewDepth > CQXStack::kMaxStackDepth)
        return nullptr;
    // A null ppSlots makes realloc allocate afresh, as InitStack needs; when realloc fails the old
    // block stays allocated and with the caller.
    auto** ppResized = static_cast<CQXObject**>(
        std::realloc(ppSlots, static_cast<std::size_t>(lNewDepth) * sizeof(CQXObject*)));
    // Only the slots from lOldDepth up are cleared, so the items already held keep their places.
    if (ppResized)
        std::fill(ppResized + lOldDepth, ppResized + lNewDepth, nullptr);
    return ppResized;
}

}  // namespace

CQXStack::CQXStack()
{
    SetObjectTag("__OLOS__");
}

CQXStack::~CQXStack()
{
    // The items go first, while the slot array that points to them still exists.
    ReleaseOwnedItems();
    std::free(m_ppItems);
}

void CQXStack::ReleaseOwnedItems()
{
    if (m_bOwnsItems)
        ClearStack();
}

long CQXStack::InitStack(long lDepth)
{
    CQXObject** ppItems = nullptr;
    // A depth of 0 allocates no slots; the first Push then grows the stack by one chunk, 16 slots
    // by default.
    if (lDepth != 0) {
        ppItems = ResizeSlots(nullptr, 0, lDepth);
        // The allocation comes before anything is released, so a failure leaves the old stack as
        // it was.
        if (!ppItems)
            return kErrorStackCreate;
    }
    ReleaseOwnedItems();
    std::free(m_ppItems);
    m_ppItems = ppItems;
    m_lDepth = lDepth;
    m_lInitialDepth = lDepth;
    m_lTop = -1;
    m_lGrowChunk = kDefaultGrowChunk;
    m_bAutoGrow = true;
    m_lUserTag = 0;
    return kErrorNone;
}

long CQXStack::MakeRoom()
{
    // A slot is free while the one above the top lies below the depth: with depth 16 and top 14
    // slot 15 is free, and at top 15 the stack must grow.
    if (m_lTop + 1 < m_lDepth)
        return kErrorNone;
    if (!m_bAutoGrow)
        return kErrorStackFull;
    return GrowDepth();
}

long CQXStack::Push(CQXObject* pItem)
{
    if (!pItem)
        return kErrorStackItemNull;
    long lError = MakeRoom();
    if (lError != kErrorNone)
        return lError;
    m_ppItems[++m_lTop] = pItem;
    return kErrorNone;
}

long CQXStack::Pop(CQXObject** ppItem)
{
    if (!ppItem)
        return kErrorStackItemNull;
    if (m_lTop < 0)
        return kErrorStackEmpty;
    *ppItem = m_ppItems[m_lTop];
    // The slot is cleared, so every slot above the top holds null.
    m_ppItems[m_lTop--] = nullptr;
    return kErrorNone;
}

long CQXStack::Pop()
{
    CQXObject* pItem = nullptr;
    long lError = Pop(&pItem);
    if (lError == kErrorNone)
        delete pItem;
    return lError;
}

long CQXStack::GetStackItem(long lIndex, CQXObject** ppItem) const
{
    if (!ppItem)
        return kErrorStackItemNull;
    if (!IsValidIndex(lIndex)) {
        *ppItem = nullptr;
        return kErrorStackNoSuchIndex;
    }
    *ppItem = m_ppItems[lIndex];
    return kErrorNone;
}

long CQXStack::Thunk(long lIndex)
{
    CQXObject* pItem = nullptr;
    long lError = Thunk(lIndex, &pItem);
    if (lError == kErrorNone)
        delete pItem;
    return lError;
}

long CQXStack::Thunk(long lIndex, CQXObject** ppItem)
{
    if (!ppItem)
        return kErrorStackItemNull;
    if (!IsValidIndex(lIndex))
        return kErrorStackNoSuchIndex;
    *ppItem = m_ppItems[lIndex];
    // Contract shifts the items but leaves the top to this caller, which lowers it once.
    Contract(lIndex);
    --m_lTop;
    return kErrorNone;
}

long CQXStack::Contract(long lIndex)
{
    if (!IsValidIndex(lIndex))
        return kErrorStackNoSuchIndex;
    // A forward copy suits this overlapping shift down: removing index 1 from items 0 to 3 copies
    // 2 and 3 into 1 and 2, then clears 3.
    std::copy(m_ppItems + lIndex + 1, m_ppItems + m_lTop + 1, m_ppItems + lIndex);
    m_ppItems[m_lTop] = nullptr;
    return kErrorNone;
}

long CQXStack::Slide(long lIndex, CQXObject* pItem)
{
    if (!pItem)
        return kErrorStackItemNull;
    // For index top + 1 nothing has to move, so a plain push does the insertion.
    if (lIndex == m_lTop + 1)
        return Push(pItem);
    long lError = Expand(lIndex);
    // On failure nothing has moved and pItem is not stored, so it stays with the caller.
    if (lError == kErrorNone)
        m_ppItems[lIndex] = pItem;
    return lError;
}

long CQXStack::Expand(long lIndex)
{
    if (lIndex < 0 || lIndex > m_lTop + 1)
        return kErrorStackNoSuchIndex;
    // Room comes before the shift, which writes one slot past the old top.
    long lError = MakeRoom();
    if (lError != kErrorNone)
        return lError;
    // A backward copy because the ranges overlap upwards: from index 1 with top 3, items 1 to 3
    // move to 2 to 4.
    std::copy_backward(m_ppItems + lIndex, m_ppItems + m_lTop + 1, m_ppItems + m_lTop + 2);
    m_ppItems[lIndex] = nullptr;
    ++m_lTop;
    return kErrorNone;
}

long CQXStack::SetStackDepth(long lDepth)
{
    // Because a smaller depth changes nothing, ShrinkDepth and Compress leave the depth as it is.
    if (lDepth <= m_lDepth)
        return kErrorNone;
    CQXObject** ppItems = ResizeSlots(m_ppItems, m_lDepth, lDepth);
    // On failure the old slots and depth stay in place.
    if (!ppItems)
        return kErrorStackSetDepth;
    m_ppItems = ppItems;
    m_lDepth = lDepth;
    return kErrorNone;
}

long CQXStack::GrowDepth()
{
    // depth + chunk could overflow a long, which C++ leaves undefined; a sum past
    // the largest depth fails like an allocation.
    if (m_lGrowChunk > kMaxStackDepth - m_lDepth)
        return kErrorStackGrowDepth;
    return SetStackDepth(m_lDepth + m_lGrowChunk) == kErrorNone ? kErrorNone : kErrorStackGrowDepth;
}

long CQXStack::ShrinkDepth()
{
    return SetStackDepth(m_lDepth - m_lGrowChunk) == kErrorNone ? kErrorNone : kErrorStackShrinkDepth;
}

long CQXStack::Compress()
{
    return SetStackDepth(m_lTop + 1);
}

long CQXStack::SetDepthAutoGrowChunk(long lChunk)
{
    // A chunk of at least 1 makes each growth add slots, so after MakeRoom succeeds the slot above
    // the top always exists.
    if (lChunk < 1)
        return kErrorStackGrowChunk;
    m_lGrowChunk = lChunk;
    return kErrorNone;
}

long CQXStack::ClearStack()
{
    // Each Pop deletes the current top item, so the items go from the top down.
    while (m_lTop >= 0)
        Pop();
    return kErrorNone;
}

long CQXStack::ResetStack()
{
    ClearStack();
    // Since the depth never shrinks, this only raises a depth that is below the initial one; it
    // does not lower a grown stack.
    SetStackDepth(m_lInitialDepth);
    return kErrorNone;
}

CQXStackString::CQXStackString()
{
    SetObjectTag("__OSST__");
}

CQXStackString::CQXStackString(const char* pszText)
    : CQXStackString()
{
    ReplaceText(&m_pszText, &m_lLength, pszText);
}

CQXStackString::CQXStackString(const char* pszBytes, long lLength)
    : CQXStackString()
{
    // Through SetString, so a failed copy leaves the item empty, as the delegated constructor made
    // it.
    SetString(pszBytes, lLength);
}

CQXStackString::~CQXStackString()
{
    std::free(m_pszText);
}

bool CQXStackString::SetString(const char* pszBytes, long lLength)
{
    return ReplaceTextBounded(&m_pszText, &m_lLength, pszBytes, lLength);
}

CQXStackString& CQXStackString::operator=(const char* pszText)
{
    ReplaceText(&m_pszText, &m_lLength, pszText);
    return *this;
}

CQXStackString& CQXStackString::operator=(const CQXStackString& other)
{
    // The other's length goes along, so an empty other empties this item.
    SetString(other.m_pszText, other.m_lLength);
    return *this;
}

CQXStackNumber::CQXStackNumber(long lValue)
    : m_lValue(lValue)
{
    // Each stack item class sets its own object tag in its constructor.
    SetObjectTag("__OSNUM__");
}
