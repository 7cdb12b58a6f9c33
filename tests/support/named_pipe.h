// A named pipe with nobody at its other end, as a hostile stand-in for a file: a reader that
// opens it and waits for a writer waits for ever.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

// Creates the pipe; false when the file system cannot hold one.
inline bool MakeNamedPipe(const std::string& path) { return mkfifo(path.c_str(), 0666) == 0; }

// Runs `call` on another thread and reports whether it returned within `limit`. A call still
// waiting by then is let through by opening the pipe's writing end for a moment, so a failing
// test ends instead of hanging.
inline bool ReturnsPromptly(const std::string& pipe, const std::function<void()>& call,
                            std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(limit) == std::future_status::ready) {
    done.get();
    return true;
  }
  const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  done.wait();
  return false;
}
