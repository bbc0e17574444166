#include "cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <tuple>

#include "conflict_words.h"
#include "help_formatter.h"
#include "output_quality.h"
#include "run/shrink_run.h"
#include "usage_words.h"
#include "value_checks.h"

namespace shrinkwell::cli {
namespace {

// The flags and texts the command line holds before they become settings.
struct RawValues {
  bool overwrite = false;
  bool recursive = false;
  bool keep_metadata = false;
  bool strip_gps = false;
  bool trash = false;
  bool reshrink = false;
  bool reduced_only = false;
  bool skip_larger = false;
  bool drop_motion = false;
  bool drop_hdr = false;
  bool drop_trailing = false;
  bool lossless_jxl = false;
  bool restore_jpeg = false;
  bool max_size_shrink = false;
  bool dry_run = false;
  bool follow_links = false;
  bool version = false;
  std::vector<std::string> folders;
  std::string output;
  std::string shard;
  std::string fit;
  std::string since;
  std::string until;
};

// A share as short as it reads: 0.85, not 0.850000.
std::string ShortNumber(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The figure in force where the help is read: the machine's, or its cgroup's when smaller.
std::string MemoryDefault() {
  const std::uint64_t budget = DefaultMemoryBudget();
  if (budget == 0) return "no limit, the memory this process may use is not known";
  return std::to_string(budget >> 20) +
         " MiB, half of the physical memory or of the cgroup's limit when smaller";
}

void AddRunOptions(CLI::App& app, CliOptions& options, RawValues& raw) {
  ShrinkSettings& s = options.settings;
  app.add_option("-s,--scale", s.m_fScale, "factor for both sides, 0.05 to 1.0 (or 5% to 100%)")
      ->type_name("F")
      ->default_str("1.0")
      ->transform(PercentShare())
      ->check(FiniteNumber());
  app.add_option("-t,--threshold", s.m_nSideThreshold,
                 "a photo is shrunk when its larger side is at least N pixels (N >= 1000)")
      ->type_name("N")
      ->default_str(std::to_string(s.m_nSideThreshold))
      // The limit of 1000 is the settings check's, which logs it; here only what an int32
      // cannot hold is refused.
      ->transform(WholeNumber(std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max(), false));
  app.add_option("--long-side", s.m_nLongSide,
                 "instead of --scale: the longer side at most N pixels, the aspect kept, "
                 "never enlarged; without -t, a photo is handled when its longer side is "
                 "over N")
      ->type_name("N")
      ->default_str("off, the scale")
      ->transform(WholeNumber(1, std::numeric_limits<std::int32_t>::max()));
  app.add_option("--fit", raw.fit,
                 "instead of --scale: the photo within W x H pixels (1920x1080), the aspect "
                 "kept, never enlarged; without -t, a photo is handled when it does not fit")
      ->type_name("WxH")
      ->default_str("off, the scale");
  app.add_option("-e,--extensions", s.m_strExtensions,
                 "extensions separated by '|' or ',', compared without regard to ASCII case; "
                 "'jpg' and '*.jpg' stand for '.jpg'")
      ->type_name("LIST")
      ->default_str(s.m_strExtensions)
      ->transform(ExtensionList());
  app.add_flag("--overwrite", raw.overwrite,
               "write over the photo, in the format its own extension names")
      ->default_str("off, beside the photo as <photo>.small.jpg");
  app.add_flag("-r,--recursive", raw.recursive, "walk subfolders too")->default_str("off");
  app.add_flag("--follow-links", raw.follow_links,
               "follow symbolic links to folders and photos, wherever they lead but into a "
               "Trash, each folder once; not with --watch")
      ->default_str("off, each link is passed over with a note");
  app.add_option("-j,--jobs", options.jobs, "photos handled at once, 1 to 1024")
      ->type_name("N")
      ->default_str(std::to_string(DefaultJobs()) + ", the CPUs this process may use")
      ->transform(WholeNumber(1, 1024));
  app.add_option("--memory", options.memory_mib,
                 "what the photos handled at once may hold together, by their estimate; "
                 "a photo that needs more runs alone; 0: no limit")
      ->type_name("MIB")
      ->default_str(MemoryDefault())
      ->transform(WholeNumber(0, 1LL << 24));
  app.add_flag("-q,--quiet", options.quiet, "no progress bar on standard error")
      ->default_str("off");
  app.add_flag("-n,--dry-run", raw.dry_run,
               "decode, shrink and encode, log and total as a real run, but write nothing")
      ->default_str("off");
}

void AddOutputOptions(CLI::App& app, CliOptions& options, RawValues& raw) {
  ShrinkSettings& s = options.settings;
  app.add_option("-o,--output", raw.output,
                 "write outputs under DIR at the photo's path relative to FOLDER; "
                 "a file there that this program did not write is never replaced")
      ->type_name("DIR")
      ->default_str("beside the photo");
  app.add_flag("--reduced-only", raw.reduced_only,
               "with -o: only the photos reduced go under DIR")
      ->default_str("off, every matching photo does, one not reduced copied as it is");
  app.add_option("--quality", s.m_nQuality,
                 "quality of JPEG, WebP, AVIF, HEIC and JPEG XL outputs, 1 to 100 (JPEG XL: "
                 "the distance cjxl gives it, 0.1 + (100 - Q) * 0.09 from 30 up)")
      ->type_name("Q")
      ->default_str(std::to_string(kJpegQuality) + " for JPEG, " +
                    std::to_string(kWebpDefaultQuality) + " for WebP, " +
                    std::to_string(kAvifDefaultQuality) + " for AVIF, " +
                    std::to_string(kJxlDefaultQuality) + " for JPEG XL")
      ->transform(WholeNumber(1, 100));
  app.add_option("--target", s.m_nTargetScore,
                 "each photo at the lowest quality (or about it) whose output scores at least "
                 "SCORE in SSIMULACRA2 against the reduced photo (90: no visible loss, 70: "
                 "high, 50: medium); not with --quality; with --max-size the limit wins")
      ->type_name("SCORE")
      ->default_str("none, one quality for every photo")
      ->transform(WholeNumber(kMinTargetScore, 100));
  app.add_option("--max-size", s.m_nMaxBytes,
                 "every written file at most SIZE: bytes, or K or M of 1024 bytes (500K, "
                 "1.5M); the quality is lowered from the one it would be, down to " +
                     std::to_string(kMinLimitQuality) +
                     ", and a photo that does not fit even then is passed by")
      ->type_name("SIZE")
      ->default_str("no limit")
      ->transform(ByteSize());
  app.add_flag("--max-size-shrink", raw.max_size_shrink,
               "with --max-size: where quality " + std::to_string(kMinLimitQuality) +
                   " does not fit, the sides step down by " + ShortNumber(kLimitShrinkStep) +
                   " until the file fits")
      ->default_str("off, the photo is passed by");
  app.add_option("--format", s.m_eFormat,
                 "format of outputs beside the photo or under --output; not with --overwrite")
      ->type_name("jpeg|webp|avif|jxl")
      ->default_str("jpeg")
      ->transform(NamedChoice<OutputFormat>({{"jpeg", OutputFormat::kJpeg},
                                             {"webp", OutputFormat::kWebp},
                                             {"avif", OutputFormat::kAvif},
                                             {"jxl", OutputFormat::kJxl}}))
      // jpg, as the extension list spells it, stands for jpeg. CLI11 runs a transform added
      // later before those added earlier.
      ->transform(CLI::Validator(
          [](std::string& text) {
            if (text == "jpg") text = "jpeg";
            return std::string();
          },
          ""));
  app.add_option("--effort", s.m_eEffort,
                 "how hard the JPEG and JPEG XL encoders work for fewer bytes (JPEG XL: "
                 "libjxl's effort 7 or 9)")
      ->type_name("default|max")
      ->default_str("default")
      ->transform(NamedChoice<EncodeEffort>(
          {{"default", EncodeEffort::kDefault}, {"max", EncodeEffort::kMax}}));
  app.add_option("--progressive", s.m_bProgressive,
                 "JPEG outputs in progressive scans, or (no) in one baseline scan, which every "
                 "decoder reads")
      ->type_name("yes|no")
      ->default_str("yes")
      ->transform(NamedChoice<bool>({{"yes", true}, {"no", false}}));
  app.add_option("--chroma", s.m_eChroma,
                 "colour resolution of JPEG outputs: halved both ways (420), whole (444, for "
                 "drawings and text), or as the photo has it (keep)")
      ->type_name("420|444|keep")
      ->default_str("420")
      ->transform(NamedChoice<ChromaChoice>({{"420", ChromaChoice::k420},
                                             {"444", ChromaChoice::k444},
                                             {"keep", ChromaChoice::kKeep}}));
  app.add_flag("--keep-metadata", raw.keep_metadata,
               "carry EXIF, XMP, IPTC and JPEG comments over to the output, orientation set upright")
      ->default_str("off, nothing kept");
  app.add_flag("--strip-gps", raw.strip_gps,
               "with --keep-metadata or --lossless-jxl: drop every location: GPS, and the "
               "city, state and country in IPTC and XMP")
      ->default_str("off");
  app.add_flag("--lossless-jxl", raw.lossless_jxl,
               "instead of shrinking: every JPEG becomes <photo>.jxl, a JPEG XL file holding "
               "its exact bytes and metadata (about a fifth smaller), written only once it "
               "has been rebuilt in memory and found byte for byte the same; with "
               "--overwrite it takes the photo's place as <name>.jxl. No pixel is touched: "
               "not with --scale, -t and the sizes")
      ->default_str("off");
  app.add_flag("--restore-jpeg", raw.restore_jpeg,
               "turn the .jxl files --lossless-jxl wrote back into their JPEGs, byte for "
               "byte, times kept; each .jxl is removed once its JPEG is on disk (djxl "
               "FILE.jxl FILE.jpg does the same for one file)")
      ->default_str("off");
  app.add_flag("--trash", raw.trash, "with --overwrite: the original goes to the Trash, restorable")
      ->default_str("off, the original is replaced");
  app.add_flag("--reshrink", raw.reshrink,
               "shrink again files this program wrote, and redo outputs that are up to date")
      ->default_str("off, both are passed by");
  app.add_flag("--skip-larger", raw.skip_larger,
               "a result not smaller than the photo is not written; the photo is passed by")
      ->default_str("off, written anyway");
  app.add_flag("--drop-motion", raw.drop_motion,
               "drop a Motion Photo's video, for the space it takes")
      ->default_str("off, carried where the output can hold it, else the photo is passed by");
  app.add_flag("--drop-hdr", raw.drop_hdr,
               "drop an Ultra HDR photo's gain map, for the space it takes; the output then "
               "shows as plain SDR")
      ->default_str("off, carried where the output can hold it, else the photo is passed by");
  app.add_flag("--drop-trailing", raw.drop_trailing,
               "drop data after a JPEG's picture that this program does not know, beyond the "
               "few stray bytes always dropped")
      ->default_str("off, the photo is passed by");
}

void AddScriptingOptions(CLI::App& app, CliOptions& options, RawValues& raw) {
  app.add_option("--report", options.report_path,
                 "write a JSON Lines report to FILE: one object per photo, then a summary; "
                 "- is standard output, and the log then goes to standard error")
      ->type_name("FILE")
      ->default_str("none");
  app.add_flag("--watch", options.watch,
               "after the run, go on: every photo that arrives in FOLDER (and its subfolders "
               "with -r) is shrunk once it is complete, until Ctrl-C or SIGTERM; --report "
               "then appends to FILE")
      ->default_str("off, one run");
  app.add_option("--settle", options.settle_seconds,
                 "with --watch: a photo is complete once closed or renamed into place and "
                 "then unchanged for SECONDS, so that writers that close and open it again "
                 "finish first")
      ->type_name("SECONDS")
      ->default_str("2")
      ->check(FiniteNumber())
      ->check(NumberFromTo(0.0, 3600.0));
  app.add_option("--shard", raw.shard,
                 "handle only the photos whose path relative to FOLDER falls into shard I "
                 "of N (0 <= I < N) by a stable hash; every shard walks the whole tree")
      ->type_name("I/N")
      ->default_str("0/1, every photo");
  app.add_option("--undo", options.undo_report,
                 "undo the run that wrote the report FILE: each original it put in the Trash "
                 "back in its place, each output it wrote removed, where they are still "
                 "exactly what it wrote; with -n, only say what would be done; no FOLDER")
      ->type_name("FILE")
      ->default_str("off");
  app.add_option("--since", raw.since,
                 "with --undo: only the photos written at TIME or later (a watch's report): "
                 "2024-05-01, '2024-05-01 14:30[:15]' local time, a Z at the end for UTC, "
                 "or @SECONDS since 1970")
      ->type_name("TIME")
      ->default_str("the report's first photo");
  app.add_option("--until", raw.until, "with --undo: only the photos written before TIME")
      ->type_name("TIME")
      ->default_str("the report's last photo");
  app.add_option("FOLDER", raw.folders,
                 "the folder whose photos are shrunk; put -- before a "
                 "FOLDER that begins with a dash")
      ->type_name("");
}

// Builds the parser, bound to `options` and `raw`; it must not outlive them.
std::unique_ptr<CLI::App> MakeParser(CliOptions& options, RawValues& raw) {
  auto app = std::make_unique<CLI::App>(
      "Shrinks every photo in FOLDER whose larger side reaches the threshold by the scale,\n"
      "writing <photo>.small.jpg beside it, or over the photo with --overwrite.",
      "shrinkwell-cli");
  app->formatter(std::make_shared<HelpFormatter>());
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app->set_help_flag("-h,--help", "print this help and exit");
  // A plain flag rather than CLI11's version flag, which ends the parse where it stands:
  // so that help wins over the version whatever their order ("-hV").
  app->add_flag("-V,--version", raw.version, "print the version and exit");
  // Unknown options are kept rather than thrown, so that the error can name a near option.
  app->allow_extras();
  AddRunOptions(*app, options, raw);
  AddOutputOptions(*app, options, raw);
  AddScriptingOptions(*app, options, raw);
  app->footer(
      "Exit status: 0 done, 1 done with errors, 2 settings refused or usage error,\n"
      "130 stopped by Ctrl-C. A watch ended by Ctrl-C or SIGTERM exits 0; one that\n"
      "cannot go on (its folder gone, the system's limit of watches reached) exits 1.");
  return app;
}

// "I/N" in decimal digits; answers false for anything else.
bool ParseShard(const std::string& text, int& index, int& count) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto first = std::from_chars(begin, begin + slash, index);
  const auto second = std::from_chars(begin + slash + 1, end, count);
  return slash > 0 && first.ec == std::errc() && first.ptr == begin + slash &&
         slash + 1 < text.size() && second.ec == std::errc() && second.ptr == end;
}

// The sides asked for instead of the scale; answers a usage error or "". Without -t, a
// photo is handled when it is larger than what was asked (the threshold 0).
std::string ApplySides(const CLI::App& app, const RawValues& raw, ShrinkSettings& s) {
  const bool long_side = app.count("--long-side") > 0;
  const bool fit = app.count("--fit") > 0;
  if (fit) {
    const auto box = ParseSidesBox(raw.fit);
    if (!box) {
      return "--fit takes WxH, whole numbers of at least 1 (1920x1080), not '" + raw.fit + "'";
    }
    std::tie(s.m_nFitWidth, s.m_nFitHeight) = *box;
  }
  // The scale's default stands when sides are asked; only a scale the user gave is refused.
  if (app.count("--scale") > 0 && (long_side || fit)) {
    return std::string("--scale and ") + (long_side ? "--long-side" : "--fit") +
           " cannot be used together: both set the new sides";
  }
  if ((long_side || fit) && app.count("--threshold") == 0) s.m_nSideThreshold = 0;
  return {};
}

// --undo REPORT takes no FOLDER and, of the run's options, only -n, -q and -j; answers a usage
// error or "".
std::string ApplyUndoValues(const CLI::App& app, const RawValues& raw, CliOptions& options) {
  static const std::vector<std::string> kTaken = {"--undo", "--since", "--until", "--dry-run",
                                                  "--quiet", "--jobs", "--help", "--version"};
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() == 0 || option->get_name() == "FOLDER") continue;
    const std::string name = option->get_name();
    if (std::find(kTaken.begin(), kTaken.end(), name) == kTaken.end()) {
      return name + " does not go with --undo";
    }
  }
  if (!raw.folders.empty()) return "--undo takes no FOLDER: the report names the photos";
  if (options.undo_report.empty()) return "--undo needs a report file";
  options.action = CliOptions::Action::kUndo;
  options.settings.m_bDryRun = raw.dry_run;
  const std::pair<const char*, const std::string*> bounds[] = {{"--since", &raw.since},
                                                               {"--until", &raw.until}};
  for (const auto& [name, text] : bounds) {
    if (app.count(name) == 0) continue;
    const auto time = ParseUndoTime(*text);
    if (!time) return std::string(name) + ": '" + *text + "' is not a time it takes";
    (std::string(name) == "--since" ? options.undo_span.since : options.undo_span.until) = time;
  }
  return {};
}

