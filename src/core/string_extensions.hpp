#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Utilities {

// A bad argument; param_name() says which one.
class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(const std::string& message, std::string param_name)
      : std::invalid_argument(message + " (Parameter '" + param_name + "')"),
        param_name_(std::move(param_name)) {}
  const std::string& param_name() const { return param_name_; }

 private:
  std::string param_name_;
};

// A required argument that was not given.
class ArgumentMissingError : public ArgumentError {
 public:
  explicit ArgumentMissingError(std::string param_name)
      : ArgumentError("Value cannot be null.", std::move(param_name)) {}
};

// The pieces of a string of at most part_length characters, made one at a time as the loop asks
// for them. The arguments are checked when the loop begins, not when the sequence is made.
class StringParts {
 public:
  class iterator {
   public:
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    std::string operator*() const { return text_->substr(position_, length_); }
    iterator& operator++() {
      position_ += length_;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) {
      return it.text_ == nullptr || it.position_ >= it.text_->size();
    }

   private:
    friend class StringParts;
    iterator(const std::string* text, std::size_t length) : text_(text), length_(length) {}
    const std::string* text_ = nullptr;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
  };

  StringParts(std::optional<std::string> text, std::int32_t part_length)
      : text_(std::move(text)), part_length_(part_length) {}

  // Throws ArgumentMissingError ("s") without a string and ArgumentError ("partLength") for a
  // part length of zero or less.
  iterator begin() const;
  std::default_sentinel_t end() const { return {}; }

 private:
  std::optional<std::string> text_;
  std::int32_t part_length_;
};

class StringExtensions {
 public:
  // "abcdefg" in parts of 3 gives "abc", "def", "g"; an empty string gives nothing.
  static StringParts SplitInParts(std::optional<std::string_view> s, std::int32_t partLength);
};

}  // namespace Utilities
