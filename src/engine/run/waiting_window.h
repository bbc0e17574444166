// With several jobs, photos met by the walk wait in a small window before they begin; the
// largest that the pool's memory budget lets begin is begun first, so that a big photo met
// late does not leave the other cores idle at the end of the run, and two big ones are not
// decoded at once. Only names and estimates wait here, never pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "photo/photo_location.h"
#include "run/photo_pool.h"

namespace shrinkwell {

class WaitingWindow {
 public:
  // Begins a photo holding `memory`, by the estimate; called once the pool lets it begin.
  using Begin = std::function<void(PhotoLocation photo, std::uint64_t memory)>;

  // A window of `size` photos (0: each photo begins as it is met) in front of `pool`.
  WaitingWindow(PhotoPool& pool, std::size_t size, Begin begin)
      : pool_(pool), size_(size), begin_(std::move(begin)) {}

  // Whether the walk needs memory estimates: only the window's choice uses them.
  bool Chooses() const { return size_ > 0; }

  // Adds a photo; when the window is full, the best of it begins (waiting for the pool).
  void Add(PhotoLocation photo, std::uint64_t memory);

  // Begins every photo still waiting, until `stopped` answers true; the rest are dropped.
  void Drain(const std::function<bool()>& stopped);

  // Takes the photos still waiting, which will not begin (the walk failed).
  std::vector<PhotoLocation> TakeWaiting();

 private:
  struct Waiting {
    PhotoLocation location;
    std::uint64_t memory;
  };
  void BeginBest();

  PhotoPool& pool_;
  const std::size_t size_;
  Begin begin_;
  std::vector<Waiting> waiting_;  // the walk's thread only
};

}  // namespace shrinkwell
