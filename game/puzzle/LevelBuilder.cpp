/*
 * Turns a level file and the people it names into a reusable template that builds the level's
 * object tree. MakeLevelTemplate gathers the level, the pictures and the people's data into one
 * shared recipe, and the function it returns runs BuildLevel on that recipe at each call.
 * BuildLevel creates the areas with their seats, then the characters, and resolves the
 * requirements last, since those name the others by id through the LevelIndex filled on the way. A
 * character is a root object for position and input, with a Body that the poses animate and a
 * bubble in two variants, one opening to each side.
 */
#include "game/puzzle/LevelBuilder.hpp"

#include <algorithm>

#include "engine/anim/Animator.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/tween/Tween.hpp"
#include "game/data/AreaLooks.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/BodyBob.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/NameTag.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"

namespace game {

// ---- LevelIndex

namespace {
// Gives null both for an unknown id and for an object destroyed since it was added, so one check
// covers both.
template <class T>
T* FindIn(const std::map<std::string, eng::Ref<T>>& map, const std::string& id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second.Get();
}
}  // namespace

CharacterController* LevelIndex::Character(const std::string& id) const { return FindIn(characters, id); }
SeatController* LevelIndex::Seat(const std::string& id) const { return FindIn(seats, id); }
AreaController* LevelIndex::Area(const std::string& id) const { return FindIn(areas, id); }

// The search goes by the component's own object id, so it has to be the component that was added;
// a different one on the same game object gives an empty string, as null does.
std::string LevelIndex::IdOf(const eng::Object* component) const {
  if (!component) return {};
  auto it = reverse_.find(Key(component->Id()));
  return it == reverse_.end() ? std::string() : it->second;
}

// Both directions are filled together so that Character and IdOf agree. A null component still
// takes up the id, and looking it up gives null, but it gets no reverse entry.
void LevelIndex::Add(const std::string& id, CharacterController* c) {
  characters[id] = c;
  if (c) reverse_[Key(c->Id())] = id;
}
void LevelIndex::Add(const std::string& id, SeatController* s) {
  seats[id] = s;
  if (s) reverse_[Key(s->Id())] = id;
}
void LevelIndex::Add(const std::string& id, AreaController* a) {
  areas[id] = a;
  if (a) reverse_[Key(a->Id())] = id;
}

// ---- pictures

std::shared_ptr<const CharacterData> MakeCharacterData(const PersonDef& person) {
  auto data = std::make_shared<CharacterData>();
  data->characterId = person.characterId;
  data->characterName = person.name;
  data->head = eng::Sprites::Load(person.head);
  data->shoe = eng::Sprites::Load(person.shoe);
  // The order of the person's list is kept because AddCharacter shows the first emoji as the
  // neutral face.
  for (const std::string& emoji : person.emojis) data->spriteEmojis.push_back(eng::Sprites::Load(emoji));
  data->emojiOffset = person.emojiOffset;
  return data;
}

namespace {

// Character layout (world units, origin at the feet).
constexpr eng::Vec3 kShoeLeft{-0.2f, 0.1f, 0};
constexpr eng::Vec3 kShoeRight{0.2f, 0.1f, 0};
constexpr eng::Vec3 kHead{0, 0.75f, 0};
constexpr float kStatusAnchorScale = 0.5f;  // the badge's numbers are given in a half-size frame
constexpr eng::Vec2 kHitSize{1.f, 1.25f};   // head and feet
// Half the hit box's height, which puts its lower edge at the feet and its upper edge at 1.25.
constexpr eng::Vec2 kHitOffset{0, 0.625f};
// A seat's picture is centred on its cell, half a unit above the spot where the character stands.
constexpr eng::Vec3 kSeatPicture{0, 0.5f, 0};

// Speech bubble: bubble units are text lines; the root shrinks them into the world. At 0.3 a message
// line is about 15 px tall on a 540 x 960 phone, and the widest bubble (17 units, 5.1 world units) opened
// towards the middle still fits on a 9-unit-wide screen from a character standing just off the middle.
constexpr float kBubbleScale = 0.3f;
constexpr eng::Vec3 kBubblePosition{0, 1.3f, 0};  // just above the head
constexpr float kBubbleFrameArt = 3.f;            // the frame's corners drawn this much larger
constexpr float kBubbleTailScale = 3.f;
// The bubble picture's outline is inside 6.5 of its 200 units on either side (a clear margin of 4 units and
// half a 5-unit stroke).
constexpr float kBubbleArtEdge = 6.5f / 200.f;
constexpr float kMessageFontSize = 0.85f;  // a little under one bubble unit per line
constexpr float kNameFontSize = 0.95f;
constexpr eng::Color kInk = eng::Color::Hex(0x3b2f4a);
constexpr eng::Color kNameInk = eng::Color::Hex(0x7a4fd0);

// A train of three rows or fewer is drawn as a three-row car: the front where a full train's front is
// (its seats keep the full train's grid), the back just behind the third row.
constexpr int kShortTrainRows = 3;
// LoadArt uses half of this, 3.8 units, as the distance from an area's centre up to the train's
// top edge.
constexpr float kFullTrainLength = 7.6f;

struct Art {
  eng::Sprite seat, bench, bubble, tail, statusHappy, statusAngry, shortTrain;
  std::map<std::string, eng::Sprite> looks;
};

Art LoadArt() {
  Art art;
  art.seat = eng::Sprites::Load("art/board/seat.svg");
  art.bench = eng::Sprites::Load("art/board/bench.svg");
  // BuildLevel puts the same "look/variant" key together from an area's definition, so the two
  // places must change together.
  for (const AreaLook& look : AreaLooks())
    art.looks[look.look + "/" + look.variant] = eng::Sprites::Load(look.art);
  // 200 x 120 with insets of 30 on every side.
  const float border[4] = {30.f / 200.f, 30.f / 120.f, 30.f / 200.f, 30.f / 120.f};
  eng::Sprite sliced = eng::Sprites::LoadSliced("art/ui/bubble.svg", border);
  // The enlarged frame is a copy, so the loaded asset keeps its own size. If the picture did not
  // load, art.bubble stays null and AddBubble leaves frameEdge as it was.
  if (sliced) {
    auto big = std::make_shared<eng::SpriteAsset>(*sliced);
    big->size = big->size * kBubbleFrameArt;
    art.bubble = big;
  }
  art.tail = eng::Sprites::Load("art/ui/bubble_tail.svg");
  if (eng::Sprite shortTrain = eng::Sprites::Load("art/board/train_3.svg")) {
    // The pivot depends on the picture's height so that the top always ends up 3.8 units above the
    // centre: a picture 5 units tall gets 1 - 3.8 / 5 = 0.24, and the part above the pivot is 0.76
    // * 5 = 3.8.
    auto placed = std::make_shared<eng::SpriteAsset>(*shortTrain);
    // The top edge at the full train's top: half a full train above the area's centre.
    placed->pivot = {0.5f, 1.f - kFullTrainLength * 0.5f / placed->size.y};
    art.shortTrain = placed;
  }
  art.statusHappy = eng::Sprites::Load("art/ui/status_happy.svg");
  art.statusAngry = eng::Sprites::Load("art/ui/status_angry.svg");
  return art;
}

eng::SpriteRenderer* AddSprite(eng::World& world, const std::string& name, eng::GameObject* parent,
                               eng::Vec3 localPosition, const eng::Sprite& sprite, int order) {
  eng::GameObject* go = world.CreateObject(name, parent);
  go->transform().SetLocalPosition(localPosition);
  auto* sr = go->AddComponent<eng::SpriteRenderer>(sprite);
  sr->sortingOrder = order;
  return sr;
}

// The four poses behind the character's triggers, played on its "Body" so the character's own
// position belongs to the board alone. The standing bob is drawn only (BodyBob); every other pose
// settles it back with the body's own move, so the two add up to the move the body made from where
// the bob had it.
void AddCharacterPoses(eng::Animator& animator, eng::GameObject& bodyObject, BodyBob& bodyBob, float phase) {
  // The poses run after this function has returned, so they capture references that can be tested
  // for null, not the C++ references passed in. Each pose checks both before it touches anything.
  eng::Ref<eng::GameObject> body = &bodyObject;
  eng::Ref<BodyBob> bob = &bodyBob;
  using eng::Ease;
  using eng::LoopType;
  namespace tw = eng::Tweens;

  // Move, scale and rotation all go back to rest here, because Drag leaves the body lifted,
  // enlarged and tilted. With phases from 0 to 0.52, the last number given to the bob runs from
  // 0.15 to 0.67.
  animator.SetPose("Idle", [body, bob, phase](eng::Animator& a) {
    if (!body || !bob) return;
    eng::Transform& t = body->transform();
    tw::MoveLocal(t, {0, 0, 0}, 0.15f).SetTarget(&a);
    bob->Settle(0.15f);
    tw::Scale(t, 1.f, 0.15f).SetTarget(&a);
    tw::Rotate(t, 0.f, 0.15f).SetTarget(&a);
    // A gentle bob, out of step from one character to the next.
    bob->Play(0.05f, 0.7f, 0.15f + phase);
  });
  animator.SetPose("Drag", [body, bob](eng::Animator& a) {
    if (!body || !bob) return;
    eng::Transform& t = body->transform();
    tw::MoveLocal(t, {0, 0.06f, 0}, 0.12f).SetTarget(&a);
    bob->Settle(0.12f);
    tw::Scale(t, 1.12f, 0.12f).SetEase(Ease::OutBack).SetTarget(&a);
    // This tilt takes 0.12 seconds and the swing below is delayed by the same time, so the two
    // rotations do not work on the body at once. Change both numbers together.
    tw::Rotate(t, 7.f, 0.12f).SetTarget(&a);
    // Dangles a little while carried.
    tw::Rotate(t, -5.f, 0.35f)
        .SetEase(Ease::InOutSine)
        .SetDelay(0.12f)
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(&a);
  });
  animator.SetPose("Seat", [body, bob](eng::Animator& a) {
    if (!body || !bob) return;
    eng::Transform& t = body->transform();
    bob->Settle(0.08f);
    // A landing in 0.28 seconds: for 0.08 the body is squashed wide and low while the joined
    // tweens undo the lift and tilt left by Drag, then it springs back to full size in 0.2.
    eng::Tweens::NewSequence(&a)
        .Append(tw::Scale(t, eng::Vec3{1.15f, 0.85f, 1.f}, 0.08f))
        .Join(tw::Rotate(t, 0.f, 0.08f))
        .Join(tw::MoveLocal(t, {0, 0, 0}, 0.08f))
        .Append(tw::Scale(t, 1.f, 0.2f).SetEase(Ease::OutBack));
  });
  animator.SetPose("Celebrate", [body, bob, phase](eng::Animator& a) {
    if (!body || !bob) return;
    eng::Transform& t = body->transform();
    bob->Settle(0.1f);
    tw::Scale(t, 1.f, 0.1f).SetTarget(&a);
    tw::Rotate(t, 0.f, 0.1f).SetTarget(&a);
    // The opening pause belongs to the loop, so it returns before each hop: a character with phase
    // 0 repeats every 0.6 seconds, one with phase 0.52 every 0.86, and a row of them drifts out of
    // step. The first pause also covers the 0.1 seconds in which scale and rotation settle.
    eng::Tweens::NewSequence(&a)
        .AppendInterval(0.1f + phase * 0.5f)
        .Append(tw::MoveLocal(t, {0, 0.35f, 0}, 0.22f).SetEase(Ease::OutQuad))
        .Append(tw::MoveLocal(t, {0, 0, 0}, 0.2f).SetEase(Ease::InQuad))
        .AppendInterval(0.08f)
        .SetLoops(-1);
  });
}

// One variant of the bubble under `anchor`: background frame, name line and message.
void AddBubbleVariant(eng::World& world, const Art& art, eng::GameObject* anchor, bool opensLeft,
                      CharacterMessage& message) {
  // The name and message hang under the frame, while the tail hangs beside it under the anchor.
  // Moving the frame therefore carries the texts along and leaves the tail where it points at the
  // head.
  eng::GameObject* frame = world.CreateObject("Frame", anchor);
  auto* background = frame->AddComponent<eng::SpriteRenderer>(art.bubble);
  background->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
  background->sortingOrder = BoardOrder::kBubble;
  // The tail's flat top overlaps the frame's bottom edge; its tip points down at the head.
  eng::SpriteRenderer* tail = AddSprite(world, "Tail", anchor, {opensLeft ? -0.4f : 0.4f, -0.1f, 0}, art.tail,
                                        BoardOrder::kBubbleTail);
  tail->transform().SetLocalScale(kBubbleTailScale);
  // One tail picture serves both sides: mirrored at x = -0.4 for the variant opening left, as
  // drawn at x = 0.4 for the other.
  tail->flipX = opensLeft;

  eng::GameObject* nameObject = world.CreateObject("Name", frame);
  auto* name = nameObject->AddComponent<eng::TextMesh>();
  name->fontSize = kNameFontSize;
  name->bold = true;
  name->color = kNameInk;
  name->sortingOrder = BoardOrder::kBubbleText;

  eng::GameObject* textObject = world.CreateObject("Message", frame);
  auto* text = textObject->AddComponent<eng::TextMesh>();
  text->fontSize = kMessageFontSize;
  text->color = kInk;
  text->sortingOrder = BoardOrder::kBubbleText;

  // These lists run parallel to each other and to the anchors AddBubble fills: index 0 is the
  // variant opening left, index 1 the one opening right. Anything added for one variant must be
  // added for both, in the same order.
  message.tails.emplace_back(&tail->gameObject());
  message.frames.emplace_back(frame);
  message.spriteRenderers.emplace_back(background);
  message.textsName.emplace_back(name);
  message.texts.emplace_back(text);
}

}  // namespace

// Font size and weight repeat what AddBubbleVariant sets, bold for the name line and regular for
// the message. If a bubble text changes there, its sample here has to follow, or the measuring is
// done for a font the bubbles do not use.
void PrepareBubbleFont(bool nameLine) {
  if (nameLine)
    eng::TextMesh::Premeasure("Ana", kNameFontSize, 0, true, 0.f);
  else
    eng::TextMesh::Premeasure("Next to Ana, please.", kMessageFontSize, 0, false, 0.f);
}

namespace {

CharacterMessage* AddBubble(eng::World& world, const Art& art, eng::GameObject* character) {
  eng::GameObject* root = world.CreateObject("Bubble", character);
  root->transform().SetLocalPosition(kBubblePosition);
  root->transform().SetLocalScale(kBubbleScale);
  auto* message = root->AddComponent<CharacterMessage>();
  // The size is already the enlarged one, so the edge grows with the frame: a width of 6 bubble
  // units gives 0.0325 * 6 = 0.195.
  if (art.bubble) message->frameEdge = kBubbleArtEdge * art.bubble->size.x;
  // The order left, then right fixes the indices of all the message's lists.
  for (bool opensLeft : {true, false}) {
    eng::GameObject* anchor = world.CreateObject(opensLeft ? "OpensLeft" : "OpensRight", root);
    // Both variants start at zero scale and switched off, so a new character shows no bubble.
    anchor->transform().SetLocalScale(0.f);
    anchor->SetActive(false);
    message->anchors.emplace_back(anchor);
    AddBubbleVariant(world, art, anchor, opensLeft, *message);
  }
  return message;
}

CharacterController* AddCharacter(eng::World& world, const Art& art, eng::GameObject* root,
                                  const CharacterDef& def, std::shared_ptr<const CharacterData> data,
                                  float phase) {
  // The object carries the id from the level file as its name. Its origin is at the feet, and the
  // parts below are placed from there.
  eng::GameObject* go = world.CreateObject(def.id, root);
  go->tag = CharacterTapHandler::kCharacterTag;
  go->transform().SetLocalPosition({def.position.x, def.position.y, 0});
  if (!def.active) go->SetActive(false);

  auto* animator = go->AddComponent<eng::Animator>();
  auto* character = go->AddComponent<CharacterController>();
  auto* hit = go->AddComponent<eng::BoxCollider2D>();
  hit->size = kHitSize;
  hit->offset = kHitOffset;
  go->AddComponent<CharacterTapHandler>();
  go->AddComponent<CharacterDragHandler>();

  eng::GameObject* body = world.CreateObject("Body", go);
  auto* bob = body->AddComponent<BodyBob>();
  AddCharacterPoses(*animator, *body, *bob, phase);
  eng::SpriteRenderer* shoeLeft =
      AddSprite(world, "ShoeLeft", body, kShoeLeft, data->shoe, BoardOrder::kShoe);
  eng::SpriteRenderer* shoeRight =
      AddSprite(world, "ShoeRight", body, kShoeRight, data->shoe, BoardOrder::kShoe);
  eng::SpriteRenderer* head = AddSprite(world, "Head", body, kHead, data->head, BoardOrder::kHead);
  eng::Vec3 emojiAt{data->emojiOffset.x, data->emojiOffset.y, 0};
  // A person without emojis gets a renderer with no picture, so emojiRenderer is set either way.
  eng::Sprite neutral = data->spriteEmojis.empty() ? nullptr : data->spriteEmojis[0];
  eng::SpriteRenderer* emoji = AddSprite(world, "Emoji", body, emojiAt, neutral, BoardOrder::kEmoji);
  eng::GameObject* statusAnchor = world.CreateObject("StatusAnchor", body);
  // The anchor halves the badge's position and the badge's own scale of 1 / 0.5 = 2 cancels the
  // halving of its size: kStatusPosition can stay in half-size numbers while the picture is drawn
  // at full size.
  statusAnchor->transform().SetLocalScale(kStatusAnchorScale);
  eng::SpriteRenderer* status = AddSprite(world, "Status", statusAnchor, CharacterController::kStatusPosition,
                                          art.statusHappy, BoardOrder::kStatus);
  status->transform().SetLocalScale(1.f / kStatusAnchorScale);  // the badge keeps its own size
  status->gameObject().SetActive(false);
  // Every picture under the body is listed, emoji and badge included, because the bob does not
  // move the transform; a renderer left out would stand still while the rest of the body bobs.
  bob->renderers = {shoeLeft, shoeRight, head, emoji, status};

  // This move empties data, so it has to stay below the last use of the shoe, head and emoji
  // pictures above.
  character->characterData = std::move(data);
  character->spriteRenderers = {head, shoeLeft, shoeRight};
  character->emojiRenderer = emoji;
  character->statusRenderer = status;
  character->statusSprites = {art.statusHappy, art.statusAngry};
  character->textSatisfaction = def.textSatisfaction;
  character->textUnsatisfied = def.textUnsatisfied;
  character->initialEmotion = def.initialEmotion;
  // Head and shoes get an outline; the emoji and the badge lie on top of them and have none.
  for (eng::SpriteRenderer* outlined : {head, shoeLeft, shoeRight})
    character->outlineToggles.emplace_back(outlined->gameObject().AddComponent<SpriteOutlineToggle>());
  character->characterMessage = AddBubble(world, art, go);
  AddNameTag(*character);
  return character;
}

// Holds everything a build needs by value or shared pointer, so a template does not depend on the
// level file or people table it was made from.
struct LevelRecipe {
  LevelFile level;
  std::map<std::string, std::shared_ptr<const CharacterData>> people;  // by person id
  Art art;
};

// Can run any number of times on one recipe, which it takes as const; objects are made new each
// time while pictures and character data are shared.
eng::GameObject* BuildLevel(const LevelRecipe& recipe, eng::World& world, eng::GameObject* parent) {
  const LevelFile& level = recipe.level;
  const Art& art = recipe.art;
  eng::GameObject* root = world.CreateObject(level.levelId, parent);
  auto* container = root->AddComponent<LevelContainer>();
  auto* ids = root->AddComponent<LevelIds>();
  ids->levelId = level.levelId;
  LevelIndex& index = ids->index;

  container->levelData.levelId = level.levelId;
  container->levelData.backgroundMusic = level.music;
  container->levelData.timeLimit = level.timeLimit;

  for (const AreaDef& areaDef : level.areas) {
    eng::GameObject* areaObject = world.CreateObject(areaDef.id, root);
    areaObject->transform().SetLocalPosition({areaDef.position.x, areaDef.position.y, 0});
    auto look = art.looks.find(areaDef.look + "/" + areaDef.variant);
    // A look without a picture leaves the renderer empty, and the area and its seats are built all
    // the same.
    eng::Sprite lookPicture = look == art.looks.end() ? nullptr : look->second;
    int rows = 0;
    // The row count comes from the highest row index, not from the number of seats: seats in rows
    // 0 and 2 alone give 3, which still picks the short train.
    for (const SeatDef& seatDef : areaDef.seats) rows = std::max(rows, seatDef.row + 1);
    if (areaDef.look == "train" && rows <= kShortTrainRows && art.shortTrain) lookPicture = art.shortTrain;
    auto* picture = areaObject->AddComponent<eng::SpriteRenderer>(lookPicture);
    picture->sortingOrder = BoardOrder::kArea;
    auto* area = areaObject->AddComponent<AreaController>();
    area->areaName = areaDef.name;
    index.Add(areaDef.id, area);
    // Areas and seats are listed in file order. KeptSpace::SeatsNear answers with positions in
    // activeSeats, so this order is what its numbers refer to.
    container->activeAreas.emplace_back(area);

    bool bench = areaDef.look == "zone";
    for (const SeatDef& seatDef : areaDef.seats) {
      eng::GameObject* seatObject = world.CreateObject(seatDef.id, areaObject);
      seatObject->transform().SetLocalPosition({seatDef.position.x, seatDef.position.y, 0});
      auto* seat = seatObject->AddComponent<SeatController>();
      seat->seatType = areaDef.look;
      seat->seatPosition = {seatDef.row, seatDef.col};
      seat->areaController = area;
      // Adding the row to the sorting order draws a seat over the ones in lower-numbered rows
      // where their pictures overlap.
      eng::SpriteRenderer* seatPicture =
          AddSprite(world, "Picture", seatObject, kSeatPicture, bench ? art.bench : art.seat,
                    BoardOrder::kSeat + seatDef.row);
      seatPicture->gameObject().AddComponent<SpriteOutlineToggle>();
      area->seats.emplace_back(seat);
      container->activeSeats.emplace_back(seat);
      index.Add(seatDef.id, seat);
    }
  }

  for (size_t i = 0; i < level.characters.size(); ++i) {
    const CharacterDef& def = level.characters[i];
    auto person = recipe.people.find(def.person);
    if (person == recipe.people.end()) {
      // The character is left out of both the container and the index while the rest of the level
      // is still built, so its id resolves to null in the requirements below.
      eng::Log::Error(
          eng::Str("Level ", level.levelId, ": character ", def.id, " shows unknown person ", def.person));
      continue;
    }
    // Phases run 0, 0.13, 0.26, 0.39, 0.52 and start over with the sixth character, so neighbours
    // in the list do not move together. The index counts skipped characters too.
    float phase = float(i % 5) * 0.13f;
    CharacterController* character = AddCharacter(world, art, root, def, person->second, phase);
    container->activeCharacters.emplace_back(character);
    index.Add(def.id, character);
  }

  // Ids are turned into object references here, which is why all areas, seats and characters must
  // already be in the index. A target id that resolves to nothing is left out of its list, and the
  // requirement itself is still added.
  for (const RequirementDef& def : level.requirements) {
    Requirement r;
    r.character = index.Character(def.character);
    r.wishType = def.wishType;
    for (const std::string& id : def.targetCharacters)
      if (auto* c = index.Character(id)) r.targetCharacters.emplace_back(c);
    for (const std::string& id : def.targetSeats)
      if (auto* s = index.Seat(id)) r.targetSeats.emplace_back(s);
    for (const std::string& id : def.targetAreas)
      if (auto* a = index.Area(id)) r.targetAreas.emplace_back(a);
    r.description = def.description;
    container->requirements.push_back(std::move(r));
  }
  return root;
}

}  // namespace

eng::Template MakeLevelTemplate(const LevelFile& level, const PeopleTable& people) {
  // Pictures are loaded here, once per template, so building the level later does not load them
  // again.
  auto recipe = std::make_shared<LevelRecipe>();
  recipe->level = level;
  recipe->art = LoadArt();
  for (const CharacterDef& def : level.characters) {
    // Several characters may show the same person; they share one CharacterData. A person missing
    // from the table gets no entry, which BuildLevel reports when it reaches the character.
    if (recipe->people.count(def.person)) continue;
    if (const PersonDef* person = people.Find(def.person))
      recipe->people[def.person] = MakeCharacterData(*person);
  }
  // The lambda captures the shared pointer by value, so the recipe lives as long as any copy of
  // the template.
  return [recipe](eng::World& world, eng::GameObject* parent) { return BuildLevel(*recipe, world, parent); };
}

// Appends to out without clearing it, one entry per character, so a person shown twice is listed
// twice. Characters with an unknown person are passed over, as BuildLevel makes no name tag for
// them.
void AddNameTagTexts(const LevelFile& level, const PeopleTable& people, std::vector<WorldTextDef>& out) {
  for (const CharacterDef& def : level.characters)
    if (const PersonDef* person = people.Find(def.person))
      out.push_back({person->name, NameTag::kFontSize, 0.f, true, 1.f});
}

}  // namespace game
