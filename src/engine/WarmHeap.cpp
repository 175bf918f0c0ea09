#include "engine/WarmHeap.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/SystemMemory.h"
#include "engine/Parallel.h"

namespace kordava {
namespace {

// Below the smallest size the C library hands to the system's own mappings, so that each piece
// comes from the heap, which keeps it once freed.
constexpr std::size_t kPiece = 64 << 10;
constexpr std::size_t kPage = 4096;

}  // namespace

std::size_t WarmHeap::BytesForFaces(std::size_t faces) {
  // Measured with Mesa's software renderer: 30-90 bytes a face up to a few million faces, and no
  // more than about 70 MB for any model, as it bins a frame's faces in parts of a bounded size.
  constexpr std::size_t kPerFace = 48, kMost = 64 << 20, kLeast = 8 << 20;
  const std::size_t bytes = std::min(faces * kPerFace, kMost);
  return bytes < kLeast ? 0 : bytes;
}

#if defined(__GLIBC__)

WarmHeap::WarmHeap(std::size_t bytes) {
  // With one processor there is no other to touch them while the drawing thread works.
  if (ProcessorsAvailable() < 2) return;
  pieces_.reserve(bytes / kPiece);
  for (std::size_t i = 0; i < bytes / kPiece; ++i) {
    void* piece = std::malloc(kPiece);
    if (!piece) break;
    pieces_.push_back(piece);
  }
  if (pieces_.empty()) return;
  // A byte a page: the system then backs the page, which is all that is wanted of it.
  const auto touch = [this] {
    InParallel(pieces_.size(), ThreadsFor(pieces_.size() * kPiece, Work::kTouchedBytes),
               [this](std::size_t begin, std::size_t end, std::size_t) {
                 for (std::size_t i = begin; i < end; ++i)
                   for (std::size_t at = 0; at < kPiece; at += kPage)
                     static_cast<volatile char*>(pieces_[i])[at] = 0;
               });
  };
  try {
    touching_ = std::async(std::launch::async, touch);
  } catch (const std::system_error&) {
    // No thread to spare: the pieces go back untouched.
  }
}

void WarmHeap::Hand() {
  if (touching_.valid()) touching_.wait();
  for (std::size_t i = 0; i + 1 < pieces_.size(); ++i) std::free(pieces_[i]);
  if (!pieces_.empty()) pieces_.erase(pieces_.begin(), pieces_.end() - 1);
}

WarmHeap::~WarmHeap() {
  Hand();
  for (void* piece : pieces_) std::free(piece);
}

#else

WarmHeap::WarmHeap(std::size_t) {}
void WarmHeap::Hand() {}
WarmHeap::~WarmHeap() = default;

#endif

}  // namespace kordava
