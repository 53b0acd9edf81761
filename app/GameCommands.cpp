// The runner's game commands (tap, drop, nav) and the game's part of the state.
#include <cmath>
#include <memory>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/ads/DailyRewardAdManager.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/EndScreens.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/LevelNavigationController.hpp"
#include "game/flow/Loading.hpp"
#include "game/hints/BoosterPopupController.hpp"
#include "game/hints/Boosters.hpp"
#include "game/hints/CharacterHintBoard.hpp"
#include "game/hints/HintBoardController.hpp"
#include "game/hints/VisualHint.hpp"
#include "game/player/CoinEffect.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/MessagePopups.hpp"
#include "game/popups/Popup.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/NameTag.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"
#include "game/setpieces/SetPieces.hpp"
#include "game/settings/Settings.hpp"
#include "game/tutorial/Tutorials.hpp"

namespace app {
namespace {

using game::CharacterController;

// Farther than any board; a point beyond the screen is clamped to its edge by the drop plan.
constexpr float kMaxWorldUnits = 1e6f;

// The level in play and its ids; null when no level is loaded.
game::LevelIds* CurrentIds() {
  auto* gm = game::GameManager::Instance.Get();
  game::LevelContainer* level = gm ? gm->CurrentLevelContainer.Get() : nullptr;
  return level ? level->gameObject().GetComponent<game::LevelIds>() : nullptr;
}

nlohmann::json Position(eng::Vec3 p) {
  return {std::round(double(p.x) * 1000) / 1000, std::round(double(p.y) * 1000) / 1000};
}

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

bool Highlighted(const std::vector<eng::Ref<game::SpriteOutlineToggle>>& toggles) {
  for (auto& t : toggles)
    if (t && t->spriteRenderer && t->spriteRenderer->material().IsKeywordEnabled("_OUTLINE_ON")) return true;
  return false;
}

// Shared events raised since the last state, with their argument's level id.
struct EventLog {
  nlohmann::json entries = nlohmann::json::array();
  std::vector<eng::Subscription> subscriptions;

