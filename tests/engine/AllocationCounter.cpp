// Allocation counting for the real-time tests: the runner replaces the C allocator's entry
// points (and with them operator new and delete, which call malloc and free) by thin forwarders
// to glibc that bump a per-thread counter while counting is switched on for that thread. Freeing
// counts too: the render must no more give memory back than take it. Sanitizers bring their own
// allocator, so under them the hooks are left out and counting is reported as unavailable.
#include "engine/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define SCRIBTONE_COUNT_ALLOCATIONS 1
#else
 #define SCRIBTONE_COUNT_ALLOCATIONS 0
#endif

namespace
{
    // Constant-initialised thread locals of the executable: reading them never allocates.
    thread_local bool counting = false;
    thread_local long allocations = 0;

    inline void noteAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }
}

#if SCRIBTONE_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)                  { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)    { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size)        { noteAllocation(); return __libc_realloc (p, size); }
    void free (void* p)                         { if (p != nullptr) noteAllocation(); __libc_free (p); }
    void* memalign (size_t alignment, size_t size)       { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size)  { noteAllocation(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }
}
#endif

ScopedAllocationCount::ScopedAllocationCount()
    : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = wasCounting;
}

long ScopedAllocationCount::get() const noexcept
{
    return allocations - startCount;
}

bool ScopedAllocationCount::isAvailable() noexcept
{
    return SCRIBTONE_COUNT_ALLOCATIONS != 0;
}
