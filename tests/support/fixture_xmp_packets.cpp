#include "fixture_xmp_packets.h"

#include <nettle/md5.h>

#include <exiv2/exiv2.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

// exiv2 0.27 hands its images over in std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace shrinkwell::testing {
namespace {

constexpr char kHead[] =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n";
constexpr char kTail[] = "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";

std::string Packet(const std::string& descriptions) { return kHead + descriptions + kTail; }

// Base64 letters standing for image data, the same at every call.
std::string Base64Like(std::size_t size, unsigned seed) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(size, 'A');
  for (char& c : text) {
    seed = seed * 1103515245u + 12345u;
    c = kLetters[(seed >> 16) % 64];
  }
  return text;
}

void AppendSegment(std::vector<std::uint8_t>& out, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  if (length > 0xFFFF) throw std::invalid_argument("an APP1 segment holds at most 64 KiB");
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
  out.insert(out.end(), payload.begin(), payload.end());
}

std::string BigEndian(std::size_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

}  // namespace

std::string Md5Hex(const std::string& bytes) {
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&md5, MD5_DIGEST_SIZE, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t byte : digest) hex += {kHex[byte >> 4], kHex[byte & 15]};
  return hex;
}

XmpPacket DigikamXmp(std::size_t history_bytes) {
  const std::string history =
      history_bytes == 0
          ? std::string()
          : "  <digiKam:ImageHistory>" + Base64Like(history_bytes, 3) + "</digiKam:ImageHistory>\n";
  return {
      Packet(" <rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
             " tiff:Orientation='6' tiff:Software='digiKam-7.9.0'/>\n"
             " <rdf:Description xmlns:exif='http://ns.adobe.com/exif/1.0/'>\n"
             "  <exif:PixelXDimension>40</exif:PixelXDimension>\n"
             "  <exif:PixelYDimension>30</exif:PixelYDimension>\n"
             "  <exif:GPSLatitude>48,20.1N</exif:GPSLatitude>\n"
             "  <exif:GPSLongitude>4,37.3W</exif:GPSLongitude>\n"
             " </rdf:Description>\n"
             " <rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
             "  <xmp:Rating>5</xmp:Rating>\n"
             "  <xmp:CreatorTool>digiKam-7.9.0</xmp:CreatorTool>\n"
             "  <xmp:Label>Red</xmp:Label>\n"
             "  <xmp:Rating>4</xmp:Rating>\n"
             " </rdf:Description>\n"
             " <rdf:Description xmlns:digiKam='http://www.digikam.org/ns/1.0/'"
             " xmlns:lr='http://ns.adobe.com/lightroom/1.0/'"
             " xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' photoshop:City='Brest'>\n"
             "  <digiKam:TagsList><rdf:Seq><rdf:li>Places/Brest</rdf:li><rdf:li>Sea</rdf:li>"
             "</rdf:Seq></digiKam:TagsList>\n"
             "  <lr:hierarchicalSubject><rdf:Bag><rdf:li>Places|Brest</rdf:li><rdf:li>Sea</rdf:li>"
             "</rdf:Bag></lr:hierarchicalSubject>\n" +
             history +
             " </rdf:Description>\n"
             " <rdf:Description xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/'"
             " xmlns:stEvt='http://ns.adobe.com/xap/1.0/sType/ResourceEvent#'>\n"
             "  <xmpMM:History><rdf:Seq><rdf:li stEvt:action='saved'"
             " stEvt:softwareAgent='digiKam' stEvt:when='2023-05-01T10:00:00'/></rdf:Seq>"
             "</xmpMM:History>\n"
             " </rdf:Description>\n"),
      {}};
}

XmpPacket DarktableXmp() {
  return {Packet(" <rdf:Description rdf:about=''"
                 " xmlns:darktable='http://darktable.sf.net/'"
                 " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
                 " darktable:xmp_version='5' darktable:history_end='2' tiff:Orientation='8'>\n"
                 "  <darktable:history><rdf:Seq>\n"
                 "   <rdf:li darktable:num='0' darktable:operation='exposure'"
                 " darktable:enabled='1' darktable:params='0000000000803f'/>\n"
                 "   <rdf:li darktable:num='1' darktable:operation='filmicrgb'"
                 " darktable:enabled='1' darktable:params='gz14eJxjZGBgYGBgAAAA'/>\n"
                 "  </rdf:Seq></darktable:history>\n"
                 " </rdf:Description>\n"),
          {}};
}

XmpPacket LightroomXmp() {
  return {Packet(" <rdf:Description rdf:about=''"
                 " xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/'"
                 " xmlns:exif='http://ns.adobe.com/exif/1.0/'"
                 " crs:Version='15.0' crs:ProcessVersion='11.0' crs:Exposure2012='+0.35'"
                 " crs:Contrast2012='+12' crs:WhiteBalance='As Shot'"
                 " exif:PixelXDimension='40' exif:PixelYDimension='30'>\n"
                 "  <crs:ToneCurvePV2012><rdf:Seq><rdf:li>0, 0</rdf:li>"
                 "<rdf:li>128, 140</rdf:li><rdf:li>255, 255</rdf:li></rdf:Seq>"
                 "</crs:ToneCurvePV2012>\n"
                 " </rdf:Description>\n"),
          {}};
}

