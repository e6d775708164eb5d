#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Who a callback belongs to: its owner object and a name, so that a later Remove finds the
// registration that Add made ("this component's UpdateText").
struct CallbackId {
  const void* owner = nullptr;
  std::string name;

  friend bool operator==(const CallbackId&, const CallbackId&) = default;
};

// An ordered list of callbacks. Callbacks run in the order they were added; adding the same
// callback twice registers it twice; Remove takes away the most recent registration with that
// identity and ignores an absent one. Callbacks may add or remove callbacks while the list runs:
// one added is not called by that run, one removed is skipped. Running the list allocates
// nothing: each entry lives at a fixed address, so a callback can be called in place.
template <class... Args>
class CallbackList {
 public:
  using Function = std::function<void(Args...)>;

  CallbackList() = default;
  CallbackList(CallbackList&&) noexcept = default;
  CallbackList& operator=(CallbackList&&) noexcept = default;
  // Copies (of a copied template object) get the same callbacks.
  CallbackList(const CallbackList& other) { CopyFrom(other); }
  CallbackList& operator=(const CallbackList& other) {
    if (this != &other) {
      entries_.clear();
      CopyFrom(other);
    }
    return *this;
  }

  void Add(CallbackId id, Function function) {
    entries_.push_back(std::make_unique<Entry>(Entry{std::move(id), std::move(function), false}));
  }

  // Removes the most recent registration of `id`; returns whether one was found.
  bool Remove(const CallbackId& id) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      Entry& entry = **it;
      if (!entry.removed && entry.id == id) {
        if (running_ > 0) {
          entry.removed = true;
          has_removed_ = true;
        } else {
          entries_.erase(std::next(it).base());
        }
        return true;
      }
    }
    return false;
  }

  bool Contains(const CallbackId& id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return !e->removed && e->id == id; });
  }

  void Invoke(Args... args) {
    ++running_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Removed entries stay in place until the outermost run ends, so this one cannot vanish.
      Entry& entry = *entries_[i];
      if (!entry.removed) entry.function(args...);
    }
    if (--running_ == 0 && has_removed_) {
      std::erase_if(entries_, [](const auto& e) { return e->removed; });
      has_removed_ = false;
    }
  }

  void Clear() {
    if (running_ > 0) {
      for (auto& e : entries_) e->removed = true;
      has_removed_ = true;
    } else {
      entries_.clear();
    }
  }

  std::size_t size() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& e) { return !e->removed; }));
  }
  bool empty() const { return size() == 0; }

  // The name of the first live registration, or an empty string.
  std::string FirstName() const {
    for (const auto& e : entries_)
      if (!e->removed) return e->id.name;
    return {};
  }

 private:
  struct Entry {
    CallbackId id;
    Function function;
    bool removed;
  };
  void CopyFrom(const CallbackList& other) {
    for (const auto& e : other.entries_)
      if (!e->removed) Add(e->id, e->function);
  }
  std::vector<std::unique_ptr<Entry>> entries_;
  int running_ = 0;
  bool has_removed_ = false;
};

// A callback list that a component exposes as a designer-facing hook ("Response"). The
// callbacks the scene composition binds are the hook's persistent ones; code may add more.
template <class... Args>
class EventHook : public CallbackList<Args...> {
 public:
  void AddPersistent(CallbackId id, typename CallbackList<Args...>::Function function) {
    if (first_persistent_.empty()) first_persistent_ = id.name;
    this->Add(std::move(id), std::move(function));
  }
  // The name of the first callback bound by the composition, empty when none is.
  const std::string& FirstPersistentName() const { return first_persistent_; }

 private:
  std::string first_persistent_;
};

}  // namespace engine
