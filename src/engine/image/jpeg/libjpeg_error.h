// The one libjpeg error manager, shared by every libjpeg handle the engine drives (the
// decoder, the encoder, the gain map's compressor). A fatal error copies libjpeg's message
// onto the handle's own manager, so that it stays with its photo, and longjmps back to the
// setjmp of the small C-style function that called libjpeg: each caller keeps its setjmp
// there, and nothing with a destructor lives in a frame the jump skips.
#pragma once

// <cstdio> before jpeglib.h, which uses FILE without including it.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace shrinkwell {

struct LibjpegError {
  jpeg_error_mgr pub;  // first, so that cinfo->err can be cast back
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Readies `error` as libjpeg's standard manager whose fatal errors jump (see above), for
// `cinfo->err`. A caller that extends the manager keeps LibjpegError first in its own.
jpeg_error_mgr* LibjpegErrorManager(LibjpegError& error);

// The manager `cinfo` reports to.
LibjpegError* LibjpegErrorOf(j_common_ptr cinfo);

}  // namespace shrinkwell