  void Add(const std::string& name, const eng::Object* arg) {
    nlohmann::json a = nullptr;
    if (arg)
      if (auto* ids = CurrentIds()) a = ids->index.IdOf(arg);
    entries.push_back({{"event", name}, {"arg", a}});
  }
  void Listen() {
    subscriptions.push_back(game::CharacterTapHandler::OnCharacterTapped.Subscribe(
        [this](CharacterController* c) { Add("CharacterTapHandler.OnCharacterTapped", c); }));
    subscriptions.push_back(game::CharacterDragHandler::OnDragStart.Subscribe(
        [this](CharacterController* c) { Add("CharacterDragHandler.OnDragStart", c); }));
    subscriptions.push_back(game::CharacterDragHandler::OnDragEnd.Subscribe(
        [this](CharacterController* c) { Add("CharacterDragHandler.OnDragEnd", c); }));
    subscriptions.push_back(game::LevelContainer::OnAreaCompleted.Subscribe(
        [this](game::AreaController* a) { Add("LevelContainer.OnAreaCompleted", a); }));
    subscriptions.push_back(
        game::LevelContainer::OnGameClear.Subscribe([this] { Add("LevelContainer.OnGameClear", nullptr); }));
    subscriptions.push_back(game::GameManager::OnLevelStarted.Subscribe([this](int level) {
      entries.push_back({{"event", "GameManager.OnLevelStarted"}, {"arg", level}});
    }));
    subscriptions.push_back(game::GameManager::OnLevelCompleted.Subscribe([this](int level) {
      entries.push_back({{"event", "GameManager.OnLevelCompleted"}, {"arg", level}});
    }));
  }
};

bool IsSoundKey(const std::string& clip) {
  for (const char* key : game::AudioService::SFXKeys::All)
    if (clip == key) return true;
  return false;
}

bool TagShown(const CharacterController& c) {
  auto* tag = c.gameObject().GetComponent<game::NameTag>();
  return tag && tag->IsShown();
}

template <class T>
nlohmann::json IdList(const std::vector<eng::Ref<T>>& list, const game::LevelIndex* index) {
  nlohmann::json out = nlohmann::json::array();
  if (!index) return out;
  for (const auto& ref : list)
    if (T* item = ref.Get()) out.push_back(index->IdOf(item));
  return out;
}

// The hint booster, the time freeze, the booster badges, the hint board and the coin labels.
void HintsState(nlohmann::json& s, game::LevelIds* ids) {
  auto* gm = game::GameManager::Instance.Get();
  const game::LevelIndex* index = ids ? &ids->index : nullptr;

  nlohmann::json hint = nullptr;
  auto* visual = gm ? dynamic_cast<game::VisualHint*>(gm->features().hintBooster.Get()) : nullptr;
  if (visual) {
    const game::HintMarkings& m = visual->markings;
    bool any = m.character || !m.seats.empty() || !m.outlinedSeats.empty();
    if (any) {
      nlohmann::json outlined = IdList(m.seats, index);
      for (auto& id : IdList(m.outlinedSeats, index)) outlined.push_back(id);
      hint = {{"character", m.character && index ? nlohmann::json(index->IdOf(m.character.Get()))
                                                 : nlohmann::json(nullptr)},
              {"seats", IdList(m.seats, index)},
              {"outlinedSeats", outlined},
              {"green", IdList(m.greenTargets, index)},
              {"red", IdList(m.redTargets, index)}};
      nlohmann::json star = nullptr;
      if (m.starSeat && index) star = {{"seat", index->IdOf(m.starSeat.Get())}};
      if (m.starCharacter && index) star = {{"character", index->IdOf(m.starCharacter.Get())}};
      hint["star"] = star;
    }
  }
  s["hint"] = hint;
  s["freezeLeft"] = gm && gm->isTimeFrozen() ? gm->timeFreezeRemaining() : 0.f;

  auto* boosters = gm ? dynamic_cast<game::Boosters*>(gm->features().boosterPanel.Get()) : nullptr;
  auto badge = [](const eng::Ref<eng::GameObject>& g) { return g && g->activeInHierarchy(); };
  s["boosterBadges"] = {{"time", boosters && badge(boosters->timeBoosterAds)},
                        {"hint", boosters && badge(boosters->hintBoosterAds)}};
  nlohmann::json button = nullptr, board = nullptr;
  auto* controller = gm ? dynamic_cast<game::HintBoardController*>(gm->features().hintBoard.Get()) : nullptr;
  if (controller && controller->hintBoardButton) {
    eng::Text* text = controller->hintBoardCooldownText.Get();
    eng::GameObject* ads = controller->hintBoardAdsIcon.Get();
    eng::GameObject* lock = controller->hintBoardLockedIcon.Get();
    button = {{"text", text && text->gameObject().activeInHierarchy() ? nlohmann::json(text->text)
                                                                      : nlohmann::json(nullptr)},
              {"interactable", controller->hintBoardButton->interactable},
              {"shown", controller->hintBoardButton->gameObject().activeInHierarchy()},
              {"locked", lock && lock->activeSelf()},
              {"adsIcon", ads && ads->activeSelf()}};
  }
  if (game::CharacterHintBoard* panel = controller ? controller->characterHintBoard.Get() : nullptr;
      panel && panel->IsOpen()) {
    board = nlohmann::json::array();
    for (const auto& ref : panel->instantiatedItems)
      if (game::CharacterRequirementItem* row = ref.Get())
        board.push_back(
            {{"name", row->Name()}, {"text", row->RequirementText()}, {"happy", row->ShowsHappy()}});
  }
  s["hintBoardButton"] = button;
  s["hintBoard"] = board;

  nlohmann::json labels = nlohmann::json::array();
  if (gm)
    for (game::CoinEffect* label : gm->world().FindObjectsOfType<game::CoinEffect>())
      labels.push_back(label->Label());
  s["coinLabels"] = labels;
}

// The text of the label at `path` under `root`, or null when there is none or it is hidden.
nlohmann::json LabelText(const eng::GameObject& root, const std::string& path) {
  eng::GameObject* child = root.FindChild(path);
  auto* text = child ? child->GetComponent<eng::Text>() : nullptr;
  if (!text || !child->activeInHierarchy() || text->text.empty()) return nullptr;
  return text->text;
}

// The end screens and popups on screen, in drawing order: by canvas, then as they were made.
nlohmann::json OpenPopups(eng::World& world) {
  struct Entry {
    int layer;
    size_t order;
    nlohmann::json json;
  };
  std::vector<Entry> entries;
  auto layerOf = [](const eng::GameObject& go) {
    const eng::Canvas* root = nullptr;
    for (const eng::Transform* t = &go.transform(); t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<eng::Canvas>(); c && (!root || c->IsSortingRoot())) root = c;
    return root ? root->layer() : 0;
  };
  auto add = [&](const eng::GameObject& go, nlohmann::json title, nlohmann::json message) {
    entries.push_back(
        {layerOf(go), entries.size(), {{"name", go.name}, {"title", title}, {"message", message}}});
  };
  for (auto* screen : world.FindObjectsOfType<game::GameClear>())
    if (screen->IsOpen()) add(screen->gameObject(), screen->title, nullptr);
  for (auto* screen : world.FindObjectsOfType<game::GameFailed>())
    if (screen->IsOpen()) add(screen->gameObject(), screen->title, nullptr);
  for (auto* popup : world.FindObjectsOfType<game::Popup>()) {
    const eng::GameObject& go = popup->gameObject();
    nlohmann::json title = LabelText(go, "Image - Frame/Text - Title");
    if (title.is_null()) title = LabelText(go, "Text - Title");
    nlohmann::json message = LabelText(go, "Image - Frame/Text - Message");
    if (message.is_null()) message = LabelText(go, "Text - Message");
    add(go, title, message);
  }
  for (auto* board : world.FindObjectsOfType<game::CharacterHintBoard>())
    if (board->IsOpen()) add(board->gameObject(), nullptr, nullptr);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.layer < b.layer; });
  nlohmann::json out = nlohmann::json::array();
  for (auto& e : entries) out.push_back(std::move(e.json));
  return out;
}

