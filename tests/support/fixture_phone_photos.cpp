#include "fixture_phone_photos.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "fixture_camera_trailers.h"
#include "fixture_images.h"
#include "fixture_metadata.h"

namespace shrinkwell::testing {
namespace {

constexpr char kXmpHead[] =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
    " <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n";
constexpr char kXmpTail[] = " </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
constexpr char kNamespaces[] =
    "   xmlns:GCamera='http://ns.google.com/photos/1.0/camera/'\n"
    "   xmlns:Container='http://ns.google.com/photos/1.0/container/'\n"
    "   xmlns:Item='http://ns.google.com/photos/1.0/container/item/'\n"
    "   xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/'\n";

void AppendBe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void AppendLe32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}
void Append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

std::uint32_t Size32(std::size_t size) {
  if (size > 0xFFFFFFFFu) throw std::invalid_argument("a part of over 4 GiB");
  return static_cast<std::uint32_t>(size);
}

// A marker segment: FF `marker`, its length, `payload`.
Bytes Segment(std::uint8_t marker, const Bytes& payload) {
  if (payload.size() + 2 > 0xFFFF) throw std::invalid_argument("a segment holds at most 64 KiB");
  Bytes out = {0xFF, marker};
  AppendBe(out, Size32(payload.size() + 2), 2);
  Append(out, payload);
  return out;
}

Bytes XmpSegment(const std::string& descriptions) {
  Bytes payload;
  Append(payload, std::string("http://ns.adobe.com/xap/1.0/", 29));
  Append(payload, kXmpHead + descriptions + kXmpTail);
  return Segment(0xE1, payload);
}

// `jpeg` with `segments` right after its SOI, in their order, as a phone writes its headers:
// a JFIF APP0 the encoder put there is left out.
Bytes WithSegments(const Bytes& jpeg, const std::vector<Bytes>& segments) {
  if (jpeg.size() < 6 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::invalid_argument("no JPEG");
  std::size_t rest = 2;
  if (jpeg[2] == 0xFF && jpeg[3] == 0xE0) rest += 2 + (jpeg[4] << 8 | jpeg[5]);
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (const Bytes& segment : segments) Append(out, segment);
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(rest), jpeg.end());
  return out;
}

struct DirectoryItem {
  std::string mime;
  std::string semantic;
  std::optional<std::size_t> length;  // none: not written (Ultra HDR's Primary)
  std::optional<std::size_t> padding;  // Item:Padding; none: not written
};

std::string ContainerDirectory(const std::vector<DirectoryItem>& items) {
  std::string xml = "   <Container:Directory>\n    <rdf:Seq>\n";
  for (const DirectoryItem& item : items) {
    xml += "     <rdf:li rdf:parseType='Resource'>\n      <Container:Item Item:Mime='" + item.mime +
           "' Item:Semantic='" + item.semantic + "'";
    if (item.length) xml += " Item:Length='" + std::to_string(*item.length) + "'";
    if (item.padding) xml += " Item:Padding='" + std::to_string(*item.padding) + "'";
    xml += "/>\n     </rdf:li>\n";
  }
  return xml + "    </rdf:Seq>\n   </Container:Directory>\n";
}

std::string MotionPhotoClaims() {
  return "   GCamera:MotionPhoto='1' GCamera:MotionPhotoVersion='1'\n"
         "   GCamera:MotionPhotoPresentationTimestampUs='" +
         std::to_string(kFixtureTimestampUs) + "'";
}

struct MpEntry {
  std::uint32_t attribute;
  std::size_t size;
  std::size_t offset;  // from the MP header (the TIFF header in the primary's APP2)
};

// The APP2 segment of a Multi-Picture index: "MPF\0", a big-endian TIFF header and one IFD of
// MPFVersion, NumberOfImages and MPEntry, whose 16-byte entries follow the IFD.
Bytes MpfSegment(const std::vector<MpEntry>& entries) {
  constexpr std::uint32_t kEntriesAt = 8 + 2 + 3 * 12 + 4;
  Bytes payload = {'M', 'P', 'F', 0, 'M', 'M', 0, 42};
  AppendBe(payload, 8, 4);
  AppendBe(payload, 3, 2);
  const auto field = [&payload](unsigned tag, unsigned type, std::size_t count, Bytes value) {
    AppendBe(payload, tag, 2);
    AppendBe(payload, type, 2);
    AppendBe(payload, Size32(count), 4);
    Append(payload, value);
  };
  Bytes number;
  AppendBe(number, Size32(entries.size()), 4);
  Bytes entries_at;
  AppendBe(entries_at, kEntriesAt, 4);
  field(0xB000, 7, 4, {'0', '1', '0', '0'});          // MPFVersion, UNDEFINED
  field(0xB001, 4, 1, number);                        // NumberOfImages, LONG
  field(0xB002, 7, 16 * entries.size(), entries_at);  // MPEntry, UNDEFINED
  AppendBe(payload, 0, 4);                            // no next IFD
  for (const MpEntry& entry : entries) {
    AppendBe(payload, entry.attribute, 4);
    AppendBe(payload, Size32(entry.size), 4);
    AppendBe(payload, Size32(entry.offset), 4);
    AppendBe(payload, 0, 4);  // no dependent images
  }
  return Segment(0xE2, payload);
}

constexpr std::uint32_t kMpPrimary = 0x20030000;  // representative, baseline MP primary image
constexpr std::uint32_t kMpLargeThumbnail = 0x00010001;
constexpr std::uint32_t kMpUndefined = 0x00000000;  // an Ultra HDR gain map

// `jpeg` with `segments` and then an MPF index after them, followed by `others`: the
// primary's entry has offset 0 and the others' offsets count from the MP header.
Bytes MultiPicture(const Bytes& jpeg, std::vector<Bytes> segments,
                   const std::vector<std::pair<std::uint32_t, const Bytes*>>& others) {
  std::vector<MpEntry> entries = {{kMpPrimary, 0, 0}};
  for (const auto& [attribute, image] : others) entries.push_back({attribute, image->size(), 0});
  std::size_t header_at = 2 + 4 + 4;  // SOI, the APP2 marker and length, "MPF\0"
  for (const Bytes& segment : segments) header_at += segment.size();
  segments.push_back(MpfSegment(entries));
  const std::size_t primary_size = WithSegments(jpeg, segments).size();
  entries[0].size = primary_size;
  std::size_t at = primary_size - header_at;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    entries[i].offset = at;
    at += entries[i].size;
  }
  segments.back() = MpfSegment(entries);
  Bytes out = WithSegments(jpeg, segments);
  for (const auto& other : others) Append(out, *other.second);
  return out;
}

