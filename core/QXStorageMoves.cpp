// CQXStorageMoves: making the counts of storage moves and giving them back.

#include "QXStorageMoves.h"

#include <new>

constinit CQXStorageMoves CQXStorageMoves::sm_tShared;

CQXStorageMoves* CQXStorageMoves::Create()
{
    CQXStorageMoves* pMoves = new (std::nothrow) CQXStorageMoves();
    return pMoves ? pMoves : &sm_tShared;
}

// The shared count is held by values of every context at once; counting its holders
// would make them all write one line.
void CQXStorageMoves::Hold()
{
    if (!IsShared())
        m_lHolders.fetch_add(1, std::memory_order_relaxed);
}

void CQXStorageMoves::Release()
{
    if (!IsShared() && m_lHolders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
