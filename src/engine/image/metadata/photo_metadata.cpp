#include "image/metadata/photo_metadata.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <utility>

#include "image/codec/image_decoder.h"
#include "image/metadata/exiv2_library.h"
#include "image/metadata/heif_metadata.h"
#include "image/metadata/iptc_times.h"
#include "image/metadata/jpeg_comments.h"
#include "image/metadata/jxl_metadata.h"
#include "image/metadata/jpeg_xmp.h"
#include "image/metadata/maker_note.h"
#include "image/metadata/metadata_fit.h"
#include "image/metadata/png_exif.h"
#include "image/metadata/raw_xmp.h"
#include "image/metadata/xmp_namespaces.h"

// exiv2 0.27 hands its images and streams over in std::auto_ptr (its AutoPtr types), which
// C++11 deprecated; there is no other way to hold them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace shrinkwell {
namespace {

bool HasIptcRoom(ImageFormat format) {
  return format == ImageFormat::kJpeg || format == ImageFormat::kPng ||
         format == ImageFormat::kTiff;
}

bool IsHeif(ImageFormat format) {
  return format == ImageFormat::kHeif || format == ImageFormat::kAvif;
}

// The formats whose encoder takes the metadata (EmbeddedMetadata): exiv2 0.27 writes none of
// them. JPEG XL's goes into plain 'Exif' and 'xml ' boxes.
bool EmbedsWhileEncoding(ImageFormat format) {
  return IsHeif(format) || format == ImageFormat::kJxl;
}

// exiv2's own class for the format, over the bytes in memory. The class is chosen from our
// reading of the leading bytes rather than exiv2's guess, so that only the parsers of the
// formats we decode ever see a file (none of exiv2's raw or video parsers). Null for the
// formats whose metadata is not exiv2's to read or write: HEIF and AVIF (libheif's), BMP
// and GIF (none).
Exiv2::Image::AutoPtr OpenExiv2Image(ImageFormat format, Exiv2::BasicIo::AutoPtr io) {
  switch (format) {
    case ImageFormat::kJpeg:
      return Exiv2::Image::AutoPtr(new Exiv2::JpegImage(io, false));
    case ImageFormat::kPng:
      return Exiv2::Image::AutoPtr(new Exiv2::PngImage(io, false));
    case ImageFormat::kWebp:
      return Exiv2::Image::AutoPtr(new Exiv2::WebPImage(io));
    case ImageFormat::kTiff:
      return Exiv2::Image::AutoPtr(new Exiv2::TiffImage(io, false));
    case ImageFormat::kHeif:
    case ImageFormat::kAvif:
    case ImageFormat::kBmp:
    case ImageFormat::kGif:
    case ImageFormat::kJxl:
    case ImageFormat::kUnknown:
      break;
  }
  return Exiv2::Image::AutoPtr();
}

Exiv2::BasicIo::AutoPtr MemoryOver(const std::uint8_t* bytes, std::size_t size) {
  // MemIo reads the bytes where they are and copies them only when written to.
  return Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(bytes, static_cast<long>(size)));
}

std::vector<std::uint8_t> ContentsOf(Exiv2::BasicIo& io) {
  const long size = static_cast<long>(io.size());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (io.seek(0, Exiv2::BasicIo::beg) != 0 || io.read(bytes.data(), size) != size) {
    throw std::runtime_error("the written file could not be read back");
  }
  return bytes;
}

// Undoes, when it goes, what decoding `packet` registered (see xmp_namespaces.h); the
// packet may be filled in after it is made.
struct NamespacesTakenBack {
  const std::string& packet;
  ~NamespacesTakenBack() {
    try {
      ForgetNamespacesOf(packet);
    } catch (...) {  // exiv2 names a namespace it cannot find by throwing; nothing to undo
    }
  }
};

