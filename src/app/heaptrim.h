#pragma once

// Hands the memory that closed pages and pop-ups freed back to the system,
// once the program has been quiet for a moment. The C library's allocator
// otherwise keeps freed heap for the process, and a day of notifications and
// tabs would leave it hundreds of MiB larger than it needs to be.
// Calls in quick succession lead to one trim.
void scheduleHeapTrim();

// How long after the last request the trim runs.
inline constexpr int HeapTrimDelayMs = 2000;
