/*
 * Lists what a HEIF file attaches to its primary image, so that a caller can tell what would be
 * lost. ReadHeifAuxiliary opens the file with libheif and collects a depth map count and type
 * names without decoding any pixels; OnlyGainMaps then judges that list. A file that cannot be
 * opened gives the same empty result as one with no extras.
 */
#include "image/codec/heif_auxiliary.h"

#include <algorithm>

#include "image/codec/heif_library.h"

namespace shrinkwell {

bool HeifAuxiliary::OnlyGainMaps() const {
  // all_of is true for an empty list, hence the separate test for one.
  return depth_maps == 0 && !types.empty() &&
         std::all_of(types.begin(), types.end(), [](const std::string& type) {
           return type.find("hdrgainmap") != std::string::npos ||
                  type.find("gainmap") != std::string::npos;
         });
}

HeifAuxiliary ReadHeifAuxiliary(std::span<const std::uint8_t> bytes) {
  HeifAuxiliary found;
  // Bytes 4 to 7 of a HEIF file name its first box, so other formats leave before libheif is
  // started.
  if (bytes.size() < 12 || std::string_view(reinterpret_cast<const char*>(bytes.data()) + 4, 4) != "ftyp")
    return found;
  EnsureHeifStarted();
  HeifPtr<heif_context> context(heif_context_alloc());
  if (!context || heif_context_read_from_memory_without_copy(context.get(), bytes.data(),
                                                             bytes.size(), nullptr)
                          .code != heif_error_Ok) {
    return found;
  }
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
    return found;
  HeifPtr<heif_image_handle> handle(primary);
  found.depth_maps = heif_image_handle_get_number_of_depth_images(primary);
  // Depth maps are counted above, and leaving them out here avoids counting them twice.
  const int filter = LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA | LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH;
  const int count = heif_image_handle_get_number_of_auxiliary_images(primary, filter);
  if (count <= 0) return found;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed = heif_image_handle_get_list_of_auxiliary_image_IDs(primary, filter, ids.data(), count);
  for (int i = 0; i < listed; ++i) {
    heif_image_handle* aux = nullptr;
    if (heif_image_handle_get_auxiliary_image_handle(primary, ids[i], &aux).code != heif_error_Ok) {
      // An image that cannot be read is still listed, so Empty and OnlyGainMaps both answer false
      // for it.
      found.types.emplace_back("unknown");
      continue;
    }
    HeifPtr<heif_image_handle> aux_handle(aux);
    const char* type = nullptr;
    if (heif_image_handle_get_auxiliary_type(aux, &type).code == heif_error_Ok && type != nullptr) {
      found.types.emplace_back(type);
      heif_image_handle_free_auxiliary_types(aux, &type);
    } else {
      found.types.emplace_back("unknown");
    }
  }
  return found;
}

}  // namespace shrinkwell
