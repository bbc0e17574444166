// A photo's EXIF, XMP and IPTC carried over to its shrunk output, through libexiv2: read
// from the photo's bytes, made true of the output (see metadata_fit.h) and written into the
// encoded output, in every format that has room for it:
//
//   JPEG, PNG, TIFF   EXIF, XMP and IPTC (in a PNG, EXIF in its eXIf chunk)
//   WebP              EXIF and XMP; IPTC goes into the XMP (IPTC Core)
//   HEIF, AVIF        EXIF and XMP, embedded by the encoder; IPTC goes into the XMP
//   JPEG XL           the same, in plain 'Exif' and 'xml ' boxes (read by jxl_metadata.h)
//   BMP               nothing (no room)
//
// No colour profile is carried: outputs are sRGB. Nothing exiv2 throws leaves this class;
// every failure is an answer with a reason. Objects are used by one thread at a time; any
// number of them may be used at once on different threads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/codec/image_encoder.h"
#include "image/image.h"

namespace shrinkwell {

// The output the metadata is fitted to.
struct MetadataTarget {
  ImageFormat format = ImageFormat::kJpeg;
  int width = 0;  // upright, as encoded
  int height = 0;
  bool strip_gps = false;  // leave the location out
};

class PhotoMetadata {
 public:
  PhotoMetadata();
  ~PhotoMetadata();
  PhotoMetadata(PhotoMetadata&&) noexcept;
  PhotoMetadata& operator=(PhotoMetadata&&) noexcept;

  // Reads the metadata of a whole photo file held in memory, by the format its leading bytes
  // name. A format that holds none (BMP, GIF) reads as empty, and so does a block exiv2 finds
  // unreadable and sets aside. Answers false, with a reason, when exiv2 cannot read the
  // file's metadata at all. `photo` need not outlive the call.
  bool Read(std::span<const std::uint8_t> photo, std::string& error);

  // Adds to what Read found the IPTC datasets of `iim` (an IIM block, as a photo manager
  // keeps after a JPEG's picture) whose dataset the photo's own IPTC lacks: the photo's own
  // stay as they are. Nothing for an empty block; false with a reason when it cannot be read.
  bool AddIptc(std::span<const std::uint8_t> iim, std::string& error);

  // Adds `utc_millis` (milliseconds since 1970, UTC) as XMP exif:DateTimeOriginal when the
  // photo states no time of capture (EXIF DateTimeOriginal, XMP exif:DateTimeOriginal or
  // photoshop:DateCreated); nothing where its XMP is carried as text. False with a reason
  // when exiv2 fails.
  bool AddCaptureTime(std::int64_t utc_millis, std::string& error);

  // A copy as it stands, for fitting to another target (Fit changes what it fits).
  PhotoMetadata Copy() const;

  // True when nothing was read, or nothing is left after Fit.
  bool empty() const;

  // Makes the metadata true of `target` and ready for its format: for HEIF and AVIF it
  // prepares what Embedded() hands to the encoder. Call once, after Read.
  bool Fit(const MetadataTarget& target, std::string& error);

  // After Fit, for HEIF and AVIF: the EXIF and XMP to pass in EncodeSettings::metadata.
  // Null for every other format and when there is nothing to embed.
  const EmbeddedMetadata* Embedded() const;

  // After Fit and encoding: writes the metadata into `encoded`, a whole file of the target's
  // format as an encoder made it. Does nothing for HEIF and AVIF (embedded while encoding),
  // BMP (no room) and when empty. Fails when exiv2 fails, or when what it wrote no longer
  // opens as the same image, upright; on failure `encoded` is as it was.
  bool WriteInto(std::vector<std::uint8_t>& encoded, std::string& error) const;

  // After Fit: what was carried other than promised, for the photo's note (an XMP packet
  // the toolkit refused, carried with a property it could not make true of the output); empty
  // when nothing was.
  const std::string& note() const;

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

}  // namespace shrinkwell
