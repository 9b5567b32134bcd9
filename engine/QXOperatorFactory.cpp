// CQXOperatorFactory: the built-in operators through the operator library's table,
// and the user-defined operators above them.

#include "QXOperatorFactory.h"

#include "QXOperator.h"
#include "QXOperatorID.h"

CQXOperatorFactory::CQXOperatorFactory()
{
    SetObjectTag("__OLOOF__");
}

void CQXOperatorFactory::Initialize(CQXExecutor* pExecutor, long lArrayBase)
{
    m_pExecutor = pExecutor;
    m_lArrayBase = lArrayBase;
}

CQXOperator* CQXOperatorFactory::GetOperator(long lOperatorID)
{
    CQXOperator* pOperator = lOperatorID >= kFirstUserOperatorID ? CreateUserOperator(lOperatorID)
                                                                  : CreateBuiltInOperator(lOperatorID, m_lArrayBase);
    if (pOperator)
        pOperator->SetOperatorID(lOperatorID);
    return pOperator;
}

// A user-defined operator is bound to its record, which the context looks up; the
// build has no user-defined operator classes, so every such ID gives null.
CQXOperator* CQXOperatorFactory::CreateUserOperator(long)
{
    return nullptr;
}
