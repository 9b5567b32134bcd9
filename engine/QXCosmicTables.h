// The one process-wide lock over the cosmic tables, which every context shares: the
// cosmic operator list, and the cosmic symbol and error tables. A table lookup moves
// the table's current row and may rebuild an index, so readers take it too.
#pragma once

#include <mutex>

// Never held across a call that takes it again: std::mutex is not recursive.
std::mutex& CosmicTablesMutex();

// Holds the cosmic tables' lock for its scope.
class CQXCosmicTablesGuard {
public:
    CQXCosmicTablesGuard()
        : m_lock(CosmicTablesMutex())
    {
    }
    CQXCosmicTablesGuard(const CQXCosmicTablesGuard&) = delete;
    CQXCosmicTablesGuard& operator=(const CQXCosmicTablesGuard&) = delete;

private:
    std::lock_guard<std::mutex> m_lock;
};
