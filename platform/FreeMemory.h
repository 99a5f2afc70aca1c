#pragma once

// Hands the memory that the heap holds free back to the system. The allocator keeps freed
// blocks for later requests, and after a large document and a large tree have come and gone
// that can be tens of megabytes that a resident program no longer needs; the next large
// refresh takes fresh pages instead.
void GiveFreeMemoryBack();
