#include "engine/render/DrawList.hpp"

#include <algorithm>

namespace eng {
namespace {

bool Before(const DrawItem& a, const DrawItem& b) {
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.order != b.order) return a.order < b.order;
  return a.sequence < b.sequence;
}

}  // namespace

void DrawList::Sort() { SortAll(); }

void DrawList::SortAll() {
  // Sequences are unique, so any sort gives the stable order.
  std::sort(items_.begin(), items_.end(), Before);
  pos_.resize(items_.size());
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].sequence < pos_.size()) pos_[items_[i].sequence] = i;
}

void DrawList::BeginFrame(bool redrawAll) {
  editing_ = nullptr;
  framing_ = true;
  redrawAll_ = redrawAll;
  rebuilt_ = false;
  moved_ = false;
  next_ = 0;
  rebuildFrom_ = 0;
  fresh_.clear();
  freshKeys_.clear();
}

DrawItem* DrawList::Edit(uint64_t key) {
  FinishEdit();
  if (!framing_ || rebuilt_ || key == 0) return nullptr;
  if (next_ >= keys_.size() || keys_[next_] != key) return nullptr;
  DrawItem* item = &items_[pos_[next_]];
  ++next_;
  editing_ = item;
  editLayer_ = item->layer;
  editOrder_ = item->order;
  return item;
}

bool DrawList::Keep(uint64_t key) {
  FinishEdit();
  if (!framing_ || redrawAll_ || rebuilt_ || key == 0) return false;
  if (next_ >= keys_.size() || keys_[next_] != key) return false;
  ++next_;
  return true;
}

void DrawList::Add(DrawItem item, uint64_t key) {
  FinishEdit();
  const size_t at = next_++;
  item.sequence = at;
  if (!framing_) {
    items_.push_back(std::move(item));
    keys_.push_back(key);
    pos_.push_back(at);
    return;
  }
  if (!rebuilt_ && at < keys_.size() && keys_[at] == key) {
    // The same source at the same place (or an item of no particular source where another such was):
    // the item changes where it stands.
    DrawItem& kept = items_[pos_[at]];
    if (kept.layer != item.layer || kept.order != item.order) moved_ = true;
    kept = std::move(item);
    return;
  }
  if (!rebuilt_) {
    rebuilt_ = true;
    rebuildFrom_ = at;
  }
  fresh_.push_back(std::move(item));
  freshKeys_.push_back(key);
}

void DrawList::EndFrame() {
  FinishEdit();
  framing_ = false;
  if (!rebuilt_ && next_ < keys_.size()) {  // items at the end went away
    rebuilt_ = true;
    rebuildFrom_ = next_;
  }
  if (rebuilt_) {
    // Keep the unchanged prefix of the collection, then the new items; sort all of it.
    std::vector<DrawItem> items;
    items.reserve(rebuildFrom_ + fresh_.size());
    for (size_t i = 0; i < rebuildFrom_; ++i) items.push_back(std::move(items_[pos_[i]]));
    for (DrawItem& item : fresh_) items.push_back(std::move(item));
    keys_.resize(rebuildFrom_);
    keys_.insert(keys_.end(), freshKeys_.begin(), freshKeys_.end());
    items_ = std::move(items);
    fresh_.clear();
    freshKeys_.clear();
    SortAll();
    return;
  }
  if (!moved_) return;
  // A few items changed their drawing order: the rest is in order, so an insertion sort is short.
  for (size_t i = 1; i < items_.size(); ++i) {
    if (!Before(items_[i], items_[i - 1])) continue;
    DrawItem item = std::move(items_[i]);
    size_t j = i;
    for (; j > 0 && Before(item, items_[j - 1]); --j) items_[j] = std::move(items_[j - 1]);
    items_[j] = std::move(item);
  }
  for (size_t i = 0; i < items_.size(); ++i) pos_[items_[i].sequence] = i;
}

}  // namespace eng
