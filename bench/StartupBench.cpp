// Start-up: from the start of the process to its first frame presented, offscreen at
// 1920 x 1080 with the default assets: the saver's own start-up (settings, the scene's set-up,
// the context made at the first frame) in a fresh process each time.
//   bench_startup MODEL TEXTURE [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FakeHost.h"
#include "engine/Engine3D.h"
#include "saver/SaverScene.h"

extern char** environ;

namespace {

using namespace kordava;

struct NoWindow : Form1Window {
  void SetMaximized() override {}
  void Show() override {}
  void Hide() override {}
  void Unload() override {}
  bool SetTopmost() override { return true; }
  WindowHandle Handle() override { return 1; }
};

// The child: the saver's /s run; the second pump comes right after the first frame was
// presented, and ends the process with a word to the parent.
int Child(const char* model, const char* texture) {
  testing::FakeHost host;
  NoWindow window;
  NastaveniRecord record;
  Form1Scene form(host, window, record);
  host.commandLine = "/s";
  host.store.Write("Model", model);
  host.store.Write("Textura", texture);
  host.presentFiles = {model, texture};
  form.UseContextFactory([](WindowHandle) { return CreateOffscreenContext(1920, 1080); });
  host.onPump = [&] {
    if (host.pumps == 2) {
      std::fputs("presented\n", stdout);
      std::fflush(stdout);
      std::_Exit(0);
    }
  };
  try {
    form.Form_Load();
  } catch (const testing::ProcessEnded&) {
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup MODEL TEXTURE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char child[] = "--child", extra[] = "-";
    char* childArgv[] = {argv[0], child, argv[1], argv[2], extra, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, childArgv, environ) != 0) return 1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char text[32] = {};
    const ssize_t got = read(fds[0], text, sizeof text - 1);
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0 || std::strncmp(text, "presented", 9) != 0) {
      std::fprintf(stderr, "the saver did not present a frame\n");
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "process start to first frame presented (1920 x 1080 offscreen, default assets), %d runs\n",
      runs);
  std::printf("best %.1f ms, median %.1f ms, worst %.1f ms\n", times.front(),
              times[times.size() / 2], times.back());
  return 0;
}
