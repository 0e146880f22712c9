#pragma once
#include <cstdint>

// Realtime-safety guard for tests.
//
// Linking vantor_rtguard replaces malloc, calloc, realloc, free, every operator new and
// delete, and pthread_mutex_lock / trylock in the whole test process (including
// plug-ins it loads, because the test executable exports the symbols). While a
// ScopedRealtimeCheck lives on a thread, every such call from that thread is counted.
namespace vantor::rt
{
struct Counts
{
    std::uint64_t allocations = 0;
    std::uint64_t frees = 0;
    std::uint64_t locks = 0;

    bool clean() const noexcept { return allocations == 0 && frees == 0 && locks == 0; }
};

// True when the interposer is active in this binary (false under sanitizers, which
// own the allocator themselves).
bool guardAvailable() noexcept;

class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck() noexcept;
    ~ScopedRealtimeCheck() noexcept;
    ScopedRealtimeCheck(const ScopedRealtimeCheck&) = delete;
    ScopedRealtimeCheck& operator=(const ScopedRealtimeCheck&) = delete;

    // What was counted on this thread since construction.
    Counts counts() const noexcept;

private:
    Counts start;
};
} // namespace vantor::rt
