/*
 * Forks and execs the command-line tool, with the wait split from the start, which lets a test act
 * while the child runs; also reads a file back as lines.
 */
#include "cli_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace shrinkwell::testing {

int StartCli(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv{const_cast<char*>(SHRINKWELL_CLI)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // test process; 126 tells a failed redirect from 127, a failed exec.
    if (std::freopen(out.c_str(), "w", stdout) == nullptr) ::_exit(126);
    std::freopen("/dev/null", "w", stderr);
    ::execv(SHRINKWELL_CLI, argv.data());
    ::_exit(127);
  }
  return pid;
}

int WaitCli(int pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunCli(const std::vector<std::string>& args, const std::string& out) {
  return WaitCli(StartCli(args, out));
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace shrinkwell::testing
