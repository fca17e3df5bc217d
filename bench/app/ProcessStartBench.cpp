// The whole process's start: the program run with --screenshot (headless) from exec to its exit
// after the first main frame is painted, dynamic loading and static initialisation included.
// Beside it, in interleaved rounds, a bare drawing program (a cairo surface, a font through
// fontconfig, a frame with text, a PNG) started the same way. A screenshot run waits at least
// 3 s for connections before it takes the picture, idle in the message wait, so its wall time
// to exit is not its start: the processes' CPU time (user and system) is compared instead, and
// the wall times are printed beside it. That wait costs CPU too (little, but not nothing), so
// the program's CPU time up to its first painted frame, which it notes in its run log at
// debug level, is printed beside the whole process's. Counters, medians of the rounds: "ratio"
// of the CPU times (target at most 2.5) with "ms" and "reference_ms"; "ratio_first_frame", the
// program's CPU to its first frame over the bare program's whole CPU (target at most 1.5), with
// "first_frame_ms" and "reference_first_frame_ms"; "ratio_wall" with "wall_ms" and
// "reference_wall_ms"; "ratio_rss" of the peak resident sizes with "rss_mib" and
// "reference_rss_mib"; "ratio_mem", the program's peak resident size over its budget "mem_mib"
// of 48 MiB (target 1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fsys = std::filesystem;

struct ProcessRun {
  bool ok = false;
  double seconds = 0;     // wall time from spawn to exit
  double cpuSeconds = 0;  // user and system time of the process
  double peakMib = 0;
};

// Starts `argv` with `env` added to this process's environment, output to /dev/null, and
// waits for it: its wall and CPU times and its peak resident size.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  for (const std::string& add : env) {
    const std::string key = add.substr(0, add.find('=') + 1);
    std::erase_if(envStrings, [&](const std::string& s) { return s.rfind(key, 0) == 0; });
    envStrings.push_back(add);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProcessRun run;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto seconds = [](const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) * 1e-6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.peakMib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

constexpr double kMemoryBudgetMib = 48;

// The CPU milliseconds the program noted at its first painted frame: the last such line of the
// run log, or a negative number when there is none.
double FirstFrameCpuMs(const fsys::path& runLog) {
  static const std::string kStep = "start-up: first frame painted: CPU ";
  std::ifstream in(runLog, std::ios::binary);
  std::string line;
  double ms = -1;
  while (std::getline(in, line)) {
    const size_t at = line.find(kStep);
    if (at != std::string::npos) ms = std::strtod(line.c_str() + at + kStep.size(), nullptr);
  }
  return ms;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  // An installation of its own, copied from the build's, that the program may change freely.
  const fsys::path scratch = fsys::temp_directory_path() / ("quelbo_bench_process_" + std::to_string(::getpid()));
  const fsys::path home = scratch / "home";
  std::error_code error;
  fsys::remove_all(scratch, error);
  fsys::create_directories(scratch);
  fsys::copy(QUELBO_INSTALLATION, home, fsys::copy_options::recursive, error);
  if (error) {
    state.SkipWithError(("cannot copy the installation: " + error.message()).c_str());
    return;
  }
  // Debug level adds the start-up's steps to the run log: a clock read at each and a few lines
  // written after the first frame.
  const std::vector<std::string> env = {"QUELBO_BACKEND=headless", "QUELBO_HOME=" + home.string(),
                                        "QUELBO_LOG_LEVEL=debug"};
  const fsys::path runLog = home / "Setting" / "runlog.dat";
  const std::vector<std::string> program = {QUELBO_PROGRAM, "--screenshot", (scratch / "program.png").string()};
  const std::vector<std::string> bare = {BARE_FRAME_PROGRAM, (scratch / "bare.png").string()};

  // One start of each first, unmeasured, so that both find their files in the page cache.
  if (!RunProcess(program, env).ok || !RunProcess(bare, env).ok) {
    fsys::remove_all(scratch, error);
    state.SkipWithError("a program did not start and exit cleanly");
    return;
  }
  std::vector<double> times, firstFrames, refTimes, walls, refWalls, rss, refRss;
  for (auto _ : state) {
    fsys::remove(runLog, error);
    const ProcessRun p = RunProcess(program, env);
    const ProcessRun r = RunProcess(bare, env);
    if (!p.ok || !r.ok) {
      state.SkipWithError("a program did not start and exit cleanly");
      break;
    }
    const double firstFrameMs = FirstFrameCpuMs(runLog);
    if (firstFrameMs < 0) {
      state.SkipWithError("the program noted no first frame in its run log");
      break;
    }
    firstFrames.push_back(firstFrameMs);
    times.push_back(p.cpuSeconds);
    refTimes.push_back(r.cpuSeconds);
    walls.push_back(p.seconds);
    refWalls.push_back(r.seconds);
    rss.push_back(p.peakMib);
    refRss.push_back(r.peakMib);
  }
  fsys::remove_all(scratch, error);
  if (state.error_occurred()) return;
  const double ms = Median(times) * 1e3, refMs = Median(refTimes) * 1e3;
  const double wallMs = Median(walls) * 1e3, refWallMs = Median(refWalls) * 1e3;
  const double mib = Median(rss), refMib = Median(refRss);
  state.counters["ms"] = ms;
  state.counters["reference_ms"] = refMs;
  state.counters["ratio"] = refMs > 0 ? ms / refMs : 0;
  state.counters["target"] = 2.5;
  const double firstFrameMs = Median(firstFrames);
  state.counters["first_frame_ms"] = firstFrameMs;
  state.counters["reference_first_frame_ms"] = refMs;
  state.counters["ratio_first_frame"] = refMs > 0 ? firstFrameMs / refMs : 0;
  state.counters["target_first_frame"] = 1.5;
  state.counters["wall_ms"] = wallMs;
  state.counters["reference_wall_ms"] = refWallMs;
  state.counters["ratio_wall"] = refWallMs > 0 ? wallMs / refWallMs : 0;
  state.counters["rss_mib"] = mib;
  state.counters["reference_rss_mib"] = refMib;
  state.counters["ratio_rss"] = refMib > 0 ? mib / refMib : 0;
  state.counters["mem_mib"] = kMemoryBudgetMib;
  state.counters["ratio_mem"] = mib / kMemoryBudgetMib;
  state.counters["target_mem"] = 1;
}
BENCHMARK(BM_ProcessStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
