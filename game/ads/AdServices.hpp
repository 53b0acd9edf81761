#pragma once
// Puts the advertising side into a scene: the persistent ad service and ad flow policy (made on the
// first load, kept afterwards) and the scene's AdManager, and links the level controller to the ad
// service's app-open close.
namespace eng {
class World;
}

namespace game {

void BuildAdServices(eng::World& world);

}  // namespace game
