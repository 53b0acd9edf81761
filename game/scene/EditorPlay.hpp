#pragma once
// Playing a level in place from the editor: the game scene with the editor's level as its only layout,
// played with the game's own rules (the countdown, the boosters, the win and fail screens) on a scratch
// player record, so the player's own progress, coins and boosters stay as they were, and a button
// ("EditorBack") that goes back to the editor with its level, file and undo history as they were.
//
// The editor asks for it (editor::EditorPlayState(), game/editor/EditorSession.hpp) and loads "Game";
// the game scene's builder then builds this instead of the play order, until the designer goes back.
namespace eng {
class World;
}

namespace game {

struct GameSceneConfig;

// Builds the game scene around the editor's level, and the way back.
void BuildEditorPlayScene(eng::World& world, const GameSceneConfig& config);
// Back to the editor: the player's own record again, then the editor scene.
void LeaveEditorPlay(eng::World& world);

// The player level number the scratch record starts at: a timed level with the hint board and no
// tutorial.
constexpr int kEditorPlayLevelNumber = 6;

}  // namespace game
