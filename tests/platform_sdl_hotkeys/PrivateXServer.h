// A private X server (Xvfb) for the whole run of the tests of this folder; the backend then
// starts on it. Registered once, by the hot keys' test file.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

// A private X server (Xvfb) for the whole run; the backend then starts on it.
class PrivateXServer : public ::testing::Environment {
 public:
  static std::string& Display() {
    static std::string display;
    return display;
  }

  void SetUp() override {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    // Its chatter stays out of the test's output. It ends by itself when its last client,
    // this process, goes (-terminate): the window system's connections stay open until exit,
    // so the server must outlive the tests, and it cannot be left behind by a crash.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",  "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                          "tcp",   "-terminate", nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    Display() = ":" + number;
    setenv("DISPLAY", Display().c_str(), 1);
    setenv("QUELBO_BACKEND", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }

 private:
  pid_t pid_ = -1;
};
