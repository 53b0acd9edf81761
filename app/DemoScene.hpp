/*
 * Declares the single call that fills a world with the engine demo.
 */
#pragma once
#include "engine/core/World.hpp"

namespace app {
void BuildDemoScene(eng::World& world);
}
