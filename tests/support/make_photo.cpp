// make_photo PATH WIDTH HEIGHT [jpeg|png|text]: writes a fixture photo for the command-line
// tests (a pattern image, or a text file that only looks like a photo by name).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixture_images.h"

int main(int argc, char** argv) {
  using namespace shrinkwell::testing;
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_photo PATH WIDTH HEIGHT [jpeg|png|text]\n");
    return 2;
  }
  const std::string kind = argc > 4 ? argv[4] : "jpeg";
  const auto image = MakePattern(std::atoi(argv[2]), std::atoi(argv[3]));
  if (kind == "png") {
    WriteBytes(argv[1], PngBytes(image, {PNG_COLOR_TYPE_RGB, 8}));
  } else if (kind == "text") {
    WriteBytes(argv[1], {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o', '\n'});
  } else {
    WriteBytes(argv[1], JpegBytes(image));
  }
  return 0;
}
