// Runs one piece of work on several threads at once, each told its number and
// meeting the others at a barrier, and waits for them all.
#pragma once

#include <barrier>
#include <thread>
#include <vector>

// Runs fnWork(nThread, sync) on nThreads threads; the work meets the others at
// sync.arrive_and_wait().
template <typename F>
void RunThreads(int nThreads, F fnWork)
{
    std::barrier sync(nThreads);
    std::vector<std::thread> threads;
    for (int nThread = 0; nThread < nThreads; ++nThread)
        threads.emplace_back([&, nThread] { fnWork(nThread, sync); });
    for (std::thread& thread : threads)
        thread.join();
}