XmpPacket AppleXmp() {
  return {Packet(" <rdf:Description rdf:about=''"
                 " xmlns:exif='http://ns.adobe.com/exif/1.0/'"
                 " xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
                 " xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'"
                 " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
                 " photoshop:DateCreated='2023-05-01T10:00:00' photoshop:City='Brest'"
                 " Iptc4xmpCore:Location='Phare du Petit Minou'>\n"
                 "  <exif:ExifVersion>0232</exif:ExifVersion>\n"
                 "  <tiff:Orientation>6</tiff:Orientation>\n"
                 "  <exif:GPSLatitude>48,20.1N</exif:GPSLatitude>\n"
                 " </rdf:Description>\n"),
          {}};
}

XmpPacket ColorLabelXmp(const std::string& uri, const std::string& label) {
  return {Packet(" <rdf:Description rdf:about='' xmlns:digiKam='" + uri + "' digiKam:ColorLabel='" +
                 label + "'/>\n")};
}

XmpPacket PixelPortraitXmp(std::size_t depth_bytes) {
  const std::string extension =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:GDepth='http://ns.google.com/photos/1.0/depthmap/'"
      " xmlns:GImage='http://ns.google.com/photos/1.0/image/'"
      " GDepth:Data='" +
      Base64Like(depth_bytes, 1) + "' GImage:Data='" + Base64Like(30000, 2) + "'/></rdf:RDF></x:xmpmeta>";
  return {Packet(" <rdf:Description rdf:about=''"
                 " xmlns:GCamera='http://ns.google.com/photos/1.0/camera/'"
                 " xmlns:GDepth='http://ns.google.com/photos/1.0/depthmap/'"
                 " xmlns:GImage='http://ns.google.com/photos/1.0/image/'"
                 " xmlns:xmpNote='http://ns.adobe.com/xmp/note/'"
                 " GCamera:SpecialTypeID='com.google.android.apps.camera.gallery.specialtype."
                 "SpecialType-PORTRAIT' GDepth:Format='RangeInverse' GDepth:Near='0.25'"
                 " GDepth:Far='2.5' GDepth:Mime='image/jpeg' GImage:Mime='image/jpeg'"
                 " xmpNote:HasExtendedXMP='" +
                 Md5Hex(extension) + "'/>\n"),
          extension};
}

std::vector<std::uint8_t> WithXmpPacket(const std::vector<std::uint8_t>& photo,
                                        const std::string& packet) {
  Exiv2::Image::AutoPtr image =
      Exiv2::ImageFactory::open(photo.data(), static_cast<long>(photo.size()));
  image->readMetadata();
  image->xmpPacket() = packet;
  image->writeXmpFromPacket(true);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  std::vector<std::uint8_t> out(io.size());
  io.seek(0, Exiv2::BasicIo::beg);
  if (io.read(out.data(), static_cast<long>(out.size())) != static_cast<long>(out.size())) {
    throw std::runtime_error("the written photo could not be read back");
  }
  return out;
}

std::map<std::string, std::string> ExiftoolXmpOf(const std::vector<std::uint8_t>& file) {
  char path[] = "/tmp/shrinkwell-xmp-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) throw std::runtime_error("no temporary file for exiftool");
  const bool whole = ::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
  ::close(fd);
  std::string output;
  int status = -1;
  if (whole) {
    const std::string command = std::string("exiftool -j -G1 -struct -XMP:all '") + path + "' 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
      }
      status = ::pclose(pipe);
    }
  }
  ::unlink(path);
  // exiftool answers 1 when it finds nothing of what was asked; 127 is the shell's "missing".
  if (status == -1 || !WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
    throw std::runtime_error("exiftool failed (is libimage-exiftool-perl installed?): " + output);
  }
  std::map<std::string, std::string> tags;
  if (WEXITSTATUS(status) == 1) return tags;
  const nlohmann::json answer = nlohmann::json::parse(output);
  for (const auto& [tag, value] : answer.at(0).items()) {
    if (tag != "SourceFile")
      tags[tag] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return tags;
}

std::vector<std::uint8_t> JpegWithXmp(const std::vector<std::uint8_t>& jpeg, const XmpPacket& xmp,
                                      std::size_t chunk, const std::vector<int>& order) {
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  AppendSegment(out, std::string("http://ns.adobe.com/xap/1.0/", 29) + xmp.main);
  std::vector<int> chunks = order;
  if (order.empty()) {
    for (std::size_t i = 0; i * chunk < xmp.extension.size(); ++i) {
      chunks.push_back(static_cast<int>(i));
    }
  }
  const std::string guid = Md5Hex(xmp.extension);
  for (int i : chunks) {
    const std::size_t offset = static_cast<std::size_t>(i) * chunk;
    AppendSegment(out, std::string("http://ns.adobe.com/xmp/extension/", 35) + guid +
                           BigEndian(xmp.extension.size()) + BigEndian(offset) +
                           xmp.extension.substr(offset, chunk));
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace shrinkwell::testing
