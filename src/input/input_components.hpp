#pragma once

#include "engine/prefab.hpp"

// Registers the player's input and the camera's pan and zoom under their type names, so that
// scenes and prefabs in content can name them.
void RegisterInputComponents(engine::ComponentTypes& types);
