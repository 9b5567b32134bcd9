// CQXRankTree: an ordered sequence of distinct atom numbers (a table's rows) kept in
// a treap whose nodes count their subtrees, so that finding the atom at a rank, the
// rank of an atom, inserting and removing all cost O(log n) on average.
//
// The nodes live in an array indexed by atom number (0 stands for none), so an atom
// is its own node and the tree allocates nothing per insertion: Reserve makes room
// for the atoms first, and every other operation then cannot fail.
#pragma once

#include <cstdint>
#include <vector>

class CQXRankTree {
public:
    // Room for the atoms 1 to 'lAtoms'; false without memory, the tree unchanged.
    bool Reserve(long lAtoms);
    // Gives back the room of the atoms above 'lAtoms', none of which is in the tree.
    void Truncate(long lAtoms);
    void Clear();

    long GetCount() const { return m_lRoot ? m_aNodes[m_lRoot].lSize : 0; }
    bool Contains(long lAtom) const { return IsNode(lAtom) && m_aNodes[lAtom].lSize > 0; }
    // The atom at 'lRank' (from 1); 0 outside 1 to the count.
    long AtomAt(long lRank) const;
    // The rank of 'lAtom', 0 when it is not in the tree.
    long RankOf(long lAtom) const;
    // The atom after 'lAtom' in order, 0 after the last.
    long Next(long lAtom) const;
    // The atoms in order.
    void Collect(std::vector<long>* palAtoms) const;

    // Inserts 'lAtom' (reserved, not in the tree) so that it takes 'lRank', 1 to the
    // count + 1; the atoms from that rank on move one up.
    void InsertAt(long lAtom, long lRank);
    // Inserts 'lAtom' before the first atom x (in order) for which 'fnBefore(lAtom,
    // x)' holds, after every other. 'fnBefore' must agree with the order of the atoms
    // already in the tree.
    template <typename F>
    void InsertOrdered(long lAtom, F fnBefore)
    {
        long lParent = 0;
        bool bLeft = false;
        for (long lNode = m_lRoot; lNode;) {
            lParent = lNode;
            bLeft = fnBefore(lAtom, lNode);
            lNode = bLeft ? m_aNodes[lNode].lLeft : m_aNodes[lNode].lRight;
        }
        Attach(lAtom, lParent, bLeft);
    }
    // The first atom in order for which 'fnBelow(x)' does not hold, 0 when there is
    // none; 'fnBelow' must hold for a prefix of the order.
    template <typename F>
    long FindFirstNotBelow(F fnBelow) const
    {
        long lFound = 0;
        for (long lNode = m_lRoot; lNode;) {
            if (fnBelow(lNode)) {
                lNode = m_aNodes[lNode].lRight;
            } else {
                lFound = lNode;
                lNode = m_aNodes[lNode].lLeft;
            }
        }
        return lFound;
    }
    // Takes 'lAtom' out of the tree; an atom that is not in it changes nothing.
    void Erase(long lAtom);

private:
    struct SQXNode {
        long lLeft;
        long lRight;
        long lParent;
        long lSize;  // atoms in the subtree; 0 for an atom not in the tree
        std::uint32_t uPriority;
    };

    bool IsNode(long lAtom) const
    {
        return lAtom > 0 && static_cast<unsigned long>(lAtom) < m_aNodes.size();
    }
    long SizeOf(long lNode) const { return lNode ? m_aNodes[lNode].lSize : 0; }
    void Resize(long lNode);
    // Links the new node 'lAtom' below 'lParent' (the root when 0) and lifts it to
    // its place by priority.
    void Attach(long lAtom, long lParent, bool bLeft);
    // Replaces 'lChild' of 'lParent' (the root when 0) by 'lNew'.
    void Relink(long lParent, long lChild, long lNew);
    // Turns 'lNode' above its parent, keeping the order.
    void RotateUp(long lNode);
    std::uint32_t NextPriority();

    std::vector<SQXNode> m_aNodes;  // index 0 unused
    long m_lRoot = 0;
    std::uint32_t m_uSeed = 2463534242u;
};
