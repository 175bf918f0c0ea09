// Work over many items cut into ranges, each range on a thread of its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

#include "base/SystemMemory.h"

namespace kordava {

// Runs `body(begin, end, part)` over [0, n) cut into `parts` ranges, each on a thread of its own
// (the first on the caller's, which also takes the ranges of threads that cannot be started). An
// exception in any of them is thrown again here once all ended.
template <typename Body>
void InParallel(std::size_t n, std::size_t parts, Body body) {
  if (parts <= 1) {
    body(std::size_t{0}, n, std::size_t{0});
    return;
  }
  std::vector<std::exception_ptr> errors(parts);
  const auto run = [&](std::size_t part) {
    try {
      body(n * part / parts, n * (part + 1) / parts, part);
    } catch (...) {
      errors[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  try {
    threads.reserve(parts - 1);
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (const std::exception&) {
  }
  for (std::size_t part = started; part < parts; ++part) run(part);
  run(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

// Lowers `slot` to `value` where it holds more, while other threads may do the same to it.
inline void LowerTo(std::uint32_t& slot, std::uint32_t value) {
  std::atomic_ref<std::uint32_t> shared(slot);
  std::uint32_t seen = shared.load(std::memory_order_relaxed);
  while (value < seen && !shared.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

// A kind of work, by how much of it is worth a thread of its own: starting a thread costs about as
// much as preparing ten thousand faces for drawing, and the other kinds are measured against that.
enum class Work : std::size_t {
  kFaces = 10000,           // faces given normals and split corners
  kVertices = 160000,       // vertices moved, turned or measured, indices swapped
  kStlFacets = 40000,       // binary STL facets read
  kGltfItems = 50000,       // glTF vertices or triangles placed into the model's lists
  kObjBytes = 512 << 10,    // bytes of OBJ text read
  kTouchedBytes = 8 << 20,  // bytes of fresh memory touched a page at a time
};

// Threads for `amount` of work of a kind: as many as the process may run side by side, up to
// sixteen (beyond them the memory is the limit); one when the work is too small to share or the
// process has one processor, so that it then runs as serial code does.
inline std::size_t ThreadsFor(std::size_t amount, Work kind) {
  const std::size_t useful = amount / static_cast<std::size_t>(kind);
  if (useful <= 1) return 1;
  return std::clamp<std::size_t>(ProcessorsAvailable(), 1, std::min<std::size_t>(useful, 16));
}

}  // namespace kordava
