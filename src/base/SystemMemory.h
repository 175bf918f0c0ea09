// The machine's memory and processors: how much memory there is, for refusing models that could
// not be held, how large lists are best laid out in it, and how many processors a load may use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kordava {

// The installed physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

// The processors this process may run on, at least 1: its affinity mask (which taskset, a
// container or a power plan may narrow below the machine's count), or the machine's count where
// the system does not say.
std::size_t ProcessorsAvailable();

// Asks for the memory from `data` on for `bytes` to be backed by large pages where the system
// offers them, so that its first touch costs one fault a few megabytes rather than one a page.
// Call it before the memory is first written; where there are none, it does nothing.
void PreferLargePages(void* data, std::size_t bytes);

// Hands memory freed by the program back to the system where the allocator keeps it for later
// (large lists freed after a load would otherwise still count against the process).
void ReturnFreedMemory();

// Makes a list's new items without writing them (as `new T` does), so that growing a list of
// numbers costs no pass over memory that its items are about to overwrite.
template <typename T>
struct UnwrittenAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };
  UnwrittenAllocator() = default;
  template <typename U>
  UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// The lists of a model and of its arrays: a vector whose `resize(n)` grows it by n unwritten
// items (`resize(n, value)` still writes `value`), so that the threads that then fill its ranges
// touch its pages first and share the system's cost of clearing them, which a vector's own
// zeroing would leave to the one thread that grows it.
template <typename T>
using FillList = std::vector<T, UnwrittenAllocator<T>>;

// A list holds the same items as a plain vector.
template <typename T>
bool operator==(const FillList<T>& list, const std::vector<T>& items) {
  return std::equal(list.begin(), list.end(), items.begin(), items.end());
}

// Makes room for `count` items in the empty `list`, in large pages where there are any.
template <typename T, typename Allocator>
void ReserveInLargePages(std::vector<T, Allocator>& list, std::size_t count) {
  list.reserve(count);
  PreferLargePages(list.data(), count * sizeof(T));
}
// The same, with `count` items of `value`.
template <typename T, typename Allocator>
void ResizeInLargePages(std::vector<T, Allocator>& list, std::size_t count, T value = T{}) {
  ReserveInLargePages(list, count);
  list.resize(count, value);
}
// The same, with `count` unwritten items, for the threads that fill them.
template <typename T>
void ResizeUnwritten(FillList<T>& list, std::size_t count) {
  ReserveInLargePages(list, count);
  list.resize(count);
}

// A list of `count` items left unwritten, in large pages where there are any: the threads that
// fill it touch its pages first and so share the system's cost of clearing them, which a list
// made with its items would leave to the one thread that makes it.
template <typename T>
class ScratchList {
 public:
  ScratchList() = default;
  explicit ScratchList(std::size_t count)
      : items_(std::make_unique_for_overwrite<T[]>(count)), count_(count) {
    PreferLargePages(items_.get(), count * sizeof(T));
  }
  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  T* data() { return items_.get(); }
  const T* data() const { return items_.get(); }
  T* begin() { return items_.get(); }
  T* end() { return items_.get() + count_; }
  std::size_t size() const { return count_; }

 private:
  std::unique_ptr<T[]> items_;
  std::size_t count_ = 0;
};

}  // namespace kordava
