#include "run/photo_shard.h"

namespace shrinkwell {
namespace {

constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

}  // namespace

std::uint64_t ShardHash(std::string_view relative_path) {
  std::uint64_t hash = kFnvOffsetBasis;
  for (const char c : relative_path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  return hash;
}

int ShardOf(std::string_view relative_path, int count) {
  if (count <= 1) return 0;
  return static_cast<int>(ShardHash(relative_path) % static_cast<std::uint64_t>(count));
}

}  // namespace shrinkwell
