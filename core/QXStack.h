// CQXStack: a growable stack of object pointers that never shrinks, and its two item
// classes: CQXStackString, a counted heap text, and CQXStackNumber, a boxed long.
// Stack operations return 0 or an error ID of the 1000 range.
#pragma once

#include "QXLinkedObject.h"

#include <limits>

class CQXStack : public CQXLinkedObject {
public:
    static constexpr long kDefaultGrowChunk = 16;
    // The most slots whose size in bytes a long can hold.
    static constexpr long kMaxStackDepth =
        std::numeric_limits<long>::max() / static_cast<long>(sizeof(CQXObject*));

    CQXStack();
    ~CQXStack() override;

    // Allocates 'lDepth' slots and empties the stack: grow chunk 16, auto-grow on,
    // user tag 0. Items still on a stack initialised again go as in the destructor.
    long InitStack(long lDepth);

    long Push(CQXObject* pItem);
    // Hands out the top item and removes it without deleting it.
    long Pop(CQXObject** ppItem);
    // Deletes the top item, whether or not the stack owns its items.
    long Pop();
    // The item at 'lIndex', 0 being the bottom; null and 1050 outside 0 to top.
    long GetStackItem(long lIndex, CQXObject** ppItem) const;

    // Deletes the item at 'lIndex' and closes the gap.
    long Thunk(long lIndex);
    // Hands out the item at 'lIndex' and closes the gap.
    long Thunk(long lIndex, CQXObject** ppItem);
    // Moves every item above 'lIndex' down one slot and clears the old top slot;
    // the caller lowers the top.
    long Contract(long lIndex);
    // Inserts 'pItem' at 'lIndex' (0 to top + 1), moving the items from there up.
    long Slide(long lIndex, CQXObject* pItem);
    // Opens an empty slot at 'lIndex' (0 to top + 1), moving the items from there up
    // one slot, and raises the top.
    long Expand(long lIndex);

    // A depth not above the current one changes nothing.
    long SetStackDepth(long lDepth);
    long GrowDepth();
    // These ask for a smaller depth, which the stack never takes: they change nothing.
    long ShrinkDepth();
    long Compress();
    long SetDepthAutoGrowChunk(long lChunk);

    // Deletes every item, whether or not the stack owns its items.
    long ClearStack();
    long ResetStack();

    void SetAutoGrow(bool bAutoGrow) { m_bAutoGrow = bAutoGrow; }
    // With ownership off the destructor leaves the items to whoever pushed them.
    void SetOwnsItems(bool bOwnsItems) { m_bOwnsItems = bOwnsItems; }
    // Free for the stack's owner; InitStack sets it to 0.
    void SetUserTag(long lUserTag) { m_lUserTag = lUserTag; }
    long GetUserTag() const { return m_lUserTag; }

    long GetItemCount() const { return m_lTop + 1; }
    long GetStackDepth() const { return m_lDepth; }
    long GetInitialDepth() const { return m_lInitialDepth; }
    long GetGrowChunk() const { return m_lGrowChunk; }

private:
    bool IsValidIndex(long lIndex) const { return lIndex >= 0 && lIndex <= m_lTop; }
    // Grows a full stack by one chunk when auto-grow allows it.
    long MakeRoom();
    // Deletes the items still on the stack when it owns them.
    void ReleaseOwnedItems();

    CQXObject** m_ppItems = nullptr;
    bool m_bOwnsItems = true;
    long m_lDepth = 0;
    long m_lInitialDepth = 0;
    long m_lTop = -1;
    long m_lGrowChunk = kDefaultGrowChunk;
    bool m_bAutoGrow = true;
    long m_lUserTag = 0;
};

class CQXStackString : public CQXObject {
public:
    CQXStackString();
    // A null text gives an empty item.
    explicit CQXStackString(const char* pszText);
    // Copies at most 'lLength' bytes of 'pszBytes', cut at a NUL, and a terminator.
    CQXStackString(const char* pszBytes, long lLength);
    ~CQXStackString() override;

    // With a text and a length of at least 1 replaces the text by a copy of at most
    // 'lLength' bytes of it (cut at a NUL); otherwise empties the item. False, with
    // the old text kept, when no copy could be made.
    bool SetString(const char* pszBytes, long lLength);
    // A null text empties the item. Without memory the old text stays.
    CQXStackString& operator=(const char* pszText);
    CQXStackString& operator=(const CQXStackString& other);

    // The text, empty (never null) when the item holds none.
    const char* GetText() const { return m_pszText ? m_pszText : ""; }
    long GetLength() const { return m_lLength; }

private:
    long m_lLength = 0;
    char* m_pszText = nullptr;
};

class CQXStackNumber : public CQXObject {
public:
    explicit CQXStackNumber(long lValue = 0);
    ~CQXStackNumber() override = default;

    long GetValue() const { return m_lValue; }

private:
    long m_lValue;
};
