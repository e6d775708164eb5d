/*
 * Holds the entry points of the lazy string splitter, which copies the caller's text so the view
 * need not outlive the call.
 */
#include "core/string_extensions.hpp"

namespace Utilities {

StringParts::iterator StringParts::begin() const {
  if (!text_) throw ArgumentMissingError("s");
  if (part_length_ <= 0) throw ArgumentError("Part length has to be positive.", "partLength");
  // The iterator points into this object's text_, so it must not outlive it.
  return iterator(&*text_, static_cast<std::size_t>(part_length_));
}

StringParts StringExtensions::SplitInParts(std::optional<std::string_view> s,
                                           std::int32_t partLength) {
  return StringParts(s ? std::optional<std::string>(*s) : std::nullopt, partLength);
}

}  // namespace Utilities
