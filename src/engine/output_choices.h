// The choices an output is made by, as one value: held by the settings (ShrinkSettings is
// one) and recorded in the stamp of every output (image/stamp/output_stamp.h), so that a
// later run asking otherwise redoes the photo instead of passing it by as up to date. A new
// choice that changes an output's bytes becomes one field here, one line in
// VisitEncodingChoices (output_choices.cpp) with its default in the text left out, and its
// flag and control in the fronts; the stamp, the up-to-date judgement and the settings then
// follow by themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shrinkwell {

// The format of outputs written beside the photo or into an output folder. Over the photo,
// the photo keeps the format its own extension names.
enum class OutputFormat { kJpeg, kWebp, kAvif, kJxl };

// How hard the JPEG and JPEG XL encoders work for fewer bytes at the same look.
enum class EncodeEffort { kDefault, kMax };

// The chroma of JPEG outputs: halved both ways (4:2:0), whole (4:4:4), or as the photo has
// it (a JPEG's whole chroma stays whole, subsampled chroma is written 4:2:0; other formats
// hold whole chroma).
enum class ChromaChoice { k420, k444, kKeep };

struct OutputChoices {
  float m_fScale = 1.0f;
  // Sides asked for instead of m_fScale: the long side at most m_nLongSide, or the photo
  // within m_nFitWidth x m_nFitHeight; aspect kept, never enlarged. At most one of the two;
  // 0: not asked.
  std::int32_t m_nLongSide = 0;
  std::int32_t m_nFitWidth = 0;
  std::int32_t m_nFitHeight = 0;
  // Every written file at most this many bytes (0: no limit): the encoder's quality is
  // searched from the one the other settings give down to kMinLimitQuality; when even that
  // does not fit, m_bMaxSizeShrink lets the sides step down, else the photo is passed by.
  std::int64_t m_nMaxBytes = 0;
  bool m_bMaxSizeShrink = false;

  // How the output is encoded and what it carries; every default keeps the behaviour
  // without them.
  // 1 to 100 for JPEG, WebP, AVIF, HEIC and JPEG XL outputs; 0: each format's default
  // (JPEG 75).
  int m_nQuality = 0;
  OutputFormat m_eFormat = OutputFormat::kJpeg;
  EncodeEffort m_eEffort = EncodeEffort::kDefault;
  // Each photo at the lowest quality whose output scores at least this in SSIMULACRA2
  // against the reduced image it encodes (kMinTargetScore to 100; 0: no target, the quality
  // is as asked). Under m_nMaxBytes the size limit wins.
  int m_nTargetScore = 0;
  // JPEG outputs are progressive; false writes them in one baseline scan, for the decoders
  // of TVs and players that read nothing else. Either way with optimised Huffman tables.
  bool m_bProgressive = true;
  ChromaChoice m_eChroma = ChromaChoice::k420;
  bool m_bKeepMetadata = false;  // EXIF, XMP and IPTC carried over to the output
  bool m_bStripGps = false;      // with m_bKeepMetadata or m_bLosslessJxl: the location goes
  // A phone photo's parts beyond its picture are carried by default; these drop them for
  // the space they take: a Motion Photo's video, and an Ultra HDR photo's gain map (the
  // photo then shows as plain SDR).
  bool m_bDropMotion = false;
  bool m_bDropHdr = false;
  // JPEGs recompressed into JPEG XL files that hold their exact bytes (jxl_transcode.h), the
  // metadata with them: no pixel is touched, so the scale, sizes, quality, format and effort
  // above stay at their defaults.
  bool m_bLosslessJxl = false;

  bool operator==(const OutputChoices&) const = default;

  // Whether sides are asked for instead of the scale.
  bool AsksSides() const { return m_nLongSide > 0 || m_nFitWidth > 0 || m_nFitHeight > 0; }
  // The choices as a stamp records them: stepping down only under a size limit, dropping
  // the location only when the camera information is kept (or the JPEG kept whole).
  OutputChoices Recorded() const;
  // The choices that shape the output, those that play no part at their defaults: the scale
  // when sides are asked for, stepping down without a size limit, a quality that is the
  // chosen format's default. Two runs whose effective choices are equal make the same
  // outputs.
  OutputChoices Effective() const;
  // Only the choices an older stamp records (the scale and the sizes), the others at their
  // defaults.
  OutputChoices SizesOnly() const;
};

// Whether an output whose stamp records `recorded` is what a run asking `asked` would make.
// `sizes_only`: the stamp is an older version's, which recorded the scale and the sizes
// alone; the choices it does not record count as met, so that an upgrade rewrites nothing.
bool MakesSameOutput(const OutputChoices& recorded, bool sizes_only, const OutputChoices& asked);

// The choices' text in a stamp: " scale=F" (the shortest text that reads back as the same
// float), then, when asked, " long=N" or " fit=WxH", then " max=BYTES" ("+shrink" when the
// sides may step down); then, unless `sizes_only` (the form older versions wrote),
// " metadata=kept" or " metadata=none", and the other encoding choices that are not at their
// defaults (" quality=N", " format=webp", " effort=max", " target=N", " baseline",
// " chroma=444", " strip-gps", " drop-motion", " drop-hdr", " lossless-jxl"). Recorded()
// choices read back equal.
std::string FormatOutputChoices(const OutputChoices& choices, bool sizes_only = false);
// The choices `text` is, when it is exactly a form FormatOutputChoices gives; `sizes_only`
// (when not null) tells whether it is the older form.
std::optional<OutputChoices> ParseOutputChoices(std::string_view text,
                                                bool* sizes_only = nullptr);

}  // namespace shrinkwell
