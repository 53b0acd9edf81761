#pragma once
// Identity of scene objects: a slot and a generation in one registry, so references read empty after destroy.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace eng {

struct ObjectId {
  uint32_t slot = 0;  // 0 is the null id
  uint32_t gen = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr explicit operator bool() const { return slot != 0; }
};

class Object;

namespace detail {
// The registry's slots as Lookup reads them (kept by Object.cpp whenever the registry grows), so that
// following a reference is a few inline loads rather than a call.
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t gen = 1;
};
struct ObjectSlotView {
  const ObjectSlot* slots = nullptr;
  std::size_t size = 0;
};
inline ObjectSlotView objectSlots;
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ObjectId Id() const { return id_; }

  // The live object behind an id, or nullptr once it is destroyed. Main thread only.
  static Object* Lookup(ObjectId id) {
    const detail::ObjectSlotView& view = detail::objectSlots;
    if (!id || id.slot >= view.size) return nullptr;
    const detail::ObjectSlot& s = view.slots[id.slot];
    return s.gen == id.gen ? s.object : nullptr;
  }
  static bool Alive(ObjectId id) { return Lookup(id) != nullptr; }

 private:
  ObjectId id_;
};

namespace detail {
// A dead reference was followed with `->` or `*`: fatal in debug builds, where it names the call.
[[noreturn]] inline void DeadRef(const char* type) {
  std::fprintf(stderr, "Ref<%s>: used '->' or '*' on a reference whose object is gone (or was never set)\n",
               type);
  std::abort();
}
}  // namespace detail

// Non-owning link to a scene object or component; empty once the object is destroyed. Two references
// are equal when they name the same object (the same id, as they hash), alive or not; a raw pointer
// equals a reference to it, and nullptr equals an empty or dead one. `->` and `*` on an empty or dead
// reference abort in debug builds: test with `if (ref)` or use Get().
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                        // NOLINT: empty reference
  Ref(T* p) : id_(p ? p->Id() : ObjectId{}) {}  // NOLINT: references are made from pointers freely
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : id_(o.Id()) {}  // NOLINT

  T* Get() const { return static_cast<T*>(Object::Lookup(id_)); }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return p ? id_ == p->Id() : Get() == nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  T* Checked() const {
    T* p = Get();
#ifndef NDEBUG
    if (!p) detail::DeadRef(typeid(T).name());
#endif
    return p;
  }
  ObjectId id_;
};

}  // namespace eng

template <class T>
struct std::hash<eng::Ref<T>> {
  size_t operator()(const eng::Ref<T>& r) const noexcept {
    return std::hash<uint64_t>()((uint64_t(r.Id().slot) << 32) | r.Id().gen);
  }
};
