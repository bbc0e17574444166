// libheif answers every call with a heif_error value; nothing throws through its frames.
#include "image/metadata/heif_metadata.h"

#include <cstring>
#include <vector>

#include "image/byte_order.h"
#include "image/codec/heif_library.h"

namespace shrinkwell {
namespace {

bool Failed(const heif_error& result, std::string& error) {
  if (result.code == heif_error_Ok) return false;
  error = result.message != nullptr && result.message[0] != '\0' ? result.message
                                                                 : "damaged HEIF metadata";
  return true;
}

// The first metadata item of `type` (and `content_type`, when not null); empty when none.
bool ReadItem(const heif_image_handle* handle, const char* type, const char* content_type,
              std::vector<std::uint8_t>& item, std::string& error) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
  if (count <= 0) return true;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed =
      heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
  for (int i = 0; i < listed; ++i) {
    const char* content = heif_image_handle_get_metadata_content_type(handle, ids[i]);
    if (content_type != nullptr && (content == nullptr || std::strcmp(content, content_type) != 0))
      continue;
    const std::size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
    if (size > kMaxHeifMetadataBytes) {
      error = "metadata item too large";
      return false;
    }
    item.resize(size);
    return !Failed(heif_image_handle_get_metadata(handle, ids[i], item.data()), error);
  }
  return true;
}

// An EXIF item starts with the big-endian distance from its fifth byte to the TIFF header.
std::vector<std::uint8_t> TiffPartOf(const std::vector<std::uint8_t>& item) {
  if (item.size() < 4) return {};
  const std::uint32_t skip = Be32(item.data());
  if (skip >= item.size() - 4) return {};
  return std::vector<std::uint8_t>(item.begin() + 4 + skip, item.end());
}

}  // namespace

bool ReadHeifMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& blocks,
                      std::string& error) {
  EnsureHeifStarted();
  const HeifPtr<heif_context> context(heif_context_alloc());
  if (!context) {
    error = "out of memory";
    return false;
  }
  if (Failed(heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(),
                                                        nullptr),
             error)) {
    return false;
  }
  heif_image_handle* raw_handle = nullptr;
  if (Failed(heif_context_get_primary_image_handle(context.get(), &raw_handle), error)) {
    return false;
  }
  const HeifPtr<heif_image_handle> handle(raw_handle);
  std::vector<std::uint8_t> exif, xmp;
  if (!ReadItem(handle.get(), "Exif", nullptr, exif, error) ||
      !ReadItem(handle.get(), "mime", "application/rdf+xml", xmp, error)) {
    return false;
  }
  blocks.exif = TiffPartOf(exif);
  blocks.xmp.assign(xmp.begin(), xmp.end());
  return true;
}

}  // namespace shrinkwell