// The IPTC block as the photo stores it, where it has one: a JPEG's in its Photoshop
// resources, a TIFF's in its IPTCNAA tag.
std::string StoredIptc(ImageFormat format, std::span<const std::uint8_t> photo,
                       const Exiv2::ExifData& exif) {
  if (format == ImageFormat::kJpeg) return JpegIptcBlock(photo);
  const auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.IPTCNAA"));
  if (format != ImageFormat::kTiff || tag == exif.end()) return {};
  std::string bytes(static_cast<std::size_t>(tag->size()), '\0');
  tag->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::bigEndian);
  return bytes;
}

// All the XMP text of a JPEG, its extension too, for the namespaces it declares.
std::string JpegXmpText(std::span<const std::uint8_t> jpeg) {
  JpegXmp xmp = ReadJpegXmp(jpeg);
  return xmp.main + xmp.extension;
}

// HEIF, AVIF and JPEG XL: reads what exiv2 reads for the other formats: the EXIF and XMP
// blocks are decoded, and a block that does not decode is set aside.
void ReadHeifItems(std::span<const std::uint8_t> photo, Exiv2::ExifData& exif, Exiv2::XmpData& xmp,
                   RawXmp& raw) {
  EmbeddedMetadata blocks;
  std::string error;
  const bool read = SniffFormat(photo) == ImageFormat::kJxl
                        ? ReadJxlMetadata(photo, blocks, error)
                        : ReadHeifMetadata(photo, blocks, error);
  if (!read) throw std::runtime_error(error);
  if (!blocks.exif.empty() &&
      Exiv2::ExifParser::decode(exif, blocks.exif.data(),
                                static_cast<std::uint32_t>(blocks.exif.size())) ==
          Exiv2::invalidByteOrder) {
    exif.clear();
  }
  const NamespacesTakenBack taken_back{blocks.xmp};
  if (!blocks.xmp.empty() && (!DeclaresOnlyKnownNamespaces(blocks.xmp) ||
                              Exiv2::XmpParser::decode(xmp, blocks.xmp) != 0)) {
    xmp.clear();
    raw.packet = blocks.xmp;
  }
}

// exiv2 rewrites the structure of the file it writes into (a TIFF's first directory, a WebP's
// header), and a hostile photo's metadata can steer it into writing one that no longer
// reads. What it wrote is kept only when it still opens as the encoded image did: the same
// stored sides, upright.
bool StillOpensAsBefore(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
  std::string ignored;
  const auto original = OpenImageDecoder(before, ignored);
  const auto written = OpenImageDecoder(after, ignored);
  return original && written && written->Info().width == original->Info().width &&
         written->Info().height == original->Info().height &&
         written->Info().orientation == Orientation::kNormal;
}

// The EXIF for the HEIF or AVIF encoder to embed; when exiv2 refuses its maker note, without
// it, said in `note`.
Exiv2::Blob EncodedForHeif(Exiv2::ExifData& exif, std::string& note) {
  Exiv2::Blob blob;
  try {
    ThrowIfMakerNoteRefused(true, exif);
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
  } catch (const Exiv2::AnyError& e) {
    if (!HasMakerNote(exif)) throw;
    DropMakerNote(exif);
    note += std::string(note.empty() ? "" : "; ") +
            "the maker note was left out: exiv2 could not write it (" + e.what() + ")";
    blob.clear();
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
  }
  return blob;
}

// For an output other than JPEG: a JPEG's comments become the XMP's dc:description when the
// photo has none; where the XMP is carried as text (RawXmp), they are left out with a note.
void CommentsIntoXmp(std::vector<std::string>& comments, Exiv2::XmpData& xmp, const RawXmp& raw,
                     std::string& note) {
  if (comments.empty()) return;
  const Exiv2::XmpKey description("Xmp.dc.description");
  if (!raw.packet.empty()) {
    note += std::string(note.empty() ? "" : "; ") +
            "its comments were left out: its XMP is carried as it was written";
  } else if (xmp.findKey(description) == xmp.end()) {
    const Exiv2::LangAltValue value("lang=x-default " + CommentsAsXmpText(comments));
    xmp.add(description, &value);
  }
  comments.clear();
}

}  // namespace

