#include "metadata_seeds.h"

#include <fstream>
#include <string>
#include <vector>

#include "image/codec/image_encoder.h"
#include "image/metadata/exiv2_library.h"
#include "image/metadata/jpeg_xmp.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

Exiv2::ExifData SeedExif(const char* make, const Bytes& thumbnail) {
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = make;
  exif["Exif.Image.Model"] = "Seed 1";
  exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
  exif["Exif.Image.ImageWidth"] = static_cast<std::uint32_t>(13);
  exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(13);
  exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(0xFFFF);
  exif["Exif.Photo.UserComment"] = "charset=Unicode seed";
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2964/100";
  exif["Exif.Iop.InteroperabilityIndex"] = "R98";
  if (std::string(make) == "Canon") exif["Exif.Canon.OwnerName"] = "seed";
  if (std::string(make) == "NIKON CORPORATION") exif["Exif.Nikon3.Quality"] = "FINE";
  Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), static_cast<long>(thumbnail.size()));
  return exif;
}

Exiv2::XmpData SeedXmp() {
  Exiv2::XmpData xmp;
  xmp["Xmp.xmp.Rating"] = "3";
  xmp["Xmp.tiff.Orientation"] = "6";
  xmp["Xmp.exif.GPSLatitude"] = "48,51.494N";
  xmp["Xmp.dc.description"] = "lang=x-default seed";
  xmp["Xmp.dc.subject"] = "one";
  return xmp;
}

// A packet the XMP toolkit refuses (xmp:Rating twice in one rdf:Description), with the
// properties the output changes and a location in both the attribute and the element form.
constexpr char kRefusedPacket[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
    "rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
    "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
    "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' tiff:Orientation='6' "
    "photoshop:City='Brest'><xmp:Rating>5</xmp:Rating><xmp:Rating>4</xmp:Rating>"
    "<exif:PixelXDimension>13</exif:PixelXDimension><exif:GPSLatitude>48,20.1N"
    "</exif:GPSLatitude></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

// Extended XMP: a main packet naming an extension of two segments.
void InsertExtendedXmp(Bytes& jpeg) {
  const std::string extension =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:GDepth='http://ns.google.com/photos/1.0/depthmap/' GDepth:Data='" +
      std::string(70000, 'Q') + "'/></rdf:RDF></x:xmpmeta>";
  const std::string guid = ExtensionGuid(extension);
  const std::string main =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmpNote:HasExtendedXMP='" +
      guid + "'/></rdf:RDF></x:xmpmeta>";
  std::string error;
  InsertJpegXmp(jpeg, main, guid, extension, error);
}

Bytes Contents(Exiv2::BasicIo& io) {
  Bytes bytes(io.size());
  io.seek(0, Exiv2::BasicIo::beg);
  io.read(bytes.data(), static_cast<long>(bytes.size()));
  return bytes;
}

void Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void WriteMetadataSeeds(const std::filesystem::path& folder) {
  EnsureExiv2Started();
  std::filesystem::create_directories(folder);
  Image image(13, 11);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 3);
  Bytes thumbnail;
  std::string error;
  EncodeImage(image, ImageFormat::kJpeg, thumbnail, error);
  const std::pair<const char*, ImageFormat> kinds[] = {{"jpeg", ImageFormat::kJpeg},
                                                       {"png", ImageFormat::kPng},
                                                       {"webp", ImageFormat::kWebp},
                                                       {"tiff", ImageFormat::kTiff}};
  const char* makes[] = {"Canon", "NIKON CORPORATION", "Seed Optics", "Canon"};
  for (int i = 0; i < 4; ++i) {
    Bytes bytes;
    if (!EncodeImage(image, kinds[i].second, bytes, error)) continue;
    try {
      auto file = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
      file->setExifData(SeedExif(makes[i], thumbnail));
      file->setXmpData(SeedXmp());
      Exiv2::IptcData iptc;
      iptc["Iptc.Application2.Caption"] = "seed caption";
      iptc["Iptc.Application2.Keywords"] = "seed";
      file->setIptcData(iptc);
      file->writeMetadata();
      Write(folder / kinds[i].first, Contents(file->io()));
    } catch (const Exiv2::AnyError&) {
    }
  }
  Bytes jpeg;
  if (EncodeImage(image, ImageFormat::kJpeg, jpeg, error)) {
    Bytes refused = jpeg;
    InsertJpegXmp(refused, kRefusedPacket, {}, {}, error);
    Write(folder / "jpeg-refused-xmp", refused);
    InsertExtendedXmp(jpeg);
    Write(folder / "jpeg-extended-xmp", jpeg);
  }
  EmbeddedMetadata embedded;
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, SeedExif("Seed Optics", thumbnail));
  embedded.exif.assign(blob.begin(), blob.end());
  Exiv2::XmpParser::encode(embedded.xmp, SeedXmp());
  Bytes heif;
  if (EncodeImage(image, ImageFormat::kHeif, heif, error, EncodeSettings{.metadata = &embedded}))
    Write(folder / "heif", heif);
}

}  // namespace shrinkwell
