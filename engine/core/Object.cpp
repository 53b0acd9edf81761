/*
 * Hands each Object a registry slot when it is constructed and bumps that slot's generation when
 * it is destroyed, so ids taken earlier stop matching even after the slot is reused.
 */
#include "engine/core/Object.hpp"

#include <vector>

namespace eng {
namespace {
using Slot = detail::ObjectSlot;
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
    // Growing may move the array, so the view that Lookup reads is renewed here.
    detail::objectSlots = {slots.data(), slots.size()};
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

}  // namespace eng
