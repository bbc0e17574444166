#include "conflict_words.h"

namespace shrinkwell::cli {

// No default: a conflict the engine adds does not build until it has its words here.
std::string ConflictWords(ChoiceConflict conflict) {
  switch (conflict) {
    case ChoiceConflict::kQualityOutOfRange:
      return "the quality must be from 1 to 100";
    case ChoiceConflict::kFormatWithOverwrite:
      return "--format does not go with --overwrite";
    case ChoiceConflict::kOutputFolderWithOverwrite:
      return "--output does not go with --overwrite";
    case ChoiceConflict::kTrashWithoutOverwrite:
      return "--trash goes only with --overwrite";
    case ChoiceConflict::kStripGpsWithoutMetadata:
      return "--strip-gps goes only with --keep-metadata";
    case ChoiceConflict::kNegativeSize:
      return "sides and sizes asked for must be positive";
    case ChoiceConflict::kLongSideAndFit:
      return "--long-side and --fit cannot be used together: both set the new sides";
    case ChoiceConflict::kFitWithoutBothSides:
      return "a box to fit in needs a width and a height";
    case ChoiceConflict::kShrinkWithoutSizeLimit:
      return "--max-size-shrink goes only with --max-size";
    case ChoiceConflict::kSizeLimitOverLossless:
      return "a size limit needs outputs with a quality to search, and overwritten PNG, TIFF, "
             "BMP and GIF photos keep their lossless format; leave them out of the extensions";
    case ChoiceConflict::kTargetOutOfRange:
      return "the target score must be from " + std::to_string(kMinTargetScore) + " to 100";
    case ChoiceConflict::kTargetWithQuality:
      return "--target and --quality cannot be used together: both set the quality";
    case ChoiceConflict::kTargetOverLossless:
      return "a target score needs outputs with a quality to search, and overwritten PNG, "
             "TIFF, BMP and GIF photos keep their lossless format; leave them out of the "
             "extensions";
    case ChoiceConflict::kShardOutOfRange:
      return "a shard I/N needs 0 <= I < N";
    case ChoiceConflict::kLosslessWithPixelChoices:
      return "--lossless-jxl keeps every pixel: --scale, --long-side, --fit, --max-size, "
             "--quality, --format and --effort do not apply";
    case ChoiceConflict::kRestoreWithOutputChoices:
      return "--restore-jpeg gives back the JPEGs as they were: it goes with no option of how "
             "outputs are made or where they go";
  }
  return "these choices do not go together";
}

}  // namespace shrinkwell::cli
