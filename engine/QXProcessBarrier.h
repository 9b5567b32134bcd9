// The process barrier: a full memory barrier on every processor that runs a thread
// of the process, run by one thread (membarrier). It lets the threads on the other
// side of a handshake order a store before a load with a plain compiler fence, so
// that the frequent side of it takes no locked instruction and the rare side pays.
#pragma once

// Whether the barrier is to be had; asked once, registering the process for it.
bool HasProcessBarrier();
// What each thread of the process had stored before is visible to the caller
// afterwards. Only where HasProcessBarrier.
void RunProcessBarrier();
