// The library's one thread-exit hook: a thread key whose destructor ends what the
// thread holds of the library, layer by layer from the top: the interface's state,
// then the engine's, then the core's own (the thread's stripe, and its kept blocks
// last, so that what the layers above give back on the way is freed too). C++
// thread-local destructors would run before every key destructor, so what a later
// hook gave back would be kept for ever, and they would pin the library against
// unloading; the library has none.
//
// A call the host makes from an exit hook of its own after this one arms the hook
// again, and the C library runs it once more in its next round.
#pragma once

// The layers above the core, each supplying the step that ends its part of a thread.
enum class EQXThreadEndLayer {
    Interface,  // run first: what it ends may still use the engine
    Engine,
    Count,
};

// Sets the step of 'eLayer', once at load.
void SetThreadEndStep(EQXThreadEndLayer eLayer, void (*pfnStep)());

// Makes the hook run when the calling thread ends. False when it cannot be had (no
// thread key left in the process, or the library is ending): the caller then keeps
// nothing for the thread that the thread's end would have to give back.
bool WatchThreadEnd();

// At the library's end: no thread runs the hook any more, the thread key is given
// back, and WatchThreadEnd is false from here on.
void CloseThreadEndHook();
