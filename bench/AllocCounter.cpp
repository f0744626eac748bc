// Counting every allocation of the bench binary: operator new is replaced here, and only
// here (a second replacement in the same binary would not link).
#include "AllocCounter.h"

#include <LinearMath/btAlignedAllocator.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace {
// Every hook below adds to this one total, whichever thread it runs on. Relaxed ordering is enough
// because the number guards no other data.
std::atomic<uint64_t> gAllocations{0};
std::atomic<bool> gTrace{false};
// Per thread, so one thread printing a backtrace doesn't silence tracing on the others.
thread_local bool tInTrace = false;

void note(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // The count comes first, so allocations made while a trace is being printed are still counted
    // but don't trace themselves, which would recurse.
    if (!gTrace.load(std::memory_order_relaxed) || tInTrace) return;
    // backtrace() itself may allocate the first time round; the flag keeps that out.
    tInTrace = true;
    void* frames[24];
    int depth = backtrace(frames, 24);
    char line[64];
    int len = snprintf(line, sizeof line, "---- allocation of %zu bytes\n", n);
    if (write(STDERR_FILENO, line, static_cast<size_t>(len)) < 0) {
    }
    // Writes straight to the descriptor, where backtrace_symbols() would allocate its result.
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    tInTrace = false;
}

void* counted(std::size_t n) {
    note(n);
    // malloc(0) may return null, which would be mistaken for exhaustion here, so an empty request
    // takes one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t a) {
    note(n);
    std::size_t al = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 50 bytes at
    // 32 become (50 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* bulletAlloc(size_t n) {
    note(n);
    return std::malloc(n);
}
void bulletFree(void* p) {
    std::free(p);
}

// SQLite's own allocator, wrapped: the saved-progress store allocates through it, not new.
sqlite3_mem_methods gSqliteDefault;
void* sqliteMalloc(int n) {
    note(static_cast<std::size_t>(n));
    return gSqliteDefault.xMalloc(n);
}
void* sqliteRealloc(void* p, int n) {
    // A resize counts as one allocation, even if the block grows in place.
    note(static_cast<std::size_t>(n));
    return gSqliteDefault.xRealloc(p, n);
}
} // namespace

namespace bench {

uint64_t allocations() {
    return gAllocations.load(std::memory_order_relaxed);
}

void countBulletAllocations() {
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
}

bool countSqliteAllocations() {
    // The defaults must be fetched before the wrappers go in, since the wrappers forward to them.
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSqliteDefault) != SQLITE_OK) return false;
    static sqlite3_mem_methods counting;
    // Starting from a full copy leaves freeing, sizing and the rest with SQLite's own allocator,
    // which still owns the blocks.
    counting = gSqliteDefault;
    counting.xMalloc = sqliteMalloc;
    counting.xRealloc = sqliteRealloc;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK;
}

void traceAllocations(bool on) {
    // The environment is read on the first call only; later changes to it have no effect.
    static const bool wanted = std::getenv("VANTOREL_ALLOC_TRACE") != nullptr;
    gTrace.store(on && wanted, std::memory_order_relaxed);
}

} // namespace bench

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    note(n);
    // Reports failure by returning null instead of throwing; the attempt is counted either way.
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    note(n);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return countedAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return countedAligned(n, a);
}
// Plain free() suits every delete form here, because both malloc and aligned_alloc blocks are
// released by it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
