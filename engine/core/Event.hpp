#pragma once
// Events. The subscriber list is an immutable snapshot replaced under a short lock, so subscribing and
// unsubscribing from any thread is safe while the event is raised. Raising walks the snapshot in
// subscription order and skips subscribers whose owning object is gone.
//
// One listener shape everywhere: Subscribe returns a move-only Subscription that unsubscribes when reset
// or destroyed; the subscriber's owner object, when given, silences it once destroyed. A class that
// publishes an event declares it as OwnedEvent<Self, Args...>: everyone may subscribe, only the class
// raises it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

// Unsubscribes when reset or destroyed. Move-only.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  Subscription(Subscription&& o) noexcept : unsubscribe_(std::exchange(o.unsubscribe_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      unsubscribe_ = std::exchange(o.unsubscribe_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset() {
    if (auto f = std::exchange(unsubscribe_, nullptr)) f();
  }
  bool active() const { return unsubscribe_ != nullptr; }

 private:
  std::function<void()> unsubscribe_;
};

template <class... Args>
class Event {
  struct Entry {
    uint64_t id;
    ObjectId owner;  // null: not tied to an object
    std::function<void(Args...)> fn;
  };
  using List = std::vector<Entry>;
  struct State {
    std::mutex mutex;
    std::shared_ptr<const List> list = std::make_shared<const List>();
    uint64_t nextId = 1;
  };

 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // `owner`, when given, makes the subscriber silent once that object is destroyed.
  [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> fn, const Object* owner = nullptr) {
    uint64_t id;
    {
      std::lock_guard lock(state_->mutex);
      id = state_->nextId++;
      auto next = std::make_shared<List>(*state_->list);
      next->push_back({id, owner ? owner->Id() : ObjectId{}, std::move(fn)});
      state_->list = std::move(next);
    }
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) {
        std::lock_guard lock(s->mutex);
        auto next = std::make_shared<List>(*s->list);
        std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
        s->list = std::move(next);
      }
    });
  }

  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard lock(state_->mutex);
      snapshot = state_->list;
    }
    for (const Entry& e : *snapshot) {
      if (e.owner && !Object::Alive(e.owner)) continue;
      e.fn(args...);
    }
  }

  size_t SubscriberCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->list->size();
  }

  // Drops every subscriber (their Subscriptions then do nothing).
  void Clear() {
    std::lock_guard lock(state_->mutex);
    state_->list = std::make_shared<const List>();
  }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct EventTestAccess;  // defined by the tests only: raises an OwnedEvent from a test

// An event published by `Owner`: a subscribe-only view for everyone else.
template <class Owner, class... Args>
class OwnedEvent {
 public:
  OwnedEvent() = default;
  OwnedEvent(const OwnedEvent&) = delete;
  OwnedEvent& operator=(const OwnedEvent&) = delete;

  [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> fn, const Object* owner = nullptr) {
    return event_.Subscribe(std::move(fn), owner);
  }
  size_t SubscriberCount() const { return event_.SubscriberCount(); }

 private:
  friend Owner;
  friend struct EventTestAccess;
  void Raise(Args... args) const { event_.Raise(args...); }
  void Clear() { event_.Clear(); }
  Event<Args...> event_;
};

}  // namespace eng
