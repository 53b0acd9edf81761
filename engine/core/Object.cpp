#include "engine/core/Object.hpp"

#include <vector>

namespace eng {
namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t gen = 1;
};
// Slot 0 stays empty so that a zero id is null.
std::vector<Slot>& Slots() {
  static std::vector<Slot> slots(1);
  return slots;
}
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}
}  // namespace

Object::Object() {
  auto& slots = Slots();
  uint32_t slot;
  if (!FreeSlots().empty()) {
    slot = FreeSlots().back();
    FreeSlots().pop_back();
  } else {
    slot = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[slot].object = this;
  id_ = {slot, slots[slot].gen};
}

Object::~Object() {
  auto& s = Slots()[id_.slot];
  s.object = nullptr;
  ++s.gen;
  FreeSlots().push_back(id_.slot);
}

Object* Object::Lookup(ObjectId id) {
  if (!id) return nullptr;
  auto& slots = Slots();
  if (id.slot >= slots.size()) return nullptr;
  const Slot& s = slots[id.slot];
  return s.gen == id.gen ? s.object : nullptr;
}

}  // namespace eng
