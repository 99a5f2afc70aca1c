#pragma once

// Hands the memory that the heap holds free back to the system. The allocator keeps freed
// blocks for later requests, and after a large document and a large tree have come and gone
// that can be tens of megabytes that a resident program no longer needs; the next large
// refresh takes fresh pages instead.
void GiveFreeMemoryBack();

// Makes the threads started from now on allocate from the heap the program started with. The
// allocator gives a thread a heap of its own by default, and a heap keeps what was freed in it:
// a resident program whose refreshes hand their work to a new thread each time grew by tens of
// megabytes per refresh, in heaps that the next refresh did not use again.
void ShareOneHeapAmongThreads();
