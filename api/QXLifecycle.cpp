// The lifecycle functions of the exported interface.

#include "kovra.h"

#include "QXObject.h"

namespace {

constexpr double kKovraVersion = 2.5;

}  // namespace

bool qxLoadKovra(void)
{
    return true;
}

double qxVersion(void)
{
    return kKovraVersion;
}

long qxGetKovraObjectCount(void)
{
    return CQXObject::GetLiveObjectCount();
}

long qxGetNextKovraObjectSerialNumber(void)
{
    return CQXObject::GetNextSerialNumber();
}
