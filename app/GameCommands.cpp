// The runner's game commands (tap, drop, nav) and the game's part of the state.
#include <cmath>
#include <memory>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "engine/render/Screen.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelNavigationController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/scene/GameState.hpp"

namespace app {
namespace {

using game::CharacterController;
using game::CurrentLevelIds;

// Farther than any board; a point beyond the screen is clamped to its edge by the drop plan.
constexpr float kMaxWorldUnits = 1e6f;

void RunGesture(Runner& r, const std::vector<GestureFrame>& plan) {
  for (const auto& f : plan) {
    if (f.hasEvent) eng::Input::Queue(f.event);
    r.Frames(1);
  }
}

bool FindCharacter(const std::string& id, CharacterController*& out, std::string& error, const char* cmd) {
  game::LevelIds* ids = CurrentLevelIds();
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

// The seat (args[from]) or the world point (args[from], args[from + 1]) a drop aims at.
bool DropTarget(const std::vector<std::string>& a, size_t from, eng::Vec2& target, std::string& error,
                const char* cmd) {
  if (a.size() == from + 1) {
    game::SeatController* seat = CurrentLevelIds()->index.Seat(a[from]);
    if (!seat) {
      error = std::string(cmd) + ": the level has no seat \"" + a[from] + "\"";
      return false;
    }
    target = seat->transform().position().xy();
    return true;
  }
  if (!ParseFloat(a[from], target.x) || !ParseFloat(a[from + 1], target.y) ||
      std::fabs(target.x) > kMaxWorldUnits || std::fabs(target.y) > kMaxWorldUnits) {
    error = std::string(cmd) + ": X and Y must be numbers of world units from -1000000 to 1000000";
    return false;
  }
  return true;
}

// {"gesture": [[frame, "down"|"move"|"up", x, y], ...], "frames": N, "screen": [w, h]}: the pointer
// events of a plan in pixels (origin bottom-left) with the frame each comes before.
nlohmann::json DescribeGesture(const std::vector<GestureFrame>& plan) {
  nlohmann::json events = nlohmann::json::array();
  for (size_t i = 0; i < plan.size(); ++i) {
    if (!plan[i].hasEvent) continue;
    const auto& ev = plan[i].event;
    const char* type = ev.type == eng::PointerEvent::Type::Down ? "down"
                       : ev.type == eng::PointerEvent::Type::Up ? "up"
                                                                : "move";
    events.push_back({i, type, ev.position.x, ev.position.y});
  }
  return {{"gesture", events},
          {"frames", plan.size()},
          {"screen", {eng::Screen::width(), eng::Screen::height()}}};
}

}  // namespace

void RegisterGameCommands(Runner& runner) {
  auto report = std::make_shared<game::GameStateReport>();
  runner.AddStateProvider([report](eng::World& w, nlohmann::json& s) { report->Describe(w, s); });
  // The level files checked on the worker: their findings (a notice for a refused file) show on the
  // frame after the check began, on every run alike.
  runner.AddBeforeFrame([] {
    if (game::GameManager* gm = game::GameManager::Instance.Get()) gm->levelContainers.WaitForCheck();
  });

  // editor {"op": ...}: one operation of the level editor (the Editor scene); answers what it made and
  // waits until the panel's figures are of the level as it stands.
  runner.AddCommand("editor", [](Runner& r, const std::vector<std::string>& a, std::string& e) {
    game::editor::EditorController* c = game::editor::EditorController::Instance.Get();
    if (!c || !c->session) {
      e = "editor: the editor is not open (seatmates --scene Editor)";
      return false;
    }
    std::string text;
    for (const std::string& word : a) text += (text.empty() ? "" : " ") + word;
    nlohmann::json op = nlohmann::json::parse(text, nullptr, false);
    if (op.is_discarded() || !op.is_object()) {
      e = "editor: the operation must be one JSON object, e.g. editor {\"op\": \"undo\"}";
      return false;
    }
    nlohmann::json answer = nlohmann::json::object();
    if (!c->session->Apply(op, answer, e)) {
      e = "editor: " + e;
      return false;
    }
    c->session->Finish();
    c->Show();
    r.Frames(1);
    if (answer.value("searching", false)) {  // makeUnique: the search has ended, its proposal is shown
      answer.erase("searching");
      answer["proposal"] = c->session->Editor().proposal;
    }
    r.Print({{"editor", answer}});
    return true;
  });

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
    eng::Vec2 target;
    if (!FindCharacter(a[0], c, e, "drop") || !DropTarget(a, 1, target, e, "drop")) return false;
    RunGesture(r, PlanDrop(*c, target));
    return true;
  });

  // What tap and drop would do, printed instead of done: for drivers that play with real input (the
  // browser test plays level 1 with touch events this way).
  runner.AddCommand("gesture", [](Runner& r, const std::vector<std::string>& a, std::string& e) {
    const bool tap = a.size() == 2 && a[0] == "tap";
    if (!tap && !(a.size() >= 3 && a.size() <= 4 && a[0] == "drop")) {
      e = "usage: gesture tap ID, gesture drop ID SEAT_ID, or gesture drop ID X Y";
      return false;
    }
    CharacterController* c;
    if (!FindCharacter(a[1], c, e, "gesture")) return false;
    if (tap) {
      r.Print(DescribeGesture(PlanTap(*c)));
      return true;
    }
    eng::Vec2 target;
    if (!DropTarget(a, 2, target, e, "gesture")) return false;
    r.Print(DescribeGesture(PlanDrop(*c, target)));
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
