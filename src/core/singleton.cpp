/*
 * Makes mangled type names readable for Singleton's messages and object names, and words the
 * warnings Instance() logs before returning null.
 */
#include "core/singleton.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Utilities::Generic::singleton_detail {

std::string Demangle(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free; if it fails, the mangled
  // name is returned instead.
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

void LogAlreadyDestroyed(std::string_view type_name) {
  engine::LogWarning("[Singleton] Instance '" + std::string(type_name) +
                     "' already destroyed. Returning null.");
}

void LogNoHost(std::string_view type_name) {
  engine::LogWarning("[Singleton] Instance '" + std::string(type_name) +
                     "' needs a running host. Returning null.");
}

}  // namespace Utilities::Generic::singleton_detail
