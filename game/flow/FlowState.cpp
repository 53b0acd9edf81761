// The level flow's parts of the runner's state.
#include "game/flow/FlowState.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/flow/EndScreens.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/Loading.hpp"
#include "game/hints/CharacterHintBoard.hpp"
#include "game/popups/Popup.hpp"

namespace game {

namespace {

// The text of the label at `path` under `root`, or null when there is none or it is hidden.
nlohmann::json LabelText(const eng::GameObject& root, const std::string& path) {
  // A missing child leaves text null, so the test below stops before child is dereferenced. An
  // empty label gives null just like a hidden one, which lets the popup code try its second path.
  eng::GameObject* child = root.FindChild(path);
  auto* text = child ? child->GetComponent<eng::Text>() : nullptr;
  if (!text || !child->activeInHierarchy() || text->text.empty()) return nullptr;
  return text->text;
}

// The words of every label shown under `root`, in tree order.
nlohmann::json Labels(const eng::GameObject& root) {
  nlohmann::json out = nlohmann::json::array();
  // Disabled and empty labels are skipped; when none is left the result is an empty array, not
  // null.
  for (const eng::Text* text : root.GetComponentsInChildren<eng::Text>(false))
    if (text->enabled() && !text->text.empty()) out.push_back(text->text);
  return out;
}

// Walks from the object up to the root. The nearest canvas is taken first, whatever its kind, and
// a farther one replaces it only if it is a sorting root, so the outermost sorting root wins. A
// nested canvas on layer 5 under a sorting root on layer 20 gives 20. Without a canvas the layer
// is 0.
int LayerOf(const eng::GameObject& go) {
  const eng::Canvas* root = nullptr;
  for (const eng::Transform* t = &go.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<eng::Canvas>(); c && (!root || c->IsSortingRoot())) root = c;
  return root ? root->layer() : 0;
}

}  // namespace

// Writes the same keys in every case: without a live controller they hold null, false or 0, so a
// reader need not test whether a key exists.
void DescribeLevelPlayState(const StateContext&, nlohmann::json& s) {
  GameManager* gm = GameManager::Instance.Get();
  s["layout"] = gm ? nlohmann::json(gm->lastLevelToLoad) : nlohmann::json(nullptr);
  // An untimed level keeps timeLeft at infinity, which JSON cannot express as a number, so it
  // becomes null.
  s["timeLeft"] = gm && std::isfinite(gm->timeLeft) ? nlohmann::json(gm->timeLeft) : nlohmann::json(nullptr);
  s["isLevelStart"] = gm && gm->IsLevelStart();
  s["isLevelComplete"] = gm && gm->IsLevelComplete();
  s["timeFrozen"] = gm && gm->IsTimeFrozen();
  s["freezeLeft"] = gm && gm->IsTimeFrozen() ? gm->TimeFreezeRemaining() : 0.f;
  s["timerPaused"] = gm && gm->IsTimerPaused();
  s["loading"] = gm && gm->loading && gm->loading->IsShown();
  Hud* hud = gm ? gm->hud.Get() : nullptr;
  s["hud"] = hud && hud->IsShown();
  eng::Text* timer = hud ? hud->TimerText() : nullptr;
  // Taken from the label rather than from timeLeft, so it is the text the player sees, and null
  // while the label is hidden.
  s["timerText"] = timer && timer->gameObject().activeInHierarchy() ? nlohmann::json(timer->text)
                                                                    : nlohmann::json(nullptr);
  // What the coin counter shows: coins still flying to it are counted as they land.
  eng::Text* coinText = hud ? hud->objects.textCoin.Get() : nullptr;
  s["coinText"] = coinText && coinText->gameObject().activeInHierarchy() ? nlohmann::json(coinText->text)
                                                                         : nlohmann::json(nullptr);
  s["tutorialOverlay"] = gm && gm->tutorial && gm->tutorial->activeInHierarchy();
  GameClear* win = GameClear::Instance.Get();
  s["coinsFlying"] = win ? win->CoinsInFlight() : 0;
}

// By canvas, then as they were made.
void DescribeScreensState(const StateContext& context, nlohmann::json& s) {
  struct Entry {
    int layer;
    size_t order;
    nlohmann::json json;
  };
  std::vector<Entry> entries;
  // A null title or message is still written under its key, so the entries all have the same
  // shape.
  auto add = [&](const eng::GameObject& go, nlohmann::json title, nlohmann::json message) {
    entries.push_back({LayerOf(go),
                       entries.size(),
                       {{"name", go.name}, {"title", title}, {"message", message}, {"labels", Labels(go)}}});
  };
  eng::World& world = context.world;
  for (auto* screen : world.FindObjectsOfType<GameClear>())
    if (screen->IsOpen()) add(screen->gameObject(), screen->title, nullptr);
  for (auto* screen : world.FindObjectsOfType<GameFailed>())
    if (screen->IsOpen()) add(screen->gameObject(), screen->title, nullptr);
  // Unlike the end screens and hint boards, popups get no IsOpen test: each one found is listed.
  for (auto* popup : world.FindObjectsOfType<Popup>()) {
    const eng::GameObject& go = popup->gameObject();
    // A popup's texts sit either inside its frame or directly under its root; the framed path is
    // tried first, separately for title and message.
    nlohmann::json title = LabelText(go, "Image - Frame/Text - Title");
    if (title.is_null()) title = LabelText(go, "Text - Title");
    nlohmann::json message = LabelText(go, "Image - Frame/Text - Message");
    if (message.is_null()) message = LabelText(go, "Text - Message");
    add(go, title, message);
  }
  for (auto* board : world.FindObjectsOfType<CharacterHintBoard>())
    if (board->IsOpen()) add(board->gameObject(), nullptr, nullptr);
  // The sort must be stable: entries on one layer keep the order they were added in, which is win
  // screens, fail screens, popups, then hint boards. Layers 20, 10, 20 become 10, 20, 20 with the
  // first 20 still ahead of the second.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.layer < b.layer; });
  nlohmann::json out = nlohmann::json::array();
  for (auto& e : entries) out.push_back(std::move(e.json));
  s["popups"] = out;
}

}  // namespace game
