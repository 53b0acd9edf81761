#pragma once
// Content checks over a parsed level that go beyond its format: the wish rules of play applied to the
// authored solution, and the board's geometry (on screen, seats reachable, waiting characters clear of
// seats and of each other). Used by the level checker tool and the content tests.
#include <map>
#include <string>
#include <vector>

#include "game/data/LevelFile.hpp"

namespace game {

// How an area of one look is drawn: its picture's size (centred on the area's position) and its seat
// grid, whose cell (row, col) has its seat spot at spot00 + (col * spacing, -row * spacing).
struct AreaLookShape {
  const char* look;
  eng::Vec2 size;
  int cols, rows;
  eng::Vec2 spot00;
};

// The board layout rules, in world units.
struct LevelLayoutRules {
  std::vector<AreaLookShape> looks = {
      {"taxi", {3.0f, 4.4f}, 2, 2, {-0.55f, 0.05f}},
      {"bus", {3.0f, 6.4f}, 2, 4, {-0.55f, 1.15f}},
      {"train", {3.0f, 7.6f}, 2, 5, {-0.55f, 1.70f}},
      {"zone", {3.4f, 4.6f}, 2, 3, {-0.55f, 0.60f}},
  };
  eng::Vec2 figureSize{1.0f, 1.25f};  // a standing character spans x -0.5..0.5, y 0..1.25 from its feet
  float boardMinX = -4.2f, boardMaxX = 4.2f;  // the board stays inside the portrait camera
  float boardMinY = -6.5f, boardMaxY = 5.5f;  // and below the HUD
  float seatSpacing = 1.1f;                   // grid step between neighbouring seats
  float seatPointLift = 0.25f;                // a character's seat point is its position plus this, up
  float captureRadius = 0.75f;                // a drop within this of a seat is accepted
  float waitingClearance = 1.0f;  // a waiting character's seat point stays farther than this from seats
  float characterSpacing = 1.0f;  // waiting characters stand at least this far apart
};

// Who sits where: character id -> seat id. Characters not in the map are not seated.
using Seating = std::map<std::string, std::string>;

// The wish rules of play (game/data/WishRules) asked over ids, for tools and tests that hold a level file.
// Whether `requirement` holds with everyone seated as in `seating`.
// Unseated characters fail every wish; empty target lists mean "no targets of that kind"; NextToAll
// needs only one adjacent target character; a wish type outside the five holds.
bool IsWishSatisfied(const LevelFile& level, const RequirementDef& requirement, const Seating& seating);

// Two seats are adjacent when they are in the same area and one grid step apart along a row or a column.
bool AreSeatsAdjacent(const LevelFile& level, const std::string& seatA, const std::string& seatB);

// Applies the solution's drops in order and reports every requirement that does not hold afterwards
// (and a missing solution, or a drop of a character that starts inactive). Problems name the level's
// sourcePath and the requirement's or drop's JSON path.
void CheckLevelSolution(const LevelFile& level, std::vector<LevelProblem>& problems);
// Geometry: seats on their look's grid, areas and characters within the board, areas apart, waiting
// characters clear of the areas, out of every seat's reach and not overlapping each other.
void CheckLevelLayout(const LevelFile& level, std::vector<LevelProblem>& problems,
                      const LevelLayoutRules& rules = {});
// What the players read against what they see: a wish description or reaction line that names a colour
// no area of the level is painted in, a kind of area the level has none of ("bench" on a board of
// taxis), or a colour and a kind together that no one area is ("the red taxi" beside a yellow taxi and
// a red bus). Warnings, with the text's JSON path; the area looks come from game/data/AreaLooks.
void CheckLevelWords(const LevelFile& level, std::vector<LevelProblem>& warnings);
// Both of the checks above; true when nothing was found.
bool CheckLevel(const LevelFile& level, std::vector<LevelProblem>& problems,
                const LevelLayoutRules& rules = {});

}  // namespace game
