/*
 * Counts heap and mutex calls per thread by defining the allocator functions, the C++ operators
 * and the pthread lock calls itself. Each replacement notes the call, then forwards to the C
 * library's implementation. Notes only count while the calling thread has a check alive, and a
 * check reports the difference between the thread's running totals and those it saved at its
 * start. In sanitizer builds the replacements are left out, so counts stay at zero and callers
 * must ask guardAvailable() first.
 */
#include "RealtimeGuard.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTOR_RTGUARD_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VANTOR_RTGUARD_DISABLED 1
#endif
#endif

namespace
{
// A depth and not a flag, so that the end of an inner check leaves the outer one counting.
thread_local int armedDepth = 0;
// Never reset, which lets checks nest: if an inner check starts after 2 allocations and 1 more
// follows, it reports 1 and the outer check 3.
thread_local vantor::rt::Counts counted;

inline void noteAlloc() noexcept
{
    if (armedDepth > 0)
        ++counted.allocations;
}
inline void noteFree(void* p) noexcept
{
    // Freeing null releases nothing, so it is not counted.
    if (p != nullptr && armedDepth > 0)
        ++counted.frees;
}
inline void noteLock() noexcept
{
    if (armedDepth > 0)
        ++counted.locks;
}
} // namespace

namespace vantor::rt
{
#ifdef VANTOR_RTGUARD_DISABLED
bool guardAvailable() noexcept { return false; }
#else
bool guardAvailable() noexcept { return true; }
#endif

ScopedRealtimeCheck::ScopedRealtimeCheck() noexcept : start(counted) { ++armedDepth; }
ScopedRealtimeCheck::~ScopedRealtimeCheck() noexcept { --armedDepth; }

Counts ScopedRealtimeCheck::counts() const noexcept
{
    Counts c;
    c.allocations = counted.allocations - start.allocations;
    c.frees = counted.frees - start.frees;
    c.locks = counted.locks - start.locks;
    return c;
}
} // namespace vantor::rt

#ifndef VANTOR_RTGUARD_DISABLED
extern "C"
{
    // The C library's own entry points; calling malloc or free from the replacements below would
    // re-enter them.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);

    void* malloc(size_t n)
    {
        noteAlloc();
        return __libc_malloc(n);
    }
    void* calloc(size_t n, size_t s)
    {
        noteAlloc();
        return __libc_calloc(n, s);
    }
    void* realloc(void* p, size_t n)
    {
        // Counts as one allocation and no free, even if the block moves.
        noteAlloc();
        return __libc_realloc(p, n);
    }
    void free(void* p)
    {
        noteFree(p);
        __libc_free(p);
    }
    int posix_memalign(void** out, size_t align, size_t n)
    {
        noteAlloc();
        void* p = __libc_memalign(align, n);
        // Failure is reported through the return value, and *out is left unwritten.
        if (p == nullptr)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }
    void* aligned_alloc(size_t align, size_t n)
    {
        noteAlloc();
        return __libc_memalign(align, n);
    }

    using LockFn = int (*)(pthread_mutex_t*);
    static LockFn realLock()
    {
        // Constant-initialised, so first use needs no hidden initialisation lock. Threads racing
        // here look up the same function, so a repeated store does no harm.
        static std::atomic<LockFn> fn { nullptr };
        LockFn f = fn.load(std::memory_order_acquire);
        if (f == nullptr)
        {
            // RTLD_NEXT searches past this definition; a plain lookup could find the replacement
            // and recurse forever.
            f = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
            fn.store(f, std::memory_order_release);
        }
        return f;
    }
    static LockFn realTryLock()
    {
        static std::atomic<LockFn> fn { nullptr };
        LockFn f = fn.load(std::memory_order_acquire);
        if (f == nullptr)
        {
            f = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
            fn.store(f, std::memory_order_release);
        }
        return f;
    }
    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        noteLock();
        return realLock()(m);
    }
    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        // An attempt counts even when the mutex is already taken.
        noteLock();
        return realTryLock()(m);
    }
}

void* operator new(std::size_t n)
{
    noteAlloc();
    // Goes straight to the C library, as malloc above would count the call twice. A size of 0
    // becomes 1 because operator new must return a non-null pointer on success.
    if (void* p = __libc_malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    noteAlloc();
    return __libc_malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a)
{
    noteAlloc();
    if (void* p = __libc_memalign(static_cast<std::size_t>(a), n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept
{
    // All the forms of delete below end here, so each counts once; memory from __libc_memalign is
    // also released by __libc_free.
    noteFree(p);
    __libc_free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
#endif