void GameState(eng::World& world, nlohmann::json& s, EventLog& events) {
  auto* gm = game::GameManager::Instance.Get();
  auto* user = game::UserManager::Instance.Get();
  s["level"] = user ? nlohmann::json(user->CurrentLevel()) : nlohmann::json(nullptr);
  s["layout"] = gm ? nlohmann::json(gm->lastLevelToLoad) : nlohmann::json(nullptr);
  game::LevelIds* ids = CurrentIds();
  s["levelId"] = ids ? nlohmann::json(ids->levelId) : nlohmann::json(nullptr);
  s["timeLeft"] = gm && std::isfinite(gm->timeLeft) ? nlohmann::json(gm->timeLeft) : nlohmann::json(nullptr);
  s["isLevelStart"] = gm && gm->isLevelStart();
  s["isLevelComplete"] = gm && gm->IsLevelComplete();
  s["timeFrozen"] = gm && gm->isTimeFrozen();
  s["timerPaused"] = gm && gm->isTimerPaused();
  s["coins"] = user ? user->Coin() : 0;
  s["boosters"] = {{"time", user ? user->BoosterTimeCount() : 0},
                   {"hint", user ? user->BoosterHintCount() : 0}};
  auto* audio = game::AudioService::Instance.Get();
  eng::AudioSource* bgm = audio ? audio->bgmSource.Get() : nullptr;
  s["music"] =
      bgm && bgm->clip && bgm->isPlaying() ? nlohmann::json(bgm->clip->name()) : nlohmann::json(nullptr);
  s["loading"] = gm && gm->loading && gm->loading->IsShown();
  game::Hud* hud = gm ? gm->hud.Get() : nullptr;
  s["hud"] = hud && hud->IsShown();
  eng::Text* timer = hud ? hud->TimerText() : nullptr;
  s["timerText"] = timer && timer->gameObject().activeInHierarchy() ? nlohmann::json(timer->text)
                                                                    : nlohmann::json(nullptr);

  nlohmann::json characters = nlohmann::json::array(), seats = nlohmann::json::array(),
                 areas = nlohmann::json::array();
  if (ids) {
    const game::LevelIndex& index = ids->index;
    for (const auto& [id, ref] : index.characters) {
      CharacterController* c = ref.Get();
      if (!c) continue;
      game::SeatController* seat = c->SeatController().Get();
      nlohmann::json bubble = nullptr;
      if (game::CharacterMessage* m = c->characterMessage.Get();
          m && m->isShown && !m->texts.empty() && m->texts[0])
        bubble = m->texts[0]->text;
      characters.push_back(
          {{"id", id},
           {"name", c->CharacterData() ? c->CharacterData()->characterName : c->gameObject().name},
           {"seat", seat ? nlohmann::json(index.IdOf(seat)) : nlohmann::json(nullptr)},
           {"emotion", game::EmotionStateName(c->CurrentEmotion())},
           {"state", StateName(c->State())},
           {"bubble", bubble},
           {"highlighted", Highlighted(c->outlineToggles)},
           {"active", c->gameObject().activeInHierarchy()},
           {"nameTag", TagShown(*c)},
           {"position", Position(c->transform().position())}});
    }
    for (const auto& [id, ref] : index.seats) {
      game::SeatController* seat = ref.Get();
      if (!seat) continue;
      CharacterController* who = seat->currentCharacter.Get();
      seats.push_back({{"id", id},
                       {"area", seat->areaController ? nlohmann::json(index.IdOf(seat->areaController.Get()))
                                                     : nlohmann::json(nullptr)},
                       {"occupant", who ? nlohmann::json(index.IdOf(who)) : nlohmann::json(nullptr)},
                       {"highlighted", seat->isHighlighted}});
    }
    for (const auto& [id, ref] : index.areas)
      if (game::AreaController* a = ref.Get()) areas.push_back({{"id", id}, {"completed", a->isCompleted}});
  }
  s["characters"] = characters;
  s["seats"] = seats;
  s["areas"] = areas;
  HintsState(s, ids);
  nlohmann::json pieces = nlohmann::json::array(), props = nlohmann::json::array();
  if (game::SetPieceIndex* scenery = ids ? ids->gameObject().GetComponent<game::SetPieceIndex>() : nullptr) {
    for (const auto& [id, ref] : scenery->pieces) {
      auto* info = dynamic_cast<game::SetPieceInfo*>(ref.Get());
      if (!info) continue;
      nlohmann::json piece = {{"kind", info->Kind()}, {"id", id}};
      info->DescribeState(piece, ids->index);
      pieces.push_back(std::move(piece));
    }
    for (const auto& [id, ref] : scenery->props) {
      game::LevelProp* prop = ref.Get();
      if (!prop) continue;
      props.push_back({{"id", id},
                       {"active", prop->gameObject().activeSelf()},
                       {"text", prop->label ? nlohmann::json(prop->label->text) : nlohmann::json(nullptr)}});
    }
  }
  s["setPieces"] = pieces;
  game::DailyRewardAdManager* daily = world.FindObjectOfType<game::DailyRewardAdManager>();
  s["dailyReward"] =
      daily ? nlohmann::json{{"text", daily->LabelText()}, {"interactable", daily->Interactable()}}
            : nlohmann::json(nullptr);
  game::InteractiveTutorialManager* tutorial = game::InteractiveTutorialManager::Instance.Get();
  const game::InteractiveTutorialManager::TutorialStep* step = tutorial ? tutorial->CurrentStep() : nullptr;
  s["tutorial"] = tutorial && tutorial->IsRunning() && step
                      ? nlohmann::json{{"level", tutorial->runningLevel},
                                       {"step", tutorial->currentStepIndex},
                                       {"text", step->instructionText},
                                       {"target", step->targetButton
                                                      ? nlohmann::json(step->targetButton->gameObject().name)
                                                      : nlohmann::json(nullptr)}}
                      : nlohmann::json(nullptr);
  game::Settings* settings = world.FindObjectOfType<game::Settings>();
  auto* record = game::UserManager::Instance.Get();
  s["settings"] = settings && settings->IsOpen() && record
                      ? nlohmann::json{{"sound", bool(record->SoundOn())},
                                       {"music", bool(record->BgmOn())},
                                       {"vibrate", bool(record->VibrateOn())}}
                      : nlohmann::json(nullptr);
  s["props"] = props;

  nlohmann::json sounds = nlohmann::json::array();
  for (const auto& e : eng::AudioEngine::TakeEvents())
    if ((e.kind == eng::AudioEventKind::OneShot || e.kind == eng::AudioEventKind::Play) && IsSoundKey(e.clip))
      sounds.push_back(e.clip);
  s["sounds"] = sounds;
  auto showing = eng::ads::AdNetwork::Showing();
  s["ad"] = showing && showing->format != eng::ads::AdFormat::Banner
                ? nlohmann::json(eng::ads::AdFormatName(showing->format))
                : nlohmann::json(nullptr);
  s["bannerShown"] = eng::ads::AdNetwork::BannerVisible();
  s["tutorialOverlay"] = gm && gm->tutorial && gm->tutorial->activeInHierarchy();
  s["popups"] = OpenPopups(world);
  auto* overlay = game::BlackOverlayManager::Instance.Get();
  s["overlay"] = overlay && overlay->IsShown();
  auto* win = game::GameClear::Instance.Get();
  s["coinsFlying"] = win ? win->CoinsInFlight() : 0;
  s["events"] = std::exchange(events.entries, nlohmann::json::array());
}