struct PhotoMetadata::Data {
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  Exiv2::IptcData iptc;
  RawXmp raw;                                  // XMP the toolkit refused, carried as text
  std::vector<std::string> comments;           // a JPEG's COM segments (jpeg_comments.h)
  ImageFormat format = ImageFormat::kUnknown;  // of the output, once fitted
  EmbeddedMetadata embedded;
  // Said once by whichever step left something out, writing too (see WriteInto).
  mutable std::string note;
};

PhotoMetadata::PhotoMetadata() : data_(std::make_unique<Data>()) {}
PhotoMetadata::~PhotoMetadata() = default;
PhotoMetadata::PhotoMetadata(PhotoMetadata&&) noexcept = default;
PhotoMetadata& PhotoMetadata::operator=(PhotoMetadata&&) noexcept = default;

PhotoMetadata PhotoMetadata::Copy() const {
  PhotoMetadata copy;
  *copy.data_ = *data_;
  return copy;
}

bool PhotoMetadata::empty() const {
  return data_->exif.empty() && data_->xmp.empty() && data_->iptc.empty() &&
         data_->raw.packet.empty() && data_->comments.empty();
}

const std::string& PhotoMetadata::note() const { return data_->note; }

namespace {

// What Read reads, as exiv2 reads it.
struct ReadBlocks {
  Exiv2::ExifData& exif;
  Exiv2::XmpData& xmp;
  Exiv2::IptcData& iptc;
  RawXmp& raw;
};

void ReadInto(std::span<const std::uint8_t> photo, ImageFormat format, ReadBlocks data) {
  if (EmbedsWhileEncoding(format)) return ReadHeifItems(photo, data.exif, data.xmp, data.raw);
  const Exiv2::Image::AutoPtr image = OpenExiv2Image(format, MemoryOver(photo.data(), photo.size()));
  if (image.get() == nullptr) throw std::runtime_error("not a photo");
  // What exiv2 registers while decoding the XMP is taken back however the read ends.
  std::string declared = format == ImageFormat::kJpeg ? JpegXmpText(photo) : std::string();
  const NamespacesTakenBack taken_back{declared};
  image->readMetadata();
  ThrowIfMakerNoteRefused(false, image->exifData());
  data.exif = std::move(image->exifData());
  data.xmp = std::move(image->xmpData());
  data.iptc = std::move(image->iptcData());
  KeepIptcTimesAsStored(StoredIptc(format, photo, data.exif), data.iptc);
  if (format == ImageFormat::kJpeg) return TakeJpegXmp(photo, data.xmp, data.raw);
  declared = image->xmpPacket();
  if ((data.xmp.empty() && RefusedByToolkit(declared)) || !DeclaresOnlyKnownNamespaces(declared)) {
    data.xmp.clear();
    data.raw.packet = declared;
  }
}

}  // namespace

bool PhotoMetadata::Read(std::span<const std::uint8_t> photo, std::string& error) {
  const ImageFormat format = SniffFormat(photo);
  if (format == ImageFormat::kBmp || format == ImageFormat::kGif) return true;
  EnsureExiv2Started();
  Data& data = *data_;
  std::vector<std::string> comments;
  if (format == ImageFormat::kJpeg) comments = ReadJpegComments(photo);
  const ReadBlocks blocks{data.exif, data.xmp, data.iptc, data.raw};
  if (!CatchExiv2("reading metadata", error, [&] { ReadInto(photo, format, blocks); })) {
    // exiv2 refuses the whole EXIF for a maker note it cannot take: the rest is read
    // without it.
    const auto without = WithoutMakerNote(photo);
    std::string ignored;
    data = Data();
    if (!without ||
        !CatchExiv2("reading metadata", ignored, [&] { ReadInto(*without, format, blocks); })) {
      data = Data();
      return false;
    }
    DropMakerNote(data.exif);  // its entry, left with no bytes
    data.note = "the maker note was left out: exiv2 could not read it (" +
                error.substr(error.find(": ") + 2) + ")";
    error.clear();
    data.comments = std::move(comments);
    return true;
  }
  data.comments = std::move(comments);
  return CatchExiv2("reading metadata", error, [&] {
    if (const auto why = WhyMakerNoteCannotGo(data.exif, photo)) {
      DropMakerNote(data.exif);
      data.note = *why;
    }
  });
}

