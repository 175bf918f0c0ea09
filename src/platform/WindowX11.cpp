// The saver's X window: which one, its events, and what ends it.
#include "platform/WindowX11.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kordava {
namespace {

// Set by the error handler: the window (or its drawable) is gone. One window a process.
bool windowGone = false;
// GLX's first error code on the display; its errors count from there (the GLX protocol's
// numbers: BadDrawable 2, BadCurrentWindow 5, BadCurrentDrawable 11, BadWindow 12).
int glxErrorBase = -1;

bool MeansWindowGone(int code) {
  if (code == BadWindow || code == BadDrawable) return true;
  const int glx = glxErrorBase >= 0 ? code - glxErrorBase : -1;
  return glx == 2 || glx == 5 || glx == 11 || glx == 12;
}

int OnXError(Display* display, XErrorEvent* error) {
  if (MeansWindowGone(error->error_code)) {
    windowGone = true;
    return 0;
  }
  if (windowGone) return 0;  // what follows a lost window is no news
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "kordava: X error: %s (request %d)\n", text, error->request_code);
  return 0;
}

// Xlib ends the process after this returns anyway; ending it here keeps exit handlers (which
// would talk to the lost server) from running.
int OnXIoError(Display*) {
  static const char text[] = "kordava: the connection to the X server was lost\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, text, sizeof text - 1);
  std::_Exit(1);
}

std::optional<unsigned long> WindowFromEnvironment() {
  const char* text = std::getenv("XSCREENSAVER_WINDOW");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  if (*end || id == 0) {
    std::fprintf(stderr, "kordava: XSCREENSAVER_WINDOW holds \"%s\", no window; ignored\n", text);
    return std::nullopt;
  }
  return id;
}

}  // namespace

WindowX11::WindowX11(const FlagOptions& options) {
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  display_ = XOpenDisplay(nullptr);
  if (!display_) {
    const char* name = std::getenv("DISPLAY");
    throw WindowX11Error(std::string("cannot open the X display \"") + (name ? name : "") + "\"");
  }
  int glxEventBase = 0;
  if (!glXQueryExtension(display_, &glxErrorBase, &glxEventBase)) glxErrorBase = -1;
  const std::optional<unsigned long> given = options.windowId    ? options.windowId
                                             : options.ownWindow ? std::nullopt
                                                                 : WindowFromEnvironment();
  if (given) {
    window_ = *given;
  } else if (options.root && !options.ownWindow) {
    window_ = DefaultRootWindow(display_);
  } else {
    own_ = true;
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
        8,        GLX_DEPTH_SIZE,   16,           None};
    const int screen = DefaultScreen(display_);
    XVisualInfo* visual = glXChooseVisual(display_, screen, attributes);
    if (!visual) {
      XCloseDisplay(display_);
      throw WindowX11Error("the X display offers no OpenGL visual");
    }
    const Window root = RootWindow(display_, screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display_, root, visual->visual, AllocNone);
    set.background_pixel = BlackPixel(display_, screen);
    set.border_pixel = 0;
    set.event_mask = KeyPressMask | ButtonPressMask | StructureNotifyMask;
    window_ =
        XCreateWindow(display_, root, 0, 0, 1024, 768, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &set);
    XFree(visual);
    XStoreName(display_, window_, "Kordava");
    Atom deleteAtom = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteAtom, 1);
    deleteAtom_ = deleteAtom;
    return;
  }
  // Someone else's window: only what several clients may select at once (never ButtonPress),
  // so that its going away and its size reach us.
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window_, &attributes) || windowGone) {
    XCloseDisplay(display_);
    throw WindowX11Error("there is no window 0x" + [&] {
      char hex[32];
      std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(window_));
      return std::string(hex);
    }() + " to draw in");
  }
  XSelectInput(display_, window_, attributes.your_event_mask | StructureNotifyMask);
}

WindowX11::~WindowX11() {
  Disconnect();
}

void WindowX11::Disconnect() {
  if (!display_) return;
  Close();
  XCloseDisplay(display_);
  display_ = nullptr;
}

bool WindowX11::Exists() const {
  return !closed_ && !windowGone;
}

void WindowX11::Show() {
  if (own_ && Exists()) XMapRaised(display_, window_);
  XFlush(display_);
}

void WindowX11::Hide() {
  if (own_ && Exists()) XUnmapWindow(display_, window_);
}

void WindowX11::Close() {
  if (closed_) return;
  closed_ = true;
  if (own_ && !windowGone) XDestroyWindow(display_, window_);
  XFlush(display_);
}

WindowEvents WindowX11::Pump() {
  WindowEvents events;
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.xany.window != window_) continue;
    switch (event.type) {
      case KeyPress:
      case ButtonPress:
        events.input = own_;
        break;
      case ClientMessage:
        if (static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom_)
          events.closed = true;
        break;
      case DestroyNotify:
        windowGone = true;
        break;
    }
  }
  if (windowGone || StopSignalled()) events.closed = true;
  return events;
}

}  // namespace kordava
