#pragma once
// Identity of scene objects: a slot and a generation in one registry, so references read empty after destroy.
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

struct ObjectId {
  uint32_t slot = 0;  // 0 is the null id
  uint32_t gen = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr explicit operator bool() const { return slot != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ObjectId Id() const { return id_; }

  // The live object behind an id, or nullptr once it is destroyed. Main thread only.
  static Object* Lookup(ObjectId id);
  static bool Alive(ObjectId id) { return Lookup(id) != nullptr; }

 private:
  ObjectId id_;
};

// Non-owning link to a scene object or component; empty once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                        // NOLINT: empty reference
  Ref(T* p) : id_(p ? p->Id() : ObjectId{}) {}  // NOLINT: references are made from pointers freely
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : id_(o.Id()) {}  // NOLINT

  T* Get() const { return static_cast<T*>(Object::Lookup(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace eng

template <class T>
struct std::hash<eng::Ref<T>> {
  size_t operator()(const eng::Ref<T>& r) const noexcept {
    return std::hash<uint64_t>()((uint64_t(r.Id().slot) << 32) | r.Id().gen);
  }
};