// Moves what the parser holds into the settings; answers a usage error or "".
std::string ApplyRawValues(const CLI::App& app, const RawValues& raw, const std::string& cwd,
                           CliOptions& options) {
  ShrinkSettings& s = options.settings;
  if (app.count("--undo") > 0) return ApplyUndoValues(app, raw, options);
  if (app.count("--since") > 0 || app.count("--until") > 0) {
    return std::string(app.count("--since") > 0 ? "--since" : "--until") +
           " goes only with --undo";
  }
  if (raw.folders.size() != 1)
    return raw.folders.empty() ? "no FOLDER given" : "more than one FOLDER given";
  options.folder_argument = raw.folders.front();
  s.m_strFolder = AbsoluteFolder(raw.folders.front(), cwd);
  s.m_bOverwrite = raw.overwrite ? 1 : 0;
  s.m_bRecursive = raw.recursive ? 1 : 0;
  s.m_bKeepMetadata = raw.keep_metadata;
  s.m_bStripGps = raw.strip_gps;
  s.m_bTrash = raw.trash;
  s.m_bReshrink = raw.reshrink;
  s.m_bReducedOnly = raw.reduced_only;
  s.m_bSkipLarger = raw.skip_larger;
  s.m_bDropMotion = raw.drop_motion;
  s.m_bDropHdr = raw.drop_hdr;
  s.m_bDropTrailing = raw.drop_trailing;
  s.m_bLosslessJxl = raw.lossless_jxl;
  s.m_bRestoreJpeg = raw.restore_jpeg;
  s.m_bMaxSizeShrink = raw.max_size_shrink;
  s.m_bDryRun = raw.dry_run;
  s.m_bFollowLinks = raw.follow_links;
  if (app.count("--output") > 0) {
    if (raw.output.empty()) return "--output needs a folder";
    s.m_strOutputFolder = AbsoluteFolder(raw.output, cwd);
  }
  if (app.count("--shard") > 0 && !ParseShard(raw.shard, s.m_nShardIndex, s.m_nShardCount)) {
    return "--shard takes I/N with 0 <= I < N, not '" + raw.shard + "'";
  }
  if (app.count("--report") > 0 && options.report_path.empty()) return "--report needs a file";
  // An overwritten photo keeps the format its extension names, so any --format is a
  // contradiction there, even the default one.
  if (s.m_bOverwrite && app.count("--format") > 0) return "--format does not go with --overwrite";
  // Between JPEG and JPEG XL no pixel is touched: a threshold given is a contradiction, as
  // is a list of extensions where only ".jxl" files are restored.
  if ((s.m_bLosslessJxl || s.m_bRestoreJpeg) && app.count("--threshold") > 0) {
    return std::string(s.m_bLosslessJxl ? "--lossless-jxl" : "--restore-jpeg") +
           " keeps every pixel: -t does not apply";
  }
  if (s.m_bRestoreJpeg && app.count("--extensions") > 0) {
    return "--restore-jpeg takes the .jxl files: -e does not apply";
  }
  if (app.count("--settle") > 0 && !options.watch) return "--settle goes only with --watch";
  // A watch runs unattended over a folder that others fill: it follows no link at all, so
  // that a link planted there can never lead it out.
  if (s.m_bFollowLinks && options.watch) return "--follow-links does not go with --watch";
  if (app.count("--target") > 0 && app.count("--quality") > 0) {
    return "--target and --quality cannot be used together: both set the quality";
  }
  if (const std::string error = ApplySides(app, raw, s); !error.empty()) return error;
  const auto conflict = CheckOutputChoices(s);
  return conflict ? ConflictWords(*conflict) : std::string();
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder, const std::string& cwd) {
  if (folder.empty()) return folder;
  const std::filesystem::path given(folder);
  // Lexically: ".." takes away the name before it even where that name is a symbolic link,
  // as a shell's cd does.
  std::string path = (given.is_absolute() ? given : std::filesystem::path(cwd) / given)
                         .lexically_normal()
                         .string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

ParseResult ParseCliOptions(const std::vector<std::string>& args, const std::string& cwd) {
  ParseResult result;
  RawValues raw;
  const auto app = MakeParser(result.options, raw);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.options.action = CliOptions::Action::kHelp;
    return result;
  } catch (const CLI::ParseError& error) {
    result.error = UsageWords(error);
    return result;
  }
  if (raw.version) {
    result.options.action = CliOptions::Action::kVersion;
    return result;
  }
  // CLI11 counts the "--" that ends the options among the extras; it is none.
  std::vector<std::string> extras = app->remaining();
  std::erase(extras, "--");
  if (!extras.empty()) {
    result.error = UnknownOptionWords(*app, extras);
    return result;
  }
  result.error = ApplyRawValues(*app, raw, cwd, result.options);
  return result;
}

std::string HelpText() {
  CliOptions options;
  RawValues raw;
  return MakeParser(options, raw)->help();
}

}  // namespace shrinkwell::cli
