// CQXOperatorFactory: the built-in operators through the operator library's table,
// and the user-defined operators above them, each bound to its record.

#include "QXOperatorFactory.h"

#include "QXExecutor.h"
#include "QXOperator.h"
#include "QXOperatorID.h"
#include "QXUserOperators.h"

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

// A user-defined operator is bound to its record, which the context looks up and
// keeps alive for it.
CQXOperator* CQXOperatorFactory::CreateUserOperator(long lOperatorID)
{
    CQXOpInfo* pOpInfo = m_pExecutor ? m_pExecutor->AcquireUserOperator(lOperatorID) : nullptr;
    if (!pOpInfo)
        return nullptr;
    CQXUserOperator* pOperator = MakeUserOperator(*pOpInfo);
    if (!pOperator) {
        CQXExecutor::ReleaseUserOperator(pOpInfo);
        return nullptr;
    }
    pOperator->SetOpInfo(pOpInfo);
    return pOperator;
}
