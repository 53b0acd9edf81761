#pragma once
// Something kept from the world placements of many transforms (a spatial index of a board) that wants
// to hear which of them may have moved instead of reading them all again. A watched transform tells its
// watcher the first time its placement changes after it was last read (its own local values, a
// parent's, or its parent): the watcher notes the tag and reads the transform again when it next
// answers a question, which also makes it tell the next change. Main thread only.
#include <cstdint>

namespace eng {

class MoveWatcher {
 public:
  MoveWatcher();
  // Transforms still watched by a destroyed watcher tell nobody.
  virtual ~MoveWatcher();
  MoveWatcher(const MoveWatcher&) = delete;
  MoveWatcher& operator=(const MoveWatcher&) = delete;

  // Called from inside the change (the world may be half-way through a step): note `tag`, read later.
  virtual void Moved(uint32_t tag) = 0;

  // Never 0 and never used again by another watcher.
  uint32_t Id() const { return id_; }
  // Tells the watcher `id` if it still exists.
  static void Tell(uint32_t id, uint32_t tag);

 private:
  uint32_t id_;
};

}  // namespace eng
