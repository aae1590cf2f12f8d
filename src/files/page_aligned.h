#pragma once

#include <cstddef>
#include <new>

namespace bank {

// Memory that starts on a page boundary. The kernel copies a file's pages into and out of such a
// buffer page for page; a buffer that starts elsewhere splits every page's copy in two, which
// costs a large copy a tenth of its time.
template <typename T> struct PageAligned
{
    using value_type = T;
    static constexpr std::align_val_t Page{4096};

    PageAligned() = default;
    template <typename U> PageAligned(const PageAligned<U> &) noexcept {}

    T *allocate(std::size_t count)
    {
        return static_cast<T *>(::operator new(count * sizeof(T), Page));
    }
    void deallocate(T *memory, std::size_t) noexcept { ::operator delete(memory, Page); }

    template <typename U> bool operator==(const PageAligned<U> &) const noexcept { return true; }
};

} // namespace bank
