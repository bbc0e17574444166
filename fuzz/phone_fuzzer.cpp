// libFuzzer target: what a JPEG holds after its picture, on any bytes: the picture's end, the
// MPF index, a SEFT trailer and its rebuilding without the video, the phone XMP and its
// edits, and the whole weighing of a photo's parts (the gain map and a stereo pair's other eye
// decoded and reduced). A
// trailer rebuilt must read again; a packet of our own must list the items it was given.
#include <string>
#include <vector>

#include "image/jpeg_extras/jpeg_extras.h"
#include "image/jpeg_extras/mpf_index.h"
#include "image/jpeg_extras/phone_xmp.h"
#include "image/jpeg_extras/seft_trailer.h"
#include "image/jpeg/jpeg_layout.h"
#include "photo/photo_extras.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace shrinkwell;
  const std::span<const std::uint8_t> bytes(data, size);
  JpegPictureEnd(bytes);
  ReadMpfIndex(bytes);
  if (const auto seft = FindSeftTrailer(bytes, 0)) {
    const auto rest = SeftWithoutMotion(bytes.subspan(seft->begin));
    if (!rest.empty() && (!FindSeftTrailer(rest, 0) || FindSeftTrailer(rest, 0)->motion))
      __builtin_trap();
  }

  std::string packet(reinterpret_cast<const char*>(data), size);
  const PhoneXmp xmp = ReadPhoneXmp(packet);
  if (ReadPhoneXmp(PhoneXmpPacket(xmp)).items.size() != xmp.items.size()) __builtin_trap();
  SetContainerItemLength(packet, "GainMap", 12345);
  RemoveContainerItem(packet, "MotionPhoto");
  SetCameraProperty(packet, "MotionPhoto", "0");
  RemoveGainMapVersion(packet);

  ShrinkSettings settings;
  settings.m_fScale = 0.5f;
  WeighPhotoExtras(bytes, settings, PrimaryFit{.scale = 0.5}, ImageFormat::kJpeg, true);
  return 0;
}
