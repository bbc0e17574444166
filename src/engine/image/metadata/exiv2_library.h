// libexiv2 made safe for worker threads: started once, its log silenced, and one boundary
// where everything it throws becomes an answer and that one thread at a time goes through.
#pragma once

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <mutex>
#include <string>

namespace shrinkwell {

// Starts the XMP toolkit with a lock around its shared namespace registry, fixes the
// namespaces it knows for the rest of the process (see xmp_namespaces.h) and silences
// exiv2's log (it writes to stderr from any thread). Once per process; safe from any thread;
// call before anything else of exiv2's.
void EnsureExiv2Started();

// Held by whoever is inside CatchExiv2. The XMP toolkit keeps one namespace registry for the
// process, and parsing or writing a packet registers and looks up namespaces in it without
// the lock that exiv2 takes around its own registrations: two photos whose XMP declares a
// namespace new to the process, read at once, could lose their XMP without an error.
std::mutex& Exiv2Calls();

// Runs `work` (which may throw anything exiv2 or the standard library throws) while no other
// thread is inside exiv2 through here, and answers whether it returned without throwing;
// otherwise `error` names what was thrown, prefixed with `what` ("reading metadata: ...").
template <typename Work>
bool CatchExiv2(const char* what, std::string& error, Work&& work) noexcept {
  const std::lock_guard<std::mutex> one_at_a_time(Exiv2Calls());
  try {
    work();
    return true;
  } catch (const Exiv2::AnyError& e) {
    error = std::string(what) + ": " + e.what();
  } catch (const std::bad_alloc&) {
    error = std::string(what) + ": out of memory";
  } catch (const std::exception& e) {
    error = std::string(what) + ": " + e.what();
  } catch (...) {
    error = std::string(what) + ": unknown failure";
  }
  return false;
}

}  // namespace shrinkwell
