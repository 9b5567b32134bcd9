// CQXContextUsers: waiting for the last user of a retired context.

#include "QXContextUsers.h"

#include "QXBackoff.h"

void CQXContextUsers::WaitUntilUnused() const
{
    for (CQXBackoff tBackoff; m_lUsers.load(std::memory_order_acquire) != 0;)
        tBackoff.Pause();
}
