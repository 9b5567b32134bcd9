// The cosmic tables' lock.

#include "QXCosmicTables.h"

std::mutex& CosmicTablesMutex()
{
    // A function-local static is ready before its first use, whichever unit's static
    // initialisation asks for it first.
    static std::mutex s_mutex;
    return s_mutex;
}
