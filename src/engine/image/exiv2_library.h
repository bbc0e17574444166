// libexiv2 made safe for worker threads: started once, its log silenced, and one boundary
// where everything it throws becomes an answer.
#pragma once

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <string>

namespace shrinkwell {

// Starts the XMP toolkit with a lock around its shared namespace registry and silences
// exiv2's log (it writes to stderr from any thread). Once per process; safe from any thread;
// call before anything else of exiv2's.
void EnsureExiv2Started();

// Runs `work` (which may throw anything exiv2 or the standard library throws) and answers
// whether it returned without throwing; otherwise `error` names what was thrown, prefixed
// with `what` ("reading metadata: ...").
template <typename Work>
bool CatchExiv2(const char* what, std::string& error, Work&& work) noexcept {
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