bool PhotoMetadata::AddIptc(std::span<const std::uint8_t> iim, std::string& error) {
  if (iim.empty()) return true;
  EnsureExiv2Started();
  Exiv2::IptcData& own = data_->iptc;
  return CatchExiv2("reading the photo manager's IPTC", error, [&] {
    Exiv2::IptcData added;
    if (Exiv2::IptcParser::decode(added, iim.data(), static_cast<std::uint32_t>(iim.size())) != 0)
      throw std::runtime_error("its IPTC record is damaged");
    KeepIptcTimesAsStored({reinterpret_cast<const char*>(iim.data()), iim.size()}, added);
    Exiv2::IptcData lacking;
    for (const Exiv2::Iptcdatum& datum : added) {
      if (own.findId(datum.tag(), datum.record()) == own.end()) lacking.add(datum);
    }
    for (const Exiv2::Iptcdatum& datum : lacking) own.add(datum);
    return true;
  });
}

bool PhotoMetadata::AddCaptureTime(std::int64_t utc_millis, std::string& error) {
  Data& data = *data_;
  if (!data.raw.packet.empty()) return true;
  EnsureExiv2Started();
  return CatchExiv2("adding the capture time", error, [&] {
    for (const char* key : {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"}) {
      if (data.xmp.findKey(Exiv2::XmpKey(key)) != data.xmp.end()) return true;
    }
    if (data.exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal")) != data.exif.end()) {
      return true;
    }
    // A time before 1970 is no phone's capture time: a damaged record, left out.
    if (utc_millis < 0) return true;
    const std::time_t seconds = static_cast<std::time_t>(utc_millis / 1000);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) return true;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(utc_millis % 1000));
    data.xmp["Xmp.exif.DateTimeOriginal"] = std::string(text);
    return true;
  });
}

bool PhotoMetadata::Fit(const MetadataTarget& target, std::string& error) {
  Data& data = *data_;
  data.format = target.format;
  if (empty()) return true;
  EnsureExiv2Started();
  return CatchExiv2("preparing metadata", error, [&] {
    FitExif(data.exif, target.width, target.height, target.strip_gps);
    FitXmp(data.xmp, target.width, target.height, target.strip_gps);
    FitIptc(data.iptc, target.strip_gps);
    if (!data.raw.packet.empty()) {
      const bool fold = !data.iptc.empty() && !HasIptcRoom(target.format);
      FitRawXmp(data.raw, target, fold ? &data.iptc : nullptr, data.note);
      if (EmbedsWhileEncoding(target.format)) data.embedded.xmp = data.raw.packet;
    } else if (!HasIptcRoom(target.format)) {
      FoldIptcIntoXmp(data.iptc, data.xmp);
    }
    // After the IPTC caption, which as the photo's own description wins over its comments.
    if (target.format != ImageFormat::kJpeg) {
      CommentsIntoXmp(data.comments, data.xmp, data.raw, data.note);
    }
    if (!HasIptcRoom(target.format)) data.iptc.clear();
    if (!EmbedsWhileEncoding(target.format)) return;
    if (!data.exif.empty()) {
      const Exiv2::Blob blob = EncodedForHeif(data.exif, data.note);
      data.embedded.exif.assign(blob.begin(), blob.end());
    }
    if (!data.xmp.empty() && Exiv2::XmpParser::encode(data.embedded.xmp, data.xmp) != 0) {
      throw std::runtime_error("XMP could not be written");
    }
  });
}