// Pseudo-random bytes, the same for the same seed, from `low` to `high`.
Bytes Noise(std::size_t size, unsigned seed, unsigned low = 0, unsigned high = 255) {
  Bytes bytes(size);
  for (std::uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(low + (seed >> 16) % (high - low + 1));
  }
  return bytes;
}

}  // namespace

Bytes FakeMp4(std::size_t payload, unsigned seed) {
  Bytes out;
  AppendBe(out, 24, 4);
  Append(out, std::string("ftypmp42"));
  AppendBe(out, 0, 4);
  Append(out, std::string("isommp42"));
  AppendBe(out, Size32(8 + payload), 4);
  Append(out, std::string("mdat"));
  Append(out, Noise(payload, seed));
  return out;
}

Bytes GoogleMotionPhoto(const Bytes& jpeg, const Bytes& video, const MotionLayout& layout) {
  const std::size_t length = video.size() + static_cast<std::size_t>(layout.length_error);
  const std::string xmp =
      "  <rdf:Description rdf:about=''\n" + std::string(kNamespaces) + MotionPhotoClaims() +
      ">\n" +
      ContainerDirectory({{"image/jpeg", "Primary", 0, layout.primary_padding},
                          {"video/mp4", "MotionPhoto", length, std::size_t{0}}}) +
      "  </rdf:Description>\n";
  Bytes trailer(layout.gap, 0x00);
  Append(trailer, video);
  return WithTrailer(WithSegments(jpeg, {XmpSegment(xmp)}), trailer);
}

Bytes MicroVideoPhoto(const Bytes& jpeg, const Bytes& video) {
  const std::string xmp =
      "  <rdf:Description rdf:about=''\n"
      "   xmlns:GCamera='http://ns.google.com/photos/1.0/camera/'\n"
      "   GCamera:MicroVideo='1' GCamera:MicroVideoVersion='1'\n"
      "   GCamera:MicroVideoOffset='" +
      std::to_string(video.size()) +
      "'\n"
      "   GCamera:MicroVideoPresentationTimestampUs='" +
      std::to_string(kFixtureTimestampUs) + "'/>\n";
  return WithTrailer(WithSegments(jpeg, {XmpSegment(xmp)}), video);
}

