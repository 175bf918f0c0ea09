// Memory made ready in the heap for the drawing thread's coming allocations. A software
// renderer's first frame of a large model takes some tens of MB in small pieces on the thread
// that draws, and the first touch of each of their pages costs that thread a fault: on a virtual
// machine whose host backs the guest's memory only once it is used, microseconds a page, some
// tens of milliseconds of the first frame. Touched here beforehand on other threads, side by side
// and while the drawing thread does other work, they cost it nothing.
#pragma once

#include <cstddef>
#include <future>
#include <vector>

namespace kordava {

class WarmHeap {
 public:
  // About what a first frame of `faces` faces takes in a software renderer (it draws a large
  // model in parts of a bounded size); 0 for a model too small to gain.
  static std::size_t BytesForFaces(std::size_t faces);

  // Takes `bytes` from the calling thread's heap, in pieces small enough to come from the heap
  // itself, and starts touching them on threads of their own. Where the heap is not the GNU C
  // library's, or the process has one processor, nothing is done.
  explicit WarmHeap(std::size_t bytes);
  // Waits for the touching and gives the pieces back to the heap but for the last, which is kept
  // until this ends: the heap then keeps the others for the next allocations rather than hand
  // them back to the system.
  void Hand();
  ~WarmHeap();
  WarmHeap(const WarmHeap&) = delete;
  WarmHeap& operator=(const WarmHeap&) = delete;

 private:
  std::vector<void*> pieces_;
  std::future<void> touching_;
};

}  // namespace kordava
