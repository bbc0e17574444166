// Splits one photo library between runs that share nothing but the files: each photo belongs
// to exactly one of N shards, decided by its path relative to the run's folder alone, so
// that N runs on N machines over a shared file system handle every photo exactly once
// without talking to each other.
#pragma once

#include <cstdint>
#include <string_view>

namespace shrinkwell {

// FNV-1a, 64 bits, over the bytes of `relative_path` as they are (no normalisation, no
// locale): the same on every machine, every build and every run. Never change it: runs of
// two versions over one library would split it differently.
std::uint64_t ShardHash(std::string_view relative_path);

// The shard (0 to count - 1) that the photo at `relative_path` belongs to; count >= 1.
int ShardOf(std::string_view relative_path, int count);

}  // namespace shrinkwell
