// shrinkwell-cli: the photo shrink for servers, scripts and very large folders.
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli_options.h"
#include "cli_run.h"
#include "cli_undo.h"
#include "progress_bar.h"
#include "text_format.h"

namespace {

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Readable from the first stop on, for what waits in poll(2) rather than on photos (a watch).
int g_stop_fd = -1;

// The first Ctrl-C (or SIGTERM) stops the run after the photos already begun, and the bar
// says so at once; a second one clears the bar and ends the process by the signal. The
// signals are taken by a thread of their own that waits for them, not by a handler, so
// that what they do to the terminal goes through the bar's lock like every other write and
// nothing is drawn after the last clear. Every other thread has them blocked: call this
// before any thread is started.
void TakeStopSignalsOnAThreadOfTheirOwn() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    std::thread([signals] {
      for (;;) {
        int signal_number = 0;
        if (::sigwait(&signals, &signal_number) != 0) continue;
        if (!g_stop.exchange(true)) {
          const std::uint64_t one = 1;
          if (g_stop_fd >= 0) (void)!::write(g_stop_fd, &one, sizeof one);
          shrinkwell::cli::ShowStoppingNow();
          continue;
        }
        shrinkwell::cli::ClearBarAndEndBy(signal_number);
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the signals take their default action, ending the run at once.
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

// The walk holds two descriptors per folder level of the path it is on; very deep trees
// need more than the usual soft limit of 1024, and the hard limit is ours to take.
void RaiseOpenFileLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace shrinkwell;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const cli::ParseResult parsed = cli::ParseCliOptions(args, CurrentDirectory());
  if (!parsed.error.empty()) {
    // An argument quoted in the message may hold control bytes; the error stays one line.
    std::fprintf(stderr, "shrinkwell-cli: %s (see --help)\n", EscapeControls(parsed.error).c_str());
    return cli::kExitUsage;
  }
  const cli::CliOptions& options = parsed.options;
  if (options.action == cli::CliOptions::Action::kHelp) {
    std::fputs(cli::HelpText().c_str(), stdout);
    return cli::kExitDone;
  }
  if (options.action == cli::CliOptions::Action::kVersion) {
    std::printf("shrinkwell-cli %s\n", cli::kVersion);
    return cli::kExitDone;
  }

  // One line at a time, also into a file or a pipe: a log that is followed while it grows
  // must show every photo as it ends. A line costs nothing next to decoding a photo.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  g_stop_fd = ::eventfd(0, EFD_CLOEXEC);
  TakeStopSignalsOnAThreadOfTheirOwn();
  RaiseOpenFileLimit();
  if (options.action == cli::CliOptions::Action::kUndo) return cli::RunUndo(options, g_stop);
  return cli::RunShrink(options, g_stop, g_stop_fd);
}
