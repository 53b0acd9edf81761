#include "engine/core/MoveWatcher.hpp"

#include <vector>

namespace eng {

namespace {
// Watcher id k lives at k - 1; ids are not reused, so a transform left watched by a destroyed watcher
// can never reach a later one.
std::vector<MoveWatcher*>& Watchers() {
  static std::vector<MoveWatcher*> watchers;
  return watchers;
}
}  // namespace

MoveWatcher::MoveWatcher() {
  Watchers().push_back(this);
  id_ = uint32_t(Watchers().size());
}

MoveWatcher::~MoveWatcher() { Watchers()[id_ - 1] = nullptr; }

void MoveWatcher::Tell(uint32_t id, uint32_t tag) {
  const std::vector<MoveWatcher*>& watchers = Watchers();
  if (id == 0 || id > watchers.size()) return;
  if (MoveWatcher* w = watchers[id - 1]) w->Moved(tag);
}

}  // namespace eng
