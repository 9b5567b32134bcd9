// CQXOperatorFactory: makes the operator object that serves an operator ID, for the
// expressions of one context.
#pragma once

#include "QXLinkedObject.h"

class CQXExecutor;
class CQXOperator;

// Supplied by the operator library (operators/): a new operator of the built-in class
// that serves 'lOperatorID', the array index operator taking 'lArrayBase'; null for
// an ID that no built-in class serves.
CQXOperator* CreateBuiltInOperator(long lOperatorID, long lArrayBase);

class CQXOperatorFactory : public CQXLinkedObject {
public:
    CQXOperatorFactory();

    // The context whose operator records the factory consults, and its lowest array
    // index, which every array index operator receives.
    void Initialize(CQXExecutor* pExecutor, long lArrayBase);

    // A new operator for 'lOperatorID', its ID set, owned by the caller; null for an
    // ID that no class serves.
    virtual CQXOperator* GetOperator(long lOperatorID);

    CQXExecutor* GetExecutor() const { return m_pExecutor; }
    long GetArrayBase() const { return m_lArrayBase; }

private:
    // The operator of a user-defined operator ID, bound to its record.
    CQXOperator* CreateUserOperator(long lOperatorID);

    CQXExecutor* m_pExecutor = nullptr;
    long m_lArrayBase = 0;
};