const EmbeddedMetadata* PhotoMetadata::Embedded() const {
  const EmbeddedMetadata& embedded = data_->embedded;
  if (!EmbedsWhileEncoding(data_->format) || (embedded.exif.empty() && embedded.xmp.empty())) {
    return nullptr;
  }
  return &embedded;
}

bool PhotoMetadata::WriteInto(std::vector<std::uint8_t>& encoded, std::string& error) const {
  const Data& data = *data_;
  if (empty() || EmbedsWhileEncoding(data.format) || data.format == ImageFormat::kBmp) return true;
  EnsureExiv2Started();
  std::vector<std::uint8_t> written;
  const auto write = [&](const Exiv2::ExifData& exif) {
    const Exiv2::Image::AutoPtr image =
        OpenExiv2Image(data.format, MemoryOver(encoded.data(), encoded.size()));
    if (image.get() == nullptr) throw std::runtime_error("no metadata writer for this format");
    const bool png = data.format == ImageFormat::kPng;  // EXIF goes into eXIf, below
    image->setExifData(png ? Exiv2::ExifData() : exif);
    // A JPEG's XMP that is text, or too large for one segment, goes in by our own hand.
    const std::optional<JpegXmpParts> own =
        data.format == ImageFormat::kJpeg ? OwnJpegXmp(data.xmp, data.raw) : std::nullopt;
    if (own) {
      image->setXmpData(Exiv2::XmpData());
    } else if (!data.raw.packet.empty()) {
      // As the packet stands; a TIFF's writer takes it from the XMP data, the others from
      // the image.
      Exiv2::XmpData as_text;
      as_text.setPacket(data.raw.packet);
      as_text.usePacket(true);
      image->setXmpData(as_text);
      image->xmpPacket() = data.raw.packet;
      image->writeXmpFromPacket(true);
    } else {
      image->setXmpData(data.xmp);
    }
    image->setIptcData(data.iptc);
    ThrowIfMakerNoteRefused(true, exif);
    image->writeMetadata();
    written = ContentsOf(image->io());
    std::string failure;
    if (own && !InsertJpegXmp(written, own->main, own->guid, own->extension, failure)) {
      throw std::runtime_error(failure);
    }
    if (data.format == ImageFormat::kJpeg && !InsertJpegComments(written, data.comments)) {
      throw std::runtime_error("its comments found no place");
    }
    if (png && !exif.empty()) {
      Exiv2::Blob tiff;
      ThrowIfMakerNoteRefused(true, exif);
      Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, exif);
      if (!InsertPngExif(written, tiff)) throw std::runtime_error("no place for an eXIf chunk");
    }
  };
  bool ok = CatchExiv2("writing metadata", error, [&] { write(data.exif); });
  if (!ok && HasMakerNote(data.exif)) {
    // exiv2 refused the EXIF with its maker note rebuilt: the rest goes without it.
    Exiv2::ExifData without = data.exif;
    DropMakerNote(without);
    std::string ignored;
    ok = CatchExiv2("writing metadata", ignored, [&] { write(without); });
    const std::string said = "the maker note was left out: exiv2 could not write it (" +
                             error.substr(error.find(": ") + 2) + ")";
    if (ok && data.note.find(said) == std::string::npos) {
      data.note += (data.note.empty() ? "" : "; ") + said;
    }
    if (ok) error.clear();
  }
  if (!ok) return false;
  if (!StillOpensAsBefore(encoded, written)) {
    error = "writing metadata: the written file no longer reads as the image";
    return false;
  }
  encoded = std::move(written);
  return true;
}

}  // namespace shrinkwell

#pragma GCC diagnostic pop
