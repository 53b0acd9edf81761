#pragma once
// The named actions the game's components expose to data (call lists of tutorial steps, set pieces,
// layout files). Registered by one explicit call at start-up; a feature adds its lines to it.
namespace game {

// Registers every named action; calling it again changes nothing.
void RegisterGameActions();

}  // namespace game
