// The bench binary's count of heap allocations. Global operator new is replaced in
// AllocCounter.cpp, once for the whole binary; Bullet's and SQLite's allocators are pointed
// at the same counter from main().
#pragma once

#include <cstdint>

namespace bench {

/// Every heap allocation made so far by the program.
uint64_t allocations();

/// Points Bullet's aligned allocator at the same counter; call once at the start of main().
void countBulletAllocations();

/// Counts SQLite's allocations too; call before anything opens a database. False if SQLite
/// was started already.
bool countSqliteAllocations();

/// With VANTOREL_ALLOC_TRACE set, allocations made while tracing is on print a
/// backtrace to stderr: that is how a stray per-frame allocation is found.
void traceAllocations(bool on);

} // namespace bench
