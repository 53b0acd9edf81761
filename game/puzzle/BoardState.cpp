// The board's part of the runner's state: the level id, the characters, the seats and the areas.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/NameTag.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"

namespace game {

namespace {

// Rounds to thousandths, 1.23456 becoming 1.235. The z coordinate is left out.
nlohmann::json Position(eng::Vec3 p) {
  return {std::round(double(p.x) * 1000) / 1000, std::round(double(p.y) * 1000) / 1000};
}

// The switch has no default, so a compiler that checks enum switches can point out a state added
// without a name here. The "?" is reached only by a value outside the listed ones.
const char* StateName(CharacterController::ActionState s) {
  switch (s) {
    case CharacterController::ActionState::Idle:
      return "Idle";
    case CharacterController::ActionState::Drag:
      return "Drag";
    case CharacterController::ActionState::Seat:
      return "Seat";
    case CharacterController::ActionState::Celebrate:
      return "Celebrate";
  }
  return "?";
}

// One outlined picture is enough. The answer comes from the material's keyword, so it tells what
// is set for drawing and not what was last asked for.
bool Highlighted(const std::vector<eng::Ref<SpriteOutlineToggle>>& toggles) {
  for (auto& t : toggles)
    if (t && t->spriteRenderer && t->spriteRenderer->material().IsKeywordEnabled("_OUTLINE_ON")) return true;
  return false;
}

bool TagShown(const CharacterController& c) {
  auto* tag = c.gameObject().GetComponent<NameTag>();
  return tag && tag->IsShown();
}

// Widening to double before scaling keeps the result the double nearest to the short decimal; a
// rounded float widened afterwards would carry extra digits into the JSON.
double Rounded(float v) { return std::round(double(v) * 1000) / 1000; }

// The shown name tag's pill, [minX, minY, maxX, maxY] in world units; null while hidden.
nlohmann::json TagBox(const CharacterController& c) {
  auto* tag = c.gameObject().GetComponent<NameTag>();
  if (!tag || !tag->IsShown()) return nullptr;
  eng::Vec2 min, max;
  tag->WorldBox(min, max);
  return {Rounded(min.x), Rounded(min.y), Rounded(max.x), Rounded(max.y)};
}

// An empty box becomes null, so a reader can tell "no box" from a box at the origin.
nlohmann::json BoxJson(const BoardBox& b) {
  if (b.Empty()) return nullptr;
  return {Rounded(b.min.x), Rounded(b.min.y), Rounded(b.max.x), Rounded(b.max.y)};
}

// How far the open bubble has grown in (its open variant's scale, 0 while it waits for its words).
nlohmann::json Grown(const CharacterMessage& m) {
  // Anchor 0 belongs to the variant that opens left and anchor 1 to the other. A bubble without
  // that anchor has nothing to grow by and reports 1, fully grown; a hidden one reports null.
  if (!m.isShown) return nullptr;
  const size_t open = m.OpensLeft() ? 0 : 1;
  const eng::GameObject* anchor = open < m.anchors.size() ? m.anchors[open].Get() : nullptr;
  return anchor ? Rounded(anchor->transform().localScale().y) : 1.0;
}

// The seat is the one the character itself holds, turned into its id through the index. Only the
// first of the bubble's texts is reported, and only while the bubble is shown.
nlohmann::json Describe(const std::string& id, const CharacterController& c, const LevelIndex& index) {
  SeatController* seat = c.SeatController().Get();
  nlohmann::json bubble = nullptr;
  if (CharacterMessage* m = c.characterMessage.Get(); m && m->isShown && !m->texts.empty() && m->texts[0])
    bubble = m->texts[0]->text;
  const CharacterMessage* bubbleOf = c.characterMessage.Get();
  // Both arms of each conditional are wrapped as json because they must have one type. The turn is
  // brought to -180..180 by std::remainder, so a rotation of 350 degrees is reported as -10 and a
  // full turn as 0.
  return {{"id", id},
          {"name", c.CharacterData() ? c.CharacterData()->characterName : c.gameObject().name},
          {"seat", seat ? nlohmann::json(index.IdOf(seat)) : nlohmann::json(nullptr)},
          {"emotion", EmotionStateName(c.CurrentEmotion())},
          {"state", StateName(c.State())},
          {"bubble", bubble},
          {"highlighted", Highlighted(c.outlineToggles)},
          {"active", c.gameObject().activeInHierarchy()},
          {"nameTag", TagShown(c)},
          {"nameTagBox", TagBox(c)},
          {"bubbleBox", bubbleOf ? BoxJson(bubbleOf->WorldBox()) : nlohmann::json(nullptr)},
          {"bubbleTail", bubbleOf ? BoxJson(bubbleOf->TailBox()) : nlohmann::json(nullptr)},
          {"bubbleGrown", bubbleOf ? Grown(*bubbleOf) : nlohmann::json(nullptr)},
          {"turn", Rounded(std::remainder(c.transform().rotation(), 360.f))},
          {"position", Position(c.transform().position())}};
}

}  // namespace

// Without a level the id is null and the three lists are present but empty, so a reader finds the
// same keys in either case. Entries whose object is gone are skipped, which means a list can be
// shorter than the index.
void DescribeBoardState(const StateContext& context, nlohmann::json& s) {
  const LevelIds* ids = context.level;
  s["levelId"] = ids ? nlohmann::json(ids->levelId) : nlohmann::json(nullptr);
  nlohmann::json characters = nlohmann::json::array(), seats = nlohmann::json::array(),
                 areas = nlohmann::json::array();
  if (ids) {
    const LevelIndex& index = ids->index;
    for (const auto& [id, ref] : index.characters)
      if (CharacterController* c = ref.Get()) characters.push_back(Describe(id, *c, index));
    for (const auto& [id, ref] : index.seats) {
      SeatController* seat = ref.Get();
      if (!seat) continue;
      // The occupant is read from the seat, while a character's entry reads its seat from the
      // character. The two links are stored separately, so a disagreement between them shows up in
      // the output.
      CharacterController* who = seat->currentCharacter.Get();
      seats.push_back({{"id", id},
                       {"area", seat->areaController ? nlohmann::json(index.IdOf(seat->areaController.Get()))
                                                     : nlohmann::json(nullptr)},
                       {"occupant", who ? nlohmann::json(index.IdOf(who)) : nlohmann::json(nullptr)},
                       {"highlighted", seat->isHighlighted}});
    }
    // `completed` is the cached result of the last completion test; nothing is evaluated here, so
    // describing the state does not change it.
    for (const auto& [id, ref] : index.areas)
      if (AreaController* a = ref.Get()) areas.push_back({{"id", id}, {"completed", a->isCompleted}});
  }
  s["characters"] = characters;
  s["seats"] = seats;
  s["areas"] = areas;
}

}  // namespace game
