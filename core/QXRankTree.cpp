// CQXRankTree: a treap over an array of nodes indexed by atom number; rotations keep
// the subtree sizes, from which ranks are counted.

#include "QXRankTree.h"

#include <new>

bool CQXRankTree::Reserve(long lAtoms)
{
    // A negative count of atoms fails at once, with the tree unchanged.
    if (lAtoms < 0)
        return false;
    // The node index is the atom number and index 0 stands for none, so atoms 1 to lAtoms need
    // lAtoms + 1 nodes: 5 atoms take 6 nodes.
    std::size_t cNodes = static_cast<std::size_t>(lAtoms) + 1;
    // Enough room already: the array neither grows nor shrinks.
    if (cNodes <= m_aNodes.size())
        return true;
    try {
        // Appended one by one, the nodes grow geometrically, so that a run of single
        // reservations stays linear in the atoms.
        while (m_aNodes.size() < cNodes)
            m_aNodes.push_back(SQXNode{0, 0, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        // Nodes appended before the failure stay, but they have size 0, so none of them counts as
        // an atom in the tree.
        return false;
    }
    return true;
}

void CQXRankTree::Truncate(long lAtoms)
{
    // A negative count keeps only node 0.
    std::size_t cNodes = static_cast<std::size_t>(lAtoms < 0 ? 0 : lAtoms) + 1;
    // Truncate never grows the array.
    if (cNodes >= m_aNodes.size())
        return;
    m_aNodes.resize(cNodes);
    // The room goes back once most of it is unused, so that a table that shrank holds
    // memory for what it still has.
    if (m_aNodes.size() < m_aNodes.capacity() / 4) {
        try {
            // A failed shrink leaves the room as it was; the truncation itself already holds.
            m_aNodes.shrink_to_fit();
        } catch (const std::bad_alloc&) {
        }
    }
}

void CQXRankTree::Clear()
{
    // Every node, in the tree or not, goes back to size 0, so Contains fails for all atoms; the
    // array keeps its room.
    for (SQXNode& tNode : m_aNodes)
        tNode = SQXNode{0, 0, 0, 0, 0};
    m_lRoot = 0;
}

long CQXRankTree::AtomAt(long lRank) const
{
    // The range check means the descent below always ends at a node and never follows a 0 link.
    if (lRank < 1 || lRank > GetCount())
        return 0;
    long lNode = m_lRoot;
    for (;;) {
        long lLeftSize = SizeOf(m_aNodes[lNode].lLeft);
        // With a left subtree of 3 atoms, rank 2 goes left, rank 4 is this node, and rank 6 goes
        // right as rank 2.
        if (lRank <= lLeftSize) {
            lNode = m_aNodes[lNode].lLeft;
        } else if (lRank == lLeftSize + 1) {
            return lNode;
        } else {
            lRank -= lLeftSize + 1;
            lNode = m_aNodes[lNode].lRight;
        }
    }
}

long CQXRankTree::RankOf(long lAtom) const
{
    if (!Contains(lAtom))
        return 0;
    // The rank within the atom's own subtree; each ancestor reached from its right side then adds
    // its left subtree and itself.
    long lRank = SizeOf(m_aNodes[lAtom].lLeft) + 1;
    for (long lNode = lAtom; m_aNodes[lNode].lParent; lNode = m_aNodes[lNode].lParent) {
        long lParent = m_aNodes[lNode].lParent;
        if (m_aNodes[lParent].lRight == lNode)
            lRank += SizeOf(m_aNodes[lParent].lLeft) + 1;
    }
    return lRank;
}

long CQXRankTree::Next(long lAtom) const
{
    if (!Contains(lAtom))
        return 0;
    // With a right subtree, the next atom is its leftmost node.
    if (long lNode = m_aNodes[lAtom].lRight) {
        while (m_aNodes[lNode].lLeft)
            lNode = m_aNodes[lNode].lLeft;
        return lNode;
    }
    long lNode = lAtom;
    long lParent = m_aNodes[lNode].lParent;
    // Climbs while coming from a right child; the first ancestor reached from the left is the next
    // atom, and passing the root gives 0.
    while (lParent && m_aNodes[lParent].lRight == lNode) {
        lNode = lParent;
        lParent = m_aNodes[lNode].lParent;
    }
    return lParent;
}

void CQXRankTree::Collect(std::vector<long>* palAtoms) const
{
    palAtoms->clear();
    long lNode = m_lRoot;
    // The leftmost node is the first atom; walking on with Next crosses each link at most twice,
    // so the whole list takes linear time.
    while (lNode && m_aNodes[lNode].lLeft)
        lNode = m_aNodes[lNode].lLeft;
    for (; lNode; lNode = Next(lNode))
        palAtoms->push_back(lNode);
}

void CQXRankTree::InsertAt(long lAtom, long lRank)
{
    long lParent = 0;
    bool bLeft = false;
    for (long lNode = m_lRoot; lNode;) {
        lParent = lNode;
        long lLeftSize = SizeOf(m_aNodes[lNode].lLeft);
        // Going left when lRank is at most the left size + 1 places the new atom before the atom
        // now at lRank; a rank of count + 1 always goes right, to the end.
        bLeft = lRank <= lLeftSize + 1;
        if (bLeft) {
            lNode = m_aNodes[lNode].lLeft;
        } else {
            lRank -= lLeftSize + 1;
            lNode = m_aNodes[lNode].lRight;
        }
    }
    // The descent stops at an empty child of lParent, which Attach fills.
    Attach(lAtom, lParent, bLeft);
}

void CQXRankTree::Erase(long lAtom)
{
    if (!Contains(lAtom))
        return;
    // Turned down below the higher-priority child until one side is empty.
    while (m_aNodes[lAtom].lLeft && m_aNodes[lAtom].lRight) {
        long lLeft = m_aNodes[lAtom].lLeft;
        long lRight = m_aNodes[lAtom].lRight;
        // RotateUp recomputes the sizes of both nodes it turns, so the sizes stay right while the
        // atom sinks.
        RotateUp(m_aNodes[lLeft].uPriority > m_aNodes[lRight].uPriority ? lLeft : lRight);
    }
    long lChild = m_aNodes[lAtom].lLeft ? m_aNodes[lAtom].lLeft : m_aNodes[lAtom].lRight;
    long lParent = m_aNodes[lAtom].lParent;
    // The atom now has at most one child, which takes its place.
    Relink(lParent, lAtom, lChild);
    if (lChild)
        m_aNodes[lChild].lParent = lParent;
    // Each ancestor loses one atom from its subtree.
    for (long lNode = lParent; lNode; lNode = m_aNodes[lNode].lParent)
        --m_aNodes[lNode].lSize;
    // Size 0 marks the atom as absent for Contains, and the node can be inserted again.
    m_aNodes[lAtom] = SQXNode{0, 0, 0, 0, 0};
}

void CQXRankTree::Resize(long lNode)
{
    m_aNodes[lNode].lSize = 1 + SizeOf(m_aNodes[lNode].lLeft) + SizeOf(m_aNodes[lNode].lRight);
}

void CQXRankTree::Attach(long lAtom, long lParent, bool bLeft)
{
    // The ancestors' sizes rise before any rotation, so each rotation only has to recompute the
    // two nodes it turns.
    m_aNodes[lAtom] = SQXNode{0, 0, lParent, 1, NextPriority()};
    if (!lParent)
        m_lRoot = lAtom;
    else if (bLeft)
        m_aNodes[lParent].lLeft = lAtom;
    else
        m_aNodes[lParent].lRight = lAtom;
    for (long lNode = lParent; lNode; lNode = m_aNodes[lNode].lParent)
        ++m_aNodes[lNode].lSize;
    // Rises while its priority beats its parent's, restoring the heap order of priorities without
    // changing the sequence.
    while (m_aNodes[lAtom].lParent && m_aNodes[m_aNodes[lAtom].lParent].uPriority < m_aNodes[lAtom].uPriority)
        RotateUp(lAtom);
}

void CQXRankTree::Relink(long lParent, long lChild, long lNew)
{
    if (!lParent)
        m_lRoot = lNew;
    else if (m_aNodes[lParent].lLeft == lChild)
        m_aNodes[lParent].lLeft = lNew;
    else
        m_aNodes[lParent].lRight = lNew;
}

void CQXRankTree::RotateUp(long lNode)
{
    SQXNode& tNode = m_aNodes[lNode];
    long lParent = tNode.lParent;
    SQXNode& tParent = m_aNodes[lParent];
    long lGrandparent = tParent.lParent;
    // For a left child, its right subtree moves under the parent as the new left subtree; for a
    // right child, the mirror. The order of atoms is unchanged.
    if (tParent.lLeft == lNode) {
        long lMoved = tNode.lRight;
        tParent.lLeft = lMoved;
        if (lMoved)
            m_aNodes[lMoved].lParent = lParent;
        tNode.lRight = lParent;
    } else {
        long lMoved = tNode.lLeft;
        tParent.lRight = lMoved;
        if (lMoved)
            m_aNodes[lMoved].lParent = lParent;
        tNode.lLeft = lParent;
    }
    tParent.lParent = lNode;
    tNode.lParent = lGrandparent;
    Relink(lGrandparent, lParent, lNode);
    // The parent first: it is now the child, and the node's size is counted from it.
    Resize(lParent);
    Resize(lNode);
}

// xorshift32: priorities need only look random to the order of insertion.
std::uint32_t CQXRankTree::NextPriority()
{
    // Xorshift maps a nonzero state to a nonzero one, so from the nonzero seed the priorities
    // never settle at 0.
    m_uSeed ^= m_uSeed << 13;
    m_uSeed ^= m_uSeed >> 17;
    m_uSeed ^= m_uSeed << 5;
    return m_uSeed;
}
