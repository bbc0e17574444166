// make_photo PATH WIDTH HEIGHT [KIND]: writes a fixture photo for the command-line tests: a
// pattern image as jpeg (the default) or png, a text file that only looks like a photo by
// name, or a phone photo in one of the layouts of fixture_phone_photos.h (motion-google,
// motion-microvideo, motion-seft, ultrahdr, ultrahdr-motion, mpf-preview, trailer-unknown,
// trailer-zeros, trailer-ff, trailer-stray, minolta-preview, fotostation), or a stereo
// photo of two eyes (stereo-mpo, fixture_stereo.h).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixture_images.h"
#include "fixture_phone_photos.h"
#include "fixture_stereo.h"

int main(int argc, char** argv) {
  using namespace shrinkwell::testing;
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_photo PATH WIDTH HEIGHT [jpeg|png|text|stereo-mpo|PHONE-LAYOUT]\n");
    return 2;
  }
  const std::string kind = argc > 4 ? argv[4] : "jpeg";
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  if (const auto layout = PhoneLayoutNamed(kind)) {
    WriteBytes(argv[1], MakePhonePhoto(width, height, *layout).file);
  } else if (kind == "stereo-mpo") {
    WriteBytes(argv[1], MakeStereoPhoto(width, height).file);
  } else if (kind == "png") {
    WriteBytes(argv[1], PngBytes(MakePattern(width, height), {PNG_COLOR_TYPE_RGB, 8}));
  } else if (kind == "text") {
    WriteBytes(argv[1], {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o', '\n'});
  } else if (kind == "jpeg") {
    WriteBytes(argv[1], JpegBytes(MakePattern(width, height)));
  } else {
    std::fprintf(stderr, "make_photo: unknown kind %s\n", kind.c_str());
    return 2;
  }
  return 0;
}
