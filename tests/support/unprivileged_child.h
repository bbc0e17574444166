// Runs a test body in a child process that is no longer root (where the tests run as root),
// so that permissions and resource limits apply to it as they would to a user.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace shrinkwell::testing {

// Answers the child's exit status: what `body` returned, 99 when the child could not give
// up root, 100 when it did not exit normally.
template <typename Body>
int InUnprivilegedChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace shrinkwell::testing
