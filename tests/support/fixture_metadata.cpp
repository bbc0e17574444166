// Metadata fixtures, written with libexiv2.
#include "fixture_metadata.h"

#include <libheif/heif.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "fixture_images.h"
#include "image/codec/image_encoder.h"
#include "image/metadata/exiv2_library.h"

namespace shrinkwell::testing {
namespace {

Exiv2::ExifData FixtureExif(int width, int height, const MetadataFixture& fixture) {
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = kFixtureMake;
  exif["Exif.Image.Model"] = kFixtureModel;
  const auto orientation =
      Exiv2::Value::create(static_cast<Exiv2::TypeId>(fixture.orientation_type));
  orientation->read(std::to_string(fixture.orientation));
  exif.add(Exiv2::ExifKey("Exif.Image.Orientation"), orientation.get());
  exif["Exif.Image.ImageWidth"] = static_cast<std::uint32_t>(width);
  exif["Exif.Image.ImageLength"] = static_cast<std::uint32_t>(height);
  exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
  exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);
  exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(0xFFFF);
  exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 05:41:07";
  exif["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  exif["Exif.GPSInfo.GPSLatitude"] = kFixtureLatitude;
  exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
  exif["Exif.GPSInfo.GPSLongitude"] = "4/1 29/1 1120/100";
  if (fixture.thumbnail) {
    const std::vector<std::uint8_t> thumbnail = JpegBytes(MakePattern(32, 24, 3));
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), static_cast<long>(thumbnail.size()));
  }
  return exif;
}

// The place in words as photo managers write it into XMP, read from a packet as a file
// carries it (see kFixtureXmpPlaceKeys): the XMP toolkit keeps one prefix per namespace for
// the process, so paths inside the structures are named as it has them.
void AddXmpPlace(Exiv2::XmpData& xmp) {
  const std::string city = kFixtureCity;
  const std::string packet =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
      "rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
      "xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\" "
      "xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\" photoshop:City=\"" +
      city +
      "\" photoshop:State=\"Bretagne\" photoshop:Country=\"France\" "
      "Iptc4xmpCore:Location=\"Phare du Petit Minou\" Iptc4xmpCore:CountryCode=\"FRA\">"
      "<Iptc4xmpExt:LocationCreated><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
      "<Iptc4xmpExt:City>" +
      city +
      "</Iptc4xmpExt:City><Iptc4xmpExt:CountryName>France</Iptc4xmpExt:CountryName>"
      "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated>"
      "<Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
      "<Iptc4xmpExt:City>" +
      city +
      "</Iptc4xmpExt:City><Iptc4xmpExt:CountryName>France</Iptc4xmpExt:CountryName>"
      "<Iptc4xmpExt:GPSLatitude>48,20.1N</Iptc4xmpExt:GPSLatitude>"
      "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  Exiv2::XmpData place;
  if (Exiv2::XmpParser::decode(place, packet) != 0) throw std::runtime_error("XMP not decoded");
  for (const Exiv2::Xmpdatum& datum : place) xmp.add(datum);
}

// The same place in IPTC; see kFixtureIptcPlaceKeys.
void AddIptcPlace(Exiv2::IptcData& iptc) {
  iptc["Iptc.Application2.City"] = kFixtureCity;
  iptc["Iptc.Application2.SubLocation"] = "Phare du Petit Minou";
  iptc["Iptc.Application2.ProvinceState"] = "Bretagne";
  iptc["Iptc.Application2.CountryCode"] = "FRA";
  iptc["Iptc.Application2.CountryName"] = "France";
}

Exiv2::XmpData FixtureXmp(int width, int height, const MetadataFixture& fixture) {
  Exiv2::XmpData xmp;
  xmp["Xmp.xmp.Rating"] = kFixtureRating;
  xmp["Xmp.tiff.Orientation"] = std::to_string(fixture.orientation);
  xmp["Xmp.exif.PixelXDimension"] = std::to_string(width);
  xmp["Xmp.exif.PixelYDimension"] = std::to_string(height);
  xmp["Xmp.exif.GPSLatitude"] = "48,51.494N";
  xmp["Xmp.exif.GPSLongitude"] = "4,29.1867W";
  AddXmpPlace(xmp);
  const char* description = fixture.iptc ? fixture.xmp_description : kFixtureCaption;
  if (description != nullptr)
    xmp["Xmp.dc.description"] = std::string("lang=x-default ") + description;
  if (fixture.xmp_filler_bytes > 0) {
    xmp["Xmp.photoshop.Instructions"] = std::string(fixture.xmp_filler_bytes, 'x');
  }
  return xmp;
}

std::vector<std::uint8_t> ContentsOf(Exiv2::BasicIo& io) {
  std::vector<std::uint8_t> bytes(io.size());
  io.seek(0, Exiv2::BasicIo::beg);
  if (io.read(bytes.data(), static_cast<long>(bytes.size())) != static_cast<long>(bytes.size()))
    throw std::runtime_error("exiv2 wrote no file");
  return bytes;
}

bool IsHeif(const std::vector<std::uint8_t>& file) {
  return file.size() > 12 && std::memcmp(file.data() + 4, "ftyp", 4) == 0;
}