Bytes SeftPhoto(const Bytes& jpeg, const std::vector<SeftBlock>& blocks) {
  // Little-endian throughout. A data block begins with the same four bytes as its directory
  // entry (0, 0, then the type), then the name's length and the name.
  Bytes trailer;
  std::vector<std::pair<std::size_t, std::size_t>> placed;  // begin, size
  for (const SeftBlock& block : blocks) {
    placed.emplace_back(trailer.size(), 0);
    trailer.insert(trailer.end(), {0x00, 0x00, static_cast<std::uint8_t>(block.type),
                                   static_cast<std::uint8_t>(block.type >> 8)});
    AppendLe32(trailer, Size32(block.name.size()));
    Append(trailer, block.name);
    Append(trailer, block.data);
    placed.back().second = trailer.size() - placed.back().first;
  }
  Bytes directory = {'S', 'E', 'F', 'H'};
  AppendLe32(directory, 106);  // version
  AppendLe32(directory, Size32(blocks.size()));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    directory.insert(directory.end(), {0x00, 0x00, static_cast<std::uint8_t>(blocks[i].type),
                                       static_cast<std::uint8_t>(blocks[i].type >> 8)});
    // from the directory back to the block, then its size
    AppendLe32(directory, Size32(trailer.size() - placed[i].first));
    AppendLe32(directory, Size32(placed[i].second));
  }
  Append(trailer, directory);
  AppendLe32(trailer, Size32(directory.size()));
  Append(trailer, std::string("SEFT"));
  return WithTrailer(jpeg, trailer);
}

Bytes SeftMotionPhoto(const Bytes& jpeg, const Bytes& video) {
  return SeftPhoto(jpeg, {{"MotionPhoto_Data", 0x0A30, video}});
}

GainMap MakeGainMap(int primary_width, int primary_height) {
  const int width = std::max(1, primary_width / 4);
  const int height = std::max(1, primary_height / 4);
  Image pixels(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.Row(y);
    for (int x = 0; x < width; ++x) {
      const int v = 32 + x * 120 / std::max(1, width - 1) + y * 80 / std::max(1, height - 1);
      std::fill(row + x * 4, row + x * 4 + 3, static_cast<std::uint8_t>(v));
      row[x * 4 + 3] = 255;
    }
  }
  const std::string xmp =
      "  <rdf:Description rdf:about=''\n"
      "   xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/'\n"
      "   hdrgm:Version='1.0' hdrgm:GainMapMin='0' hdrgm:GainMapMax='2.3' hdrgm:Gamma='1'\n"
      "   hdrgm:OffsetSDR='0.015625' hdrgm:OffsetHDR='0.015625' hdrgm:HDRCapacityMin='0'\n"
      "   hdrgm:HDRCapacityMax='2.3' hdrgm:BaseRenditionIsHDR='False'/>\n";
  Bytes jpeg = WithSegments(JpegBytes(pixels, JpegKind::kGray, 85), {XmpSegment(xmp)});
  return {std::move(pixels), std::move(jpeg)};
}

Bytes UltraHdrPhoto(const Bytes& jpeg, const Bytes& gain_map_jpeg, const Bytes& video) {
  const bool motion = !video.empty();
  std::vector<DirectoryItem> items = {{"image/jpeg", "Primary", std::nullopt, std::nullopt},
                                      {"image/jpeg", "GainMap", gain_map_jpeg.size(), std::nullopt}};
  if (motion) {
    items = {{"image/jpeg", "Primary", 0, 0},
             {"image/jpeg", "GainMap", gain_map_jpeg.size(), 0},
             {"video/mp4", "MotionPhoto", video.size(), 0}};
  }
  const std::string xmp = "  <rdf:Description rdf:about=''\n" + std::string(kNamespaces) +
                          "   hdrgm:Version='1.0'" + (motion ? "\n" + MotionPhotoClaims() : "") +
                          ">\n" + ContainerDirectory(items) + "  </rdf:Description>\n";
  Bytes out = MultiPicture(jpeg, {XmpSegment(xmp)}, {{kMpUndefined, &gain_map_jpeg}});
  return WithTrailer(out, video);
}

Bytes MpfPreviewPhoto(const Bytes& jpeg, const Bytes& preview_jpeg) {
  return MultiPicture(jpeg, {}, {{kMpLargeThumbnail, &preview_jpeg}});
}

