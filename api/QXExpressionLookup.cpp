// The lookups of parsed expressions by handle that each thread keeps.

#include "QXExpressionLookup.h"

#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXProcessBarrier.h"

SQXParsedExpression uLookUpParsedExpression(unsigned long long ullHandle)
{
    const unsigned long ulEpoch = CQXHandleList::GetListEpoch();
    const CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    // The object and its slot in one read: loading the slot again could find an
    // object that recycled storage took since.
    const CQXHandleList::Slot* pSlot = nullptr;
    CQXLinkedObject* pObject = ullHandle != 0 && pList ? pList->FindObjectAndSlot(ullHandle, &pSlot) : nullptr;
    if (!pObject || !pObject->HasObjectTag("__OLOEX__"))
        return {};
    CQXLinkedObject* pParent = pObject->GetParentObject();
    if (!pParent || !pParent->HasObjectTag("__OLOE__"))
        return {};
    SQXParsedExpression tFound{static_cast<CQXExpression*>(pObject), static_cast<CQXExecutor*>(pParent)};
    if (!HasProcessBarrier() || !tCallingThread.bRegistered)
        return tFound;
    // Read before the list was: a list made meanwhile changes it, and the lookup is
    // not taken again.
    SQXKeptLookups& tKept = tCallingThread.tKeptLookups;
    if (tKept.ulListEpoch != ulEpoch) {
        tKept = SQXKeptLookups{};
        tKept.ulListEpoch = ulEpoch;
    }
    uKeptLookupOf(ullHandle) = {ullHandle, pSlot, tFound};
    return tFound;
}
