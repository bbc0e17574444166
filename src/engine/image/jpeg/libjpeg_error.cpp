#include "image/jpeg/libjpeg_error.h"

namespace shrinkwell {
namespace {

[[noreturn]] void OnLibjpegFatal(j_common_ptr cinfo) {
  LibjpegError* error = LibjpegErrorOf(cinfo);
  (*cinfo->err->format_message)(cinfo, error->message);
  std::longjmp(error->jump, 1);
}

}  // namespace

jpeg_error_mgr* LibjpegErrorManager(LibjpegError& error) {
  jpeg_error_mgr* manager = jpeg_std_error(&error.pub);
  manager->error_exit = OnLibjpegFatal;
  return manager;
}

LibjpegError* LibjpegErrorOf(j_common_ptr cinfo) {
  return reinterpret_cast<LibjpegError*>(cinfo->err);
}

}  // namespace shrinkwell
