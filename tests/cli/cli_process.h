// Runs shrinkwell-cli as a child process for the tests that look at what a run did.
#pragma once

#include <string>
#include <vector>

namespace shrinkwell::testing {

// Runs the tool with `args`, standard output into `out` (standard error is dropped) and
// answers its exit status, or -1 when it did not exit.
int RunCli(const std::vector<std::string>& args, const std::string& out);

// Starts the tool with `args` without waiting; answers its process id.
int StartCli(const std::vector<std::string>& args, const std::string& out);

// Waits for a process StartCli began; answers its exit status, or -1.
int WaitCli(int pid);

// The lines of a file, without their newlines.
std::vector<std::string> FileLines(const std::string& path);

}  // namespace shrinkwell::testing
