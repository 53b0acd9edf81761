/*
 * Turns a level file into a template that can be instantiated any number of times, each run
 * creating the board, then the props, then the set pieces. That order matters because set pieces
 * are linked by id to areas, seats, characters and props that have to exist first. The level data
 * and the prop art are gathered once in a recipe that all runs share and only read. A set piece
 * with an unknown host or kind is logged and left out while the rest of the level is still built.
 * LevelTexts walks the same props with the same sign constants, so its list agrees with the labels
 * built here.
 */
#include "game/setpieces/SetPieceBuilder.hpp"

#include <map>
#include <memory>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/setpieces/SetPieces.hpp"

namespace game {

namespace {

// Drawing orders: a turntable lies under the areas, other props stand between the seats and the
// characters, their labels just above them.
constexpr int kUnderBoardOrder = -5;
constexpr int kPropOrder = 10;
constexpr int kLabelOrder = 11;
constexpr eng::Vec3 kSignLabel{0, 0.32f, 0};  // the middle of the sign's board
constexpr float kSignFontSize = 0.3f;
// Inside the sign's inner board (2.36 x 0.92) and clear of its corner bolts: 0.2 of margin each side.
constexpr float kSignWrap = 1.9f;
// Leaves (0.92 - 0.76) / 2 = 0.08 free above and below the text on the inner board.
constexpr float kSignTextHeight = 0.76f;
constexpr eng::Color kInk = eng::Color::Hex(0x3b2f4a);

// Holds its own copy of the level, so a template can still run after the caller's LevelFile is
// gone.
struct SceneryRecipe {
  LevelFile level;
  eng::Template board;
  std::map<std::string, eng::Sprite> art;  // by prop art name
};

// Creates one prop under the level's root and returns it, already switched off when the level file
// says it starts inactive.
eng::GameObject* BuildProp(eng::World& world, const SceneryRecipe& recipe, const PropDef& def,
                           eng::GameObject* root) {
  eng::GameObject* go = world.CreateObject(def.id, root);
  go->transform().SetLocalPosition({def.position.x, def.position.y, 0});
  go->transform().SetLocalRotation(def.rotation);
  go->transform().SetLocalScale(def.scale);
  auto art = recipe.art.find(def.art);
  // The recipe is const here, so the lookup uses find; a name without an entry gives a renderer
  // with no sprite instead of failing.
  auto* picture = go->AddComponent<eng::SpriteRenderer>(art == recipe.art.end() ? nullptr : art->second);
  const bool underBoard = def.art == "turntable";
  picture->sortingOrder = underBoard ? kUnderBoardOrder : kPropOrder;
  // What stands on the board (a sign, a flag, the lights) is kept clear by open bubbles; the floor a
  // vehicle stands on is not.
  if (!underBoard) go->AddComponent<BoardMark>()->pictures.emplace_back(picture);
  auto* prop = go->AddComponent<LevelProp>();
  prop->picture = picture;
  // The size that growing in and pulsing come back to; it has to match the scale set on the
  // transform above.
  prop->fullScale = {def.scale, def.scale, def.scale};
  // A prop that starts hidden grows in whenever it is switched on; one that is there from the
  // start simply stands at full size.
  prop->popOnEnable = !def.active;
  if (def.hasText) {
    eng::GameObject* labelObject = world.CreateObject("Text", go);
    labelObject->transform().SetLocalPosition(def.art == "sign" ? kSignLabel : eng::Vec3{0, 0, 0});
    auto* label = labelObject->AddComponent<eng::TextMesh>(def.text);
    label->fontSize = kSignFontSize;
    label->bold = true;
    label->color = kInk;
    label->wrapWidth = kSignWrap;
    label->sortingOrder = kLabelOrder;
    prop->label = label;
    // Only signs get a box here. LevelProp::LateUpdate shrinks a text to fit its box, which
    // matters for signs whose text changes during play.
    if (def.art == "sign") prop->labelBox = {kSignWrap, kSignTextHeight};
  }
  // Switched off last, once the picture, label and links are in place. The returned pointer stays
  // usable, so set pieces can still link to a hidden prop.
  if (!def.active) go->SetActive(false);
  return go;
}

// Returns null when the board could not be made, and the bare board without props or set pieces
// when its root has no LevelIds.
eng::GameObject* BuildScenery(const SceneryRecipe& recipe, eng::World& world, eng::GameObject* parent) {
  eng::GameObject* root = recipe.board(world, parent);
  if (!root) return nullptr;
  const LevelFile& level = recipe.level;
  auto* ids = root->GetComponent<LevelIds>();
  if (!ids) return root;
  const LevelIndex& index = ids->index;
  auto* pieces = root->AddComponent<SetPieceIndex>();

  std::map<std::string, eng::GameObject*> objects;  // props and areas by id, for the set pieces' links
  for (const auto& [id, area] : index.areas)
    if (area) objects[id] = &area->gameObject();
  for (const PropDef& def : level.props) {
    eng::GameObject* go = BuildProp(world, recipe, def, root);
    // Props are entered after the areas, so a prop that shares an area's id takes its place in
    // later lookups.
    objects[def.id] = go;
    pieces->props.emplace_back(def.id, go->GetComponent<LevelProp>());
  }
  // Gives null for an unknown id; links made from it stay empty and the set pieces check for that
  // when they run.
  auto object = [&](const std::string& id) -> eng::GameObject* {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  };

  // The object each set piece sits on, for call-list paths (the root's name, then the object's).
  std::map<std::string, std::string> pathOf;
  // All paths are collected before any set piece is made, so a link may call one that comes later
  // in the file. In a level "L1", a piece "count" standing alone gets "L1/count", and a piece
  // "cab" on area "a3" gets "L1/a3".
  for (const PropDef& def : level.props) pathOf[def.id] = level.levelId + "/" + def.id;
  for (const SetPieceDef& def : level.setPieces)
    pathOf[def.id] = level.levelId + "/" + (def.on.empty() ? def.id : def.on);

  for (const SetPieceDef& def : level.setPieces) {
    eng::GameObject* host = nullptr;
    if (!def.on.empty()) {
      // The lookup covers props as well as areas, so a piece can sit on either.
      host = object(def.on);
      if (!host) {
        eng::Log::Error("Level " + level.levelId + ": set piece " + def.id + " sits on unknown area " +
                        def.on);
        continue;
      }
    } else {
      host = world.CreateObject(def.id, root);
    }
    // Both point at the same new component: `made` goes into the index as a plain component,
    // `info` gives access to its set piece id.
    eng::Component* made = nullptr;
    SetPieceInfo* info = nullptr;
    if (def.kind == "TaxiMoveOut") {
      auto* taxi = host->AddComponent<TaxiMoveOut>();
      taxi->triggerArea = index.Area(def.triggerArea);
      made = taxi;
      info = taxi;
    } else if (def.kind == "CharacterSpawner") {
      auto* spawner = host->AddComponent<CharacterSpawner>();
      spawner->triggerArea = index.Area(def.triggerArea);
      // Ids the index does not know are skipped, which moves the characters after them up one
      // place and so makes them arrive one delay earlier.
      for (const std::string& id : def.charactersToSpawn)
        if (CharacterController* c = index.Character(id))
          spawner->charactersToSpawn.emplace_back(&c->gameObject());
      spawner->spawnDelay = def.spawnDelay;
      spawner->animationDuration = def.animationDuration;
      spawner->easeType = def.easeType;
      made = spawner;
      info = spawner;
    } else if (def.kind == "TrainMoveOnlySeated") {
      auto* train = host->AddComponent<TrainMoveOnlySeated>();
      train->delayInSeconds = def.delayInSeconds;
      train->moveDistance = def.moveDistance;
      train->moveDuration = def.moveDuration;
      for (const std::string& id : def.seatControllers)
        if (SeatController* s = index.Seat(id)) train->seatControllers.emplace_back(s);
      // The train writes to the sign's label, not to the prop, so a sign without text leaves this
      // link empty.
      if (eng::GameObject* sign = object(def.departureSign))
        if (auto* prop = sign->GetComponent<LevelProp>()) train->departureSign = prop->label;
      train->waitingText = def.waitingText;
      train->leavingText = def.leavingText;
      train->leftText = def.leftText;
      train->leaveWhenFull = def.leaveWhenFull;
      made = train;
      info = train;
    } else if (def.kind == "LevelCompletionAnimator") {
      auto* turntable = host->AddComponent<LevelCompletionAnimator>();
      turntable->objectToRotate = object(def.objectToRotate);
      turntable->rotationAnglePerStep = def.rotationAnglePerStep;
      turntable->rotationDuration = def.rotationDuration;
      turntable->rotationEase = def.rotationEase;
      made = turntable;
      info = turntable;
    } else if (def.kind == "AreaCompletionTracker3D") {
      auto* tracker = host->AddComponent<AreaCompletionTracker3D>();
      if (eng::GameObject* sign = object(def.displayText))
        if (auto* prop = sign->GetComponent<LevelProp>()) tracker->displayText = prop->label;
      tracker->totalAreasInLevel = def.totalAreasInLevel;
      tracker->textFormat = def.textFormat;
      made = tracker;
      info = tracker;
    } else if (def.kind == "AreaDependencyManager") {
      auto* links = host->AddComponent<AreaDependencyManager>();
      for (const AreaLinkDef& l : def.areaLinks) {
        AreaLink link;
        link.triggerArea = index.Area(l.triggerArea);
        link.targetObjectToActivate = object(l.targetObjectToActivate);
        for (const ActionCallDef& call : l.onActivate) {
          // Paths exist for props and set pieces only. A call that names anything else is dropped
          // here without a log line, and the link's other calls are kept.
          auto path = pathOf.find(call.object);
          if (path != pathOf.end()) link.onActivate.Add(path->second, call.action);
        }
        links->areaLinks.push_back(std::move(link));
      }
      made = links;
      info = links;
    } else {
      eng::Log::Error("Level " + level.levelId + ": unknown set piece kind " + def.kind);
      continue;
    }
    info->setPieceId = def.id;
    // Keeps the file's order; pieces skipped above have no entry, so positions here can differ
    // from those in the file.
    pieces->pieces.emplace_back(def.id, made);
  }
  return root;
}

}  // namespace

// Actions are registered before any level is built, so the names used by area links are known by
// the time a link fires.
eng::Template MakeLevelWithSetPieces(const LevelFile& level, const PeopleTable& people) {
  RegisterSetPieceActions();
  // Shared, so copies of the returned template use one recipe instead of copying the level and its
  // art.
  auto recipe = std::make_shared<SceneryRecipe>();
  recipe->level = level;
  recipe->board = MakeLevelTemplate(level, people);
  // Each distinct picture is loaded once, however many props use it, and before the first
  // instantiation rather than during it.
  for (const PropDef& def : level.props)
    if (!recipe->art.count(def.art))
      recipe->art[def.art] = eng::Sprites::Load("art/props/" + def.art + ".svg");
  return
      [recipe](eng::World& world, eng::GameObject* parent) { return BuildScenery(*recipe, world, parent); };
}

std::vector<WorldTextDef> LevelTexts(const LevelFile& level, const PeopleTable& people) {
  std::vector<WorldTextDef> texts;
  AddNameTagTexts(level, people, texts);
  // Uses the size and wrap that BuildProp gives its labels; changing a label there without
  // changing this entry makes the two disagree.
  for (const PropDef& def : level.props)
    if (def.hasText) texts.push_back({def.text, kSignFontSize, kSignWrap, true, def.scale});
  return texts;
}

}  // namespace game
