#pragma once

// Replaces every form of the global operator new and delete of a test program with malloc and
// free, each allocation first passing through the program's own hook. Include in one source
// file of the program, after defining:
//
//     void OnAllocate(std::size_t Size);  // may throw std::bad_alloc to make the allocation fail

#include <cstdlib>
#include <new>

void OnAllocate(std::size_t Size);  // NOLINT(readability-redundant-declaration): the hook, declared for this header

namespace ReplacedNew {
inline void* Allocate(std::size_t Size) {
    OnAllocate(Size);
    if (void* P = std::malloc(Size == 0 ? 1 : Size)) return P;
    throw std::bad_alloc();
}
}  // namespace ReplacedNew

void* operator new(std::size_t Size) { return ReplacedNew::Allocate(Size); }
void* operator new[](std::size_t Size) { return ReplacedNew::Allocate(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
    try {
        return ReplacedNew::Allocate(Size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept { return operator new(Size, Tag); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
