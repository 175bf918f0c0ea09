// Start-up: from the start of the process to its first frame presented, offscreen at
// 1920 x 1080 with the default assets: the saver's own start-up (settings, the scene's set-up,
// the context made at the first frame) in a fresh process each time. Then where that time goes:
// the same set-up through the engine's operations, each step timed, in fresh processes too.
//   bench_startup MODEL TEXTURE [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "engine/Engine3D.h"
#include "engine/pictures/Picture.h"
#include "saver/Form1Scene.h"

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

// The steps of the saver's start-up, in its order, each timed; from the entry of the process.
// The engine decodes the picture and prepares the mesh on other threads while the context is
// made; the last line times that decoding alone, after the frame, for comparison.
constexpr const char* kSteps[] = {
    "process start to main",    "scene set-up", "model read", "texture registered",
    "context (+ decode, mesh)", "first draw",   "present",    "(texture decode alone)"};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

int SplitChild(const char* model, const char* texture) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  std::string out;
  const auto step = [&] {
    const auto now = Clock::now();
    out += std::to_string(std::chrono::duration<double, std::milli>(now - last).count()) + " ";
    last = now;
  };
  out += "0 ";  // the parent knows the time before main
  Engine3D engine;
  engine.UseContextFactory([](WindowHandle) { return CreateOffscreenContext(1920, 1080); });
  engine.AttachWindow(1, -1);
  engine.SetEngineOption(1);
  Scene3D scene(engine);
  scene.SetFilterLevel(0);
  engine.ShowFps(0);
  auto mesh = scene.NewMesh("");
  step();
  mesh->LoadModelFile(model, kSaverModelLoading);
  step();
  scene.LoadTextureFile(texture, -1, -1, "T");
  Globals3D globals(engine);
  mesh->ApplyTexture(globals.TextureByName("T"), -1);
  mesh->SetLocation(0, 0, 500);
  mesh->SetOrientation(-90, 0, 0);
  step();
  engine.ClearFrame(0);
  step();
  scene.DrawScene(-1);
  step();
  engine.PresentFrame();
  step();
  if (!LoadPictureFile(texture)) return 1;
  step();
  std::fputs((out + "\n").c_str(), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}

// Runs this program again with `mode`: the milliseconds from the spawn to its first line, and
// the line.
bool Spawn(const char* self, const char* mode, char* model, char* texture, double& ms,
           std::string& line) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string modeText = mode;
  char extra[] = "-";
  char* childArgv[] = {const_cast<char*>(self), modeText.data(), model, texture, extra, nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, childArgv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return false;
  }
  char text[256] = {};
  const ssize_t got = read(fds[0], text, sizeof text - 1);
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  line = got > 0 ? text : "";
  return got > 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "--split") == 0) return SplitChild(argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup MODEL TEXTURE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    double ms = 0;
    std::string line;
    if (!Spawn(argv[0], "--child", argv[1], argv[2], ms, line) ||
        line.compare(0, 9, "presented") != 0) {
      std::fprintf(stderr, "the saver did not present a frame\n");
      return 1;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "process start to first frame presented (1920 x 1080 offscreen, default assets), %d runs\n",
      runs);
  std::printf("best %.1f ms, median %.1f ms, worst %.1f ms\n", times.front(),
              times[times.size() / 2], times.back());

  // The steps, each the median over the runs; the time before main is the spawn's total less
  // the steps the child timed.
  std::vector<std::vector<double>> steps(kStepCount);
  for (int run = 0; run < runs; ++run) {
    double ms = 0;
    std::string line;
    if (!Spawn(argv[0], "--split", argv[1], argv[2], ms, line)) return 1;
    std::vector<double> values;
    for (std::size_t at = 0; values.size() < kStepCount && at < line.size();) {
      std::size_t used = 0;
      values.push_back(std::stod(line.substr(at), &used));
      at += used;
    }
    if (values.size() != kStepCount) return 1;
    double inMain = 0;  // the child prints after its last step
    for (double v : values) inMain += v;
    values[0] = ms - inMain;
    for (int i = 0; i < kStepCount; ++i) steps[i].push_back(values[i]);
  }
  std::printf("\nwhere it goes (the same set-up through the engine, median of %d runs)\n", runs);
  for (int i = 0; i < kStepCount; ++i) std::printf("%-24s %7.1f ms\n", kSteps[i], Median(steps[i]));
  return 0;
}
