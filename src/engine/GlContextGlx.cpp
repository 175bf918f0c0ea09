// OpenGL on an X window through GLX: a context from the window's own visual, swap control where
// GLX offers it, and a sleep between frames where it does not (Xvfb and other servers without
// vertical sync), so the model turns as fast as on a 60 Hz display and the processor rests.
#include <GL/glx.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/Engine3D.h"
#include "engine/GlContext.h"

namespace kordava {
namespace {

using Clock = std::chrono::steady_clock;
using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);

constexpr std::chrono::microseconds kDefaultPeriod{16'667};  // 60 frames a second

// Matches whole words in a space-separated list: GLX_EXT_swap_control is not found inside
// GLX_EXT_swap_control_tear. A null list gives false.
bool HasExtension(const char* list, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* at = list; at && (at = std::strstr(at, name)); at += length)
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

template <typename Proc>
Proc Lookup(const char* name) {
  // GLX may return an address even for a function the driver lacks, so callers check the extension
  // list first and do not rely on null.
  return reinterpret_cast<Proc>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

class GlxContext final : public GlContext {
 public:
  GlxContext(Display* display, Window window, std::function<bool()> windowExists,
             std::optional<long> delayMicroseconds)
      : display_(display), window_(window), windowExists_(std::move(windowExists)) {
    // A given delay outranks vertical sync in Pace; one of 0 or less turns the sleeping off.
    if (delayMicroseconds) delay_ = std::chrono::microseconds(*delayMicroseconds);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window_, &attributes))
      throw EngineError("the window to draw in does not exist");
    XVisualInfo wanted{};
    // The attributes carry a Visual, while the GLX calls below want an XVisualInfo, so the visual
    // is looked up again by its id.
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(display_, VisualIDMask, &wanted, &count);
    if (!visual) throw EngineError("the window's visual is unknown");
    int useGl = 0, doubleBuffer = 0;
    // A nonzero result means the query itself failed. The visual list belongs to this constructor,
    // so each way out from here frees it.
    if (glXGetConfig(display_, visual, GLX_USE_GL, &useGl) != 0 || !useGl) {
      XFree(visual);
      throw EngineError("the window's visual has no OpenGL");
    }
    glXGetConfig(display_, visual, GLX_DOUBLEBUFFER, &doubleBuffer);
    doubleBuffered_ = doubleBuffer != 0;
    context_ = glXCreateContext(display_, visual, nullptr, True);
    XFree(visual);
    if (!context_) throw EngineError("no OpenGL context for the window");
    if (!glXMakeCurrent(display_, window_, context_)) {
      glXDestroyContext(display_, context_);
      throw EngineError("the OpenGL context cannot draw in the window");
    }
    // The EXT function is preferred and sets the interval for a given drawable; the MESA one acts
    // on the current context, which is why the context was made current above. With neither, both
    // pointers stay null and Pace keeps the time.
    const char* extensions =
        glXQueryExtensionsString(display_, XScreenNumberOfScreen(attributes.screen));
    if (HasExtension(extensions, "GLX_EXT_swap_control"))
      swapExt_ = Lookup<SwapIntervalExt>("glXSwapIntervalEXT");
    else if (HasExtension(extensions, "GLX_MESA_swap_control"))
      swapMesa_ = Lookup<SwapIntervalMesa>("glXSwapIntervalMESA");
    next_ = Clock::now();
  }
  ~GlxContext() override {
    // GLX does not destroy a context while it is current, so it is released first.
    glXMakeCurrent(display_, None, nullptr);
    glXDestroyContext(display_, context_);
  }
  bool Usable() const override { return windowExists_(); }
  // When the query fails, width and height keep the values the caller passed in.
  void DrawableSize(int& width, int& height) override {
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    if (XGetGeometry(display_, window_, &root, &x, &y, &w, &h, &border, &depth)) {
      width = static_cast<int>(w);
      height = static_cast<int>(h);
    }
  }
  bool MakeCurrent() override { return glXMakeCurrent(display_, window_, context_) != False; }
  void Present() override {
    // A single-buffered window has nothing to swap; the flush sends the drawing commands on their
    // way.
    if (doubleBuffered_)
      glXSwapBuffers(display_, window_);
    else
      glFlush();
    Pace();
  }
  void SetSwapInterval(int interval) override {
    if (swapExt_) swapExt_(display_, window_, interval);
    if (swapMesa_) swapMesa_(static_cast<unsigned int>(interval));
    // Set only when a swap function exists and the interval is positive, because Pace then leaves
    // the waiting to the swap. Until this is called, frames are paced at the default period.
    synced_ = interval > 0 && (swapExt_ || swapMesa_);
  }

 private:
  // Sleeps until the next frame is due; a frame that came late starts the count anew rather
  // than hurrying the ones after it.
  void Pace() {
    // The caller's delay comes first, then no sleep when the swap waits, then 60 frames a second.
    const auto period = delay_ ? *delay_ : synced_ ? std::chrono::microseconds(0) : kDefaultPeriod;
    if (period.count() <= 0) return;
    next_ += period;
    const auto now = Clock::now();
    // A frame less than one period late keeps the schedule. With a period of 20 ms and a frame due
    // at 100, one presented at 110 does not sleep and the next is due at 120; one presented at 150
    // restarts the count from 150.
    if (next_ < now - period) next_ = now;
    std::this_thread::sleep_until(next_);
  }

  // Borrowed from the caller and not closed here, so the connection must outlive this context.
  Display* display_;
  Window window_;
  std::function<bool()> windowExists_;
  GLXContext context_ = nullptr;
  bool doubleBuffered_ = false;
  SwapIntervalExt swapExt_ = nullptr;
  SwapIntervalMesa swapMesa_ = nullptr;
  bool synced_ = false;
  std::optional<std::chrono::microseconds> delay_;
  Clock::time_point next_;
};

}  // namespace

std::unique_ptr<GlContext> CreateGlxContext(_XDisplay* display, WindowHandle window,
                                            std::function<bool()> windowExists,
                                            std::optional<long> delayMicroseconds) {
  return std::make_unique<GlxContext>(display, static_cast<Window>(window), std::move(windowExists),
                                      delayMicroseconds);
}

}  // namespace kordava
