#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"

namespace Utilities::Generic {

namespace singleton_detail {
std::string Demangle(const char* mangled);
void LogAlreadyDestroyed(std::string_view type_name);
void LogNoHost(std::string_view type_name);
}  // namespace singleton_detail

// The readable name of a component type for messages and object names: its own
// `static constexpr std::string_view kTypeName` when it has one, otherwise the compiler's
// demangled name ("Analytics::AnalyticsService").
template <class T>
std::string TypeNameOf() {
  if constexpr (requires { std::string_view(T::kTypeName); }) {
    return std::string(T::kTypeName);
  } else {
    return singleton_detail::Demangle(typeid(T).name());
  }
}

// The base of components of which the game needs exactly one. Instance() finds the one in the
// loaded scenes or makes it on an object of its own that survives scene changes. Once the
// application is quitting it hands out nothing, so that shutdown code cannot bring an instance
// back to life. T is the derived component: `class SceneLoader : public Singleton<SceneLoader>`.
//
// A derived component that overrides OnApplicationQuit calls Singleton<T>::OnApplicationQuit().
template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    if (m_ShuttingDown) {
      singleton_detail::LogAlreadyDestroyed(TypeNameOf<T>());
      return nullptr;
    }
    std::lock_guard lock(m_Lock);
    if (m_Instance == nullptr) {
      engine::Host* host = engine::Host::Current();
      if (host == nullptr) {
        singleton_detail::LogNoHost(TypeNameOf<T>());
        return nullptr;
      }
      Remember(host->FindObjectOfType<T>());
      if (m_Instance == nullptr) {
        engine::SceneObject& object = host->CreateObject("");
        Remember(&object.AddComponent<T>());
        object.set_name(TypeNameOf<T>() + " (Singleton)");
        host->KeepAcrossScenes(object);
      }
    }
    return m_Instance;
  }

  static bool shutting_down() { return m_ShuttingDown; }

  // Forgets the instance and the quitting flag (a fresh start for each test).
  static void ResetStaticState() {
    std::lock_guard lock(m_Lock);
    m_ShuttingDown = false;
    m_Instance = nullptr;
    m_Owner = nullptr;
  }

  void OnApplicationQuit() override { m_ShuttingDown = true; }

  // A destroyed instance is forgotten, so the next access finds or makes a new one instead of
  // handing out a dead component.
  ~Singleton() override {
    if (m_Owner == this) {
      m_Instance = nullptr;
      m_Owner = nullptr;
    }
  }

 private:
  static void Remember(T* instance) {
    m_Instance = instance;
    m_Owner = instance;
  }

  static inline bool m_ShuttingDown = false;
  static inline std::recursive_mutex m_Lock;  // re-entrant: T's Awake may ask for Instance()
  static inline T* m_Instance = nullptr;
  static inline const Singleton* m_Owner = nullptr;  // m_Instance seen as its base
};

}  // namespace Utilities::Generic