Bytes WithTrailer(const Bytes& jpeg, const Bytes& trailer) {
  Bytes out = jpeg;
  Append(out, trailer);
  return out;
}

Bytes UnknownTrailerBytes(std::size_t size) {
  // Never 0xFF, so that no JPEG marker or preview is found in it.
  Bytes out;
  Append(out, std::string("VNDR"));
  Append(out, Noise(size - std::min<std::size_t>(size, 4), 7, 1, 254));
  return out;
}

std::optional<PhoneLayout> PhoneLayoutNamed(const std::string& name) {
  static const std::map<std::string, PhoneLayout> kNames = {
      {"motion-google", PhoneLayout::kMotionGoogle},
      {"motion-microvideo", PhoneLayout::kMicroVideo},
      {"motion-seft", PhoneLayout::kMotionSeft},
      {"ultrahdr", PhoneLayout::kUltraHdr},
      {"ultrahdr-motion", PhoneLayout::kUltraHdrMotion},
      {"mpf-preview", PhoneLayout::kMpfPreview},
      {"trailer-unknown", PhoneLayout::kTrailerUnknown},
      {"trailer-zeros", PhoneLayout::kTrailerZeros},
      {"trailer-ff", PhoneLayout::kTrailerOnes},
      {"trailer-stray", PhoneLayout::kTrailerStray},
      {"minolta-preview", PhoneLayout::kMinoltaPreview},
      {"fotostation", PhoneLayout::kFotoStation}};
  const auto found = kNames.find(name);
  if (found == kNames.end()) return std::nullopt;
  return found->second;
}

PhonePhoto MakePhonePhoto(int width, int height, PhoneLayout layout) {
  PhonePhoto photo;
  const Bytes jpeg = JpegBytes(MakePattern(width, height));
  const bool video = layout == PhoneLayout::kMotionGoogle || layout == PhoneLayout::kMicroVideo ||
                     layout == PhoneLayout::kMotionSeft || layout == PhoneLayout::kUltraHdrMotion;
  if (video) photo.video = FakeMp4();
  if (layout == PhoneLayout::kUltraHdr || layout == PhoneLayout::kUltraHdrMotion) {
    photo.gain_map = MakeGainMap(width, height);
  }
  switch (layout) {
    case PhoneLayout::kMotionGoogle:
      photo.file = GoogleMotionPhoto(jpeg, photo.video);
      break;
    case PhoneLayout::kMicroVideo:
      photo.file = MicroVideoPhoto(jpeg, photo.video);
      break;
    case PhoneLayout::kMotionSeft:
      photo.file = SeftMotionPhoto(jpeg, photo.video);
      break;
    case PhoneLayout::kUltraHdr:
    case PhoneLayout::kUltraHdrMotion:
      photo.file = UltraHdrPhoto(jpeg, photo.gain_map.jpeg, photo.video);
      break;
    case PhoneLayout::kMpfPreview: {
      const int preview_width = std::min(width, 640);
      const int preview_height = std::max(1, height * preview_width / std::max(1, width));
      photo.preview = JpegBytes(MakePattern(preview_width, preview_height, 2));
      photo.file = MpfPreviewPhoto(jpeg, photo.preview);
      break;
    }
    case PhoneLayout::kTrailerUnknown:
      photo.file = WithTrailer(jpeg, UnknownTrailerBytes());
      break;
    case PhoneLayout::kTrailerZeros:
      photo.file = WithTrailer(jpeg, Bytes(4096, 0x00));
      break;
    case PhoneLayout::kTrailerOnes:
      photo.file = WithTrailer(jpeg, Bytes(4096, 0xFF));
      break;
    case PhoneLayout::kTrailerStray: {
      const std::string line = FormBoundaryLine();
      photo.file = WithTrailer(jpeg, Bytes(line.begin(), line.end()));
      break;
    }
    case PhoneLayout::kMinoltaPreview:
      photo.preview = JpegBytes(MakePattern(320, 240, 2));
      photo.file = MinoltaPreviewPhoto(jpeg, photo.preview);
      break;
    case PhoneLayout::kFotoStation:
      photo.preview = JpegBytes(MakePattern(320, 240, 2));
      photo.file = FotoStationPhoto(jpeg, JpegBytes(MakePattern(160, 120, 3)), photo.preview,
                                    IimDataset(2, 120, kTrailerCaption));
      break;
  }
  return photo;
}

}  // namespace shrinkwell::testing
