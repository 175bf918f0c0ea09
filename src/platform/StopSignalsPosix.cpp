// The stop signals and the grace they give the frame loop.
#include "platform/StopSignalsPosix.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace kordava {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
// A stop signal gives the frame loop this long to end the saver cleanly; a load (a large model,
// a slow disk) that keeps it from its next frame is not waited for. Nothing is lost: the saver
// keeps nothing to save, and the display server frees what the connection held.
constexpr long kStopGraceNanoseconds = 250'000'000;
timer_t stopTimer{};
volatile std::sig_atomic_t stopTimerArmable = 0;  // from its making until the process ends itself
volatile std::sig_atomic_t wakeFd = -1;

void OnStopSignal(int) {
  if (wakeFd >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(wakeFd, &byte, 1);
    errno = saved;
  }
  if (stopSignal) return;
  stopSignal = 1;
  if (stopTimerArmable) {
    itimerspec due{};
    due.it_value.tv_nsec = kStopGraceNanoseconds;
    timer_settime(stopTimer, 0, &due, nullptr);
  }
}

void OnStopOverdue(int) {
  _exit(0);
}

}  // namespace

void InstallStopSignals() {
  const auto handle = [](int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  };
  handle(SIGALRM, OnStopOverdue);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  stopTimerArmable = timer_create(CLOCK_MONOTONIC, &event, &stopTimer) == 0;
  handle(SIGTERM, OnStopSignal);
  handle(SIGINT, OnStopSignal);
}

void StopSignalsHandled() {
  if (!stopTimerArmable) return;
  stopTimerArmable = 0;
  const itimerspec never{};
  timer_settime(stopTimer, 0, &never, nullptr);
}

bool StopSignalled() {
  return stopSignal != 0;
}

void WakeOnStopSignal(int fd) {
  wakeFd = fd;
}

}  // namespace kordava
