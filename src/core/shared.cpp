/*
 * Holds the random index helper, the setters that can log, and the component that copies a shared
 * string into a text element.
 */
#include "core/shared.hpp"

#include <fmt/format.h>

#include "engine/format.hpp"

namespace Utilities::Generic {

namespace shared_detail {

std::optional<std::size_t> RandomIndex(std::size_t count, engine::Random* random) {
  // Checked first, so an empty list needs no host and logs no warning.
  if (count == 0) return std::nullopt;
  if (random == nullptr) {
    engine::Host* host = engine::Host::Current();
    if (host == nullptr) {
      engine::LogWarning("[Shared] GetRandom needs a host for its random source");
      return std::nullopt;
    }
    random = &host->random();
  }
  return static_cast<std::size_t>(random->Range(0, static_cast<int>(count)));
}

std::string VectorText(const glm::vec3& v) {
  return fmt::format("({}, {}, {})", engine::FormatGeneral(v.x), engine::FormatGeneral(v.y),
                     engine::FormatGeneral(v.z));
}

}  // namespace shared_detail

void SharedInt::SetValue(std::int32_t value) {
  // Stored before the callbacks run, so a listener that calls Value() reads the new number.
  _value = value;
  if (_debugging) engine::Logf("{0} Value Changed: {1}", name(), engine::FormatGeneral(value));
  OnValueChanged.Invoke();
}

void SharedVector3::SetValue(const glm::vec3& value) {
  _value = value;
  if (_debugging) engine::Logf("{0} Value Changed: {1}", name(), shared_detail::VectorText(value));
  OnValueChanged.Invoke();
}

void SharedStringAdvancedUI::UpdateText() {
  if (_text != nullptr && _shared_string != nullptr) _text->text = _shared_string->Value();
}

void SharedStringAdvancedUI::Start() {
  if (_text == nullptr || _shared_string == nullptr) {
    engine::LogWarning(
        fmt::format("{} SharedStringAdvancedUI needs a text and a shared string", name()));
    return;
  }
  // Subscribing alone would leave the text unchanged until the next set.
  UpdateText();
  _shared_string->OnValueChanged.Add(UpdateTextId(), [this] { UpdateText(); });
}

void SharedStringAdvancedUI::OnDestroy() {
  // Uses the same id as Start. The callback captures this component, so it must not stay in the
  // asset's list after the component is gone.
  if (_shared_string != nullptr) _shared_string->OnValueChanged.Remove(UpdateTextId());
}

}  // namespace Utilities::Generic