// exiv2 0.27 misses the items of many HEIF files; libheif reads them as viewers do.
void ReadHeifItems(const std::vector<std::uint8_t>& file, Exiv2::ExifData& exif,
                   Exiv2::XmpData& xmp) {
  const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                       heif_context_free);
  heif_image_handle* raw = nullptr;
  if (heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr)
              .code != heif_error_Ok ||
      heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok) {
    throw std::runtime_error("libheif cannot read the file");
  }
  const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
      raw, heif_image_handle_release);
  heif_item_id ids[8];
  const int count = heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), nullptr, ids, 8);
  for (int i = 0; i < count; ++i) {
    std::vector<std::uint8_t> item(heif_image_handle_get_metadata_size(handle.get(), ids[i]));
    heif_image_handle_get_metadata(handle.get(), ids[i], item.data());
    const std::string type = heif_image_handle_get_metadata_type(handle.get(), ids[i]);
    if (type == "Exif" && item.size() > 4) {
      const std::size_t skip = 4 + (item[0] << 24 | item[1] << 16 | item[2] << 8 | item[3]);
      Exiv2::ExifParser::decode(exif, item.data() + skip,
                                static_cast<std::uint32_t>(item.size() - skip));
    } else if (type == "mime") {
      Exiv2::XmpParser::decode(xmp, std::string(item.begin(), item.end()));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> WithMetadata(const std::vector<std::uint8_t>& photo, int width,
                                       int height, const MetadataFixture& fixture) {
  EnsureExiv2Started();
  auto image = Exiv2::ImageFactory::open(photo.data(), static_cast<long>(photo.size()));
  image->setExifData(FixtureExif(width, height, fixture));
  image->setXmpData(FixtureXmp(width, height, fixture));
  if (fixture.iptc) {
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Caption"] = kFixtureCaption;
    AddIptcPlace(iptc);
    image->setIptcData(iptc);
  }
  image->writeMetadata();
  return ContentsOf(image->io());
}

std::vector<std::uint8_t> HeifWithMetadata(const Image& image, ImageFormat format,
                                           const MetadataFixture& fixture) {
  EnsureExiv2Started();
  MetadataFixture in_xmp = fixture;
  in_xmp.iptc = false;
  EmbeddedMetadata embedded;
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian,
                            FixtureExif(image.width, image.height, fixture));
  embedded.exif.assign(blob.begin(), blob.end());
  if (Exiv2::XmpParser::encode(embedded.xmp, FixtureXmp(image.width, image.height, in_xmp)) != 0)
    throw std::runtime_error("XMP not encoded");
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!EncodeImage(image, format, bytes, error, EncodeSettings{0, false, &embedded}))
    throw std::runtime_error(error);
  return bytes;
}

std::string IimDataset(int record, int dataset, const std::string& value) {
  return std::string{0x1C, static_cast<char>(record), static_cast<char>(dataset),
                     static_cast<char>(value.size() >> 8), static_cast<char>(value.size())} +
         value;
}

std::vector<std::uint8_t> WithIptcBlock(const std::vector<std::uint8_t>& jpeg,
                                        const std::string& iim) {
  std::string resource = std::string("8BIM\x04\x04\0\0", 8);  // type, id, empty name
  for (int shift = 24; shift >= 0; shift -= 8) resource += static_cast<char>(iim.size() >> shift);
  resource += iim;
  if (iim.size() % 2 != 0) resource += '\0';
  const std::string payload = std::string("Photoshop 3.0\0", 14) + resource;
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  const std::size_t length = payload.size() + 2;
  out.insert(out.end(), {0xFF, 0xED, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length)});
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::map<std::string, std::string> MetadataOf(const std::vector<std::uint8_t>& file) {
  EnsureExiv2Started();
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  Exiv2::IptcData iptc;
  if (IsHeif(file)) {
    ReadHeifItems(file, exif, xmp);
  } else {
    auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    image->readMetadata();
    exif = image->exifData();
    xmp = image->xmpData();
    iptc = image->iptcData();
  }
  std::map<std::string, std::string> tags;
  for (const auto& datum : exif) tags[datum.key()] = datum.toString();
  for (const auto& datum : xmp) tags[datum.key()] = datum.toString();
  for (const auto& datum : iptc) tags[datum.key()] = datum.toString();
  return tags;
}

std::map<std::string, std::string> ExiftoolTagsOf(const std::vector<std::uint8_t>& file) {
  TempDir dir;
  const std::string path = dir.path() / "photo";
  WriteBytes(path, file);
  const std::string command = "exiftool -j -G1 -a '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("exiftool could not be started");
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  // exiftool answers 1 when it finds nothing to report, 127 from the shell when it is missing.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("exiftool failed (is libimage-exiftool-perl installed?): " + output);
  }
  const nlohmann::json answer = nlohmann::json::parse(output);
  std::map<std::string, std::string> tags;
  for (const auto& [tag, value] : answer.at(0).items()) {
    tags[tag] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return tags;
}

std::vector<std::uint8_t> ExiftoolBinaryOf(const std::vector<std::uint8_t>& file,
                                           const std::string& tag) {
  TempDir dir;
  const std::string path = dir.path() / "photo";
  WriteBytes(path, file);
  const std::string command = "exiftool -q -q -b -" + tag + " '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("exiftool could not be started");
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  const int status = ::pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    throw std::runtime_error("exiftool failed (is libimage-exiftool-perl installed?)");
  }
  return bytes;
}

}  // namespace shrinkwell::testing
