#include "image/metadata/jpeg_location_strip.h"

#include "image/metadata/exiv2_library.h"
#include "image/metadata/metadata_fit.h"

// exiv2 0.27 hands its images over in std::auto_ptr (its AutoPtr types), which C++11
// deprecated; there is no other way to hold them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace shrinkwell {

bool StripJpegLocation(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& stripped,
                       bool& had_location, std::string& error) {
  EnsureExiv2Started();
  had_location = false;
  return CatchExiv2("dropping the location", error, [&] {
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(jpeg.data(), static_cast<long>(jpeg.size())));
    Exiv2::Image::AutoPtr image(new Exiv2::JpegImage(io, false));
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    Exiv2::XmpData xmp = image->xmpData();
    Exiv2::IptcData iptc = image->iptcData();
    const std::size_t before = exif.count() + xmp.count() + iptc.size();
    StripLocation(exif, xmp, iptc);
    had_location = exif.count() + xmp.count() + iptc.size() != before;
    if (!had_location) {
      stripped.assign(jpeg.begin(), jpeg.end());
      return;
    }
    image->setExifData(exif);
    image->setXmpData(xmp);
    image->setIptcData(iptc);
    image->writeMetadata();
    Exiv2::BasicIo& written = image->io();
    const long size = static_cast<long>(written.size());
    stripped.resize(static_cast<std::size_t>(size));
    if (written.seek(0, Exiv2::BasicIo::beg) != 0 || written.read(stripped.data(), size) != size) {
      throw std::runtime_error("the written JPEG could not be read back");
    }
  });
}

}  // namespace shrinkwell

#pragma GCC diagnostic pop