void RunGesture(Runner& r, const std::vector<GestureFrame>& plan) {
  for (const auto& f : plan) {
    if (f.hasEvent) eng::Input::Queue(f.event);
    r.Frames(1);
  }
}

bool FindCharacter(const std::string& id, CharacterController*& out, std::string& error, const char* cmd) {
  game::LevelIds* ids = CurrentIds();
  if (!ids) {
    error = std::string(cmd) + ": no level is in play";
    return false;
  }
  out = ids->index.Character(id);
  if (!out) {
    error = std::string(cmd) + ": the level has no character \"" + id + "\"";
    return false;
  }
  return true;
}

}  // namespace

void RegisterGameCommands(Runner& runner) {
  auto events = std::make_shared<EventLog>();
  events->Listen();
  runner.AddStateProvider([events](eng::World& w, nlohmann::json& s) { GameState(w, s, *events); });

  runner.AddCommand("tap", [](Runner& r, const std::vector<std::string>& a, std::string& e) {
    if (a.size() != 1) {
      e = "usage: tap ID";
      return false;
    }
    CharacterController* c;
    if (!FindCharacter(a[0], c, e, "tap")) return false;
    RunGesture(r, PlanTap(*c));
    return true;
  });

  runner.AddCommand("drop", [](Runner& r, const std::vector<std::string>& a, std::string& e) {
    if (a.size() != 2 && a.size() != 3) {
      e = "usage: drop ID SEAT_ID, or drop ID X Y";
      return false;
    }
    CharacterController* c;
    if (!FindCharacter(a[0], c, e, "drop")) return false;
    eng::Vec2 target;
    if (a.size() == 2) {
      game::SeatController* seat = CurrentIds()->index.Seat(a[1]);
      if (!seat) {
        e = "drop: the level has no seat \"" + a[1] + "\"";
        return false;
      }
      target = seat->transform().position().xy();
    } else if (!ParseFloat(a[1], target.x) || !ParseFloat(a[2], target.y) ||
               std::fabs(target.x) > kMaxWorldUnits || std::fabs(target.y) > kMaxWorldUnits) {
      e = "drop: X and Y must be numbers of world units from -1000000 to 1000000";
      return false;
    }
    RunGesture(r, PlanDrop(*c, target));
    return true;
  });

  runner.AddCommand("nav", [](Runner& r, const std::vector<std::string>& a, std::string& e) {
    int n;
    if (a.size() != 1 || !ParseInt(a[0], n)) {
      e = "usage: nav N (a level number)";
      return false;
    }
    if (n < 1) {
      e = "nav: N must be a level number from 1 to 2147483647";
      return false;
    }
    auto* nav = r.world().FindObjectOfType<game::LevelNavigationController>();
    if (!nav) {
      e = "nav: this scene has no level navigation";
      return false;
    }
    nav->LoadLevel(n);
    r.Frames(1);
    return true;
  });
}

int RunAutoplay(Runner& runner) {
  AutoPlayer* player = StartAutoplay(runner.world(), runner.host().options().levelsDir);
  eng::Ref<AutoPlayer> ref = player;
  size_t goal = player->solutions.size();
  int lastReported = 0;
  // Ten minutes of game time per level is far more than any solution needs.
  for (long frame = 0; frame < long(goal) * 36000 && ref && !runner.quitRequested(); ++frame) {
    runner.Frames(1);
    if (ref->levelsCleared != lastReported) {
      lastReported = ref->levelsCleared;
      runner.Print({{"cleared", ref->lastCleared}, {"levelsCleared", lastReported}});
      if (size_t(lastReported) >= goal) {
        runner.WaitSeconds(3);
        runner.Print(runner.State());
        return 0;
      }
    }
    if (ref->stuck) break;
  }
  runner.Print({{"error", "autoplay did not clear every level"}, {"levelsCleared", lastReported}});
  return 1;
}

}  // namespace app
