// Every label fits its box with a margin, at the game's screen sizes and with the longest words it shows:
// each text of every screen and popup (HUD, win and fail screens, booster offer, hint board with the
// wishes of every level, settings, daily reward, message popups with every message the game shows,
// tutorial steps, the first level's guide) is measured as it is drawn and must lie inside its own
// rectangle and inside the picture it sits on (pill, button, ribbon, frame) with a margin on both sides.
// Name tags hold every person's name, and bubbles every wish and reaction line of every level.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "engine/render/Font.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/flow/Hud.hpp"
#include "game/hints/Boosters.hpp"
#include "game/hints/CharacterHintBoard.hpp"
#include "game/popups/MessagePopups.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/NameTag.hpp"
#include "game/scene/SaveNotice.hpp"
#include "game/setpieces/SetPieces.hpp"
#include "game/tutorial/Tutorials.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;

namespace {

// Kept free between the words and the edges of the picture they sit on, each side, in ems.
constexpr float kMarginEm = 0.2f;

struct Box {
  float x0, y0, x1, y1;
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};

Box BoxOf(const eng::RectTransform& rect) {
  eng::Rect r = rect.ScreenRect();
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// The label at rest while `f` runs: every part above it that has not grown in yet (scale 0) at its shown
// scale, and the label itself unscaled (a counter's bump as a coin lands is over in a moment).
template <class F>
void AsShown(eng::GameObject& go, F f) {
  std::vector<std::pair<eng::Transform*, eng::Vec3>> saved;
  for (eng::Transform* t = &go.transform(); t; t = t->parent()) {
    eng::Vec3 s = t->localScale();
    if (std::fabs(s.x) < 1e-4f || std::fabs(s.y) < 1e-4f || (t == &go.transform() && s.y != 1.f)) {
      saved.emplace_back(t, s);
      t->SetLocalScale({1, 1, 1});
    }
  }
  f();
  for (auto& [t, s] : saved) t->SetLocalScale(s);
}

// The picture a label is drawn on (a pill, a button, a ribbon, a panel's frame): the smallest picture
// under its centre among its nearest ancestor and what that ancestor holds beside it, looking further up
// until one is found; null when it stands on nothing.
const eng::RectTransform* Backing(const eng::Text& text) {
  auto* own = text.gameObject().GetComponent<eng::RectTransform>();
  const Box b = BoxOf(*own);
  const eng::Vec2 centre{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  const eng::RectTransform* best = nullptr;
  float bestArea = 0;
  auto consider = [&](const eng::GameObject& go) {
    auto* image = go.GetComponent<eng::Image>();
    auto* rect = go.GetComponent<eng::RectTransform>();
    if (!image || !image->sprite || !image->enabled() || !rect) return;
    const Box r = BoxOf(*rect);
    if (centre.x < r.x0 || centre.x > r.x1 || centre.y < r.y0 || centre.y > r.y1) return;
    if (!best || r.w() * r.h() < bestArea) {
      best = rect;
      bestArea = r.w() * r.h();
    }
  };
  const eng::Transform* child = &text.transform();
  for (const eng::Transform* t = child->parent(); t; child = t, t = t->parent()) {
    const eng::GameObject& go = t->gameObject();
    if (go.GetComponent<eng::Canvas>()) return nullptr;
    consider(go);
    for (const eng::Transform* sibling : t->children()) {
      if (sibling == child || !sibling->gameObject().activeSelf()) continue;
      consider(sibling->gameObject());
      for (const eng::Transform* inner : sibling->children())
        if (inner->gameObject().activeSelf()) consider(inner->gameObject());
    }
    if (best) return best;
  }
  return nullptr;
}

// Whether `words` drawn by `text` fit; the reason when not.
std::string Misfit(const eng::Text& text, const std::string& words) {
  auto* rect = text.gameObject().GetComponent<eng::RectTransform>();
  if (!rect || words.empty()) return "";
  std::string why;
  AsShown(const_cast<eng::GameObject&>(text.gameObject()), [&] {
    const Box own = BoxOf(*rect);
    const float scale = rect->Frame().toScreen.AxisScale().y;
    const float px = text.fontSize * scale;
    const float wrap = text.wrap ? std::max(1.f, own.w()) : 0;
    const eng::TextMetrics m = eng::Fonts::Measure(words, px, wrap, text.bold);
    const float cx = (own.x0 + own.x1) / 2, cy = (own.y0 + own.y1) / 2;
    Box drawn{cx - m.width / 2, cy - m.height / 2, cx + m.width / 2, cy + m.height / 2};
    if (text.alignment == eng::TextAlign::Left) drawn = {own.x0, drawn.y0, own.x0 + m.width, drawn.y1};
    if (text.alignment == eng::TextAlign::Right) drawn = {own.x1 - m.width, drawn.y0, own.x1, drawn.y1};
    const float margin = kMarginEm * px;
    const eng::RectTransform* backing = Backing(text);
    const Box b = backing ? BoxOf(*backing) : own;
    const std::string box = backing ? "\"" + backing->gameObject().name + "\"" : "its own rectangle";
    std::ostringstream out;
    if (drawn.x0 < b.x0 + margin - 0.5f || drawn.x1 > b.x1 - margin + 0.5f)
      out << "comes within " << std::min(drawn.x0 - b.x0, b.x1 - drawn.x1) << " px of the sides of " << box
          << " (" << margin << " px of margin kept; words " << drawn.x0 << ".." << drawn.x1 << ", box "
          << b.x0 << ".." << b.x1 << ", scale " << scale << "); ";
    if (drawn.y0 < b.y0 - 0.5f || drawn.y1 > b.y1 + 0.5f)
      out << "its lines reach " << std::min(drawn.y0 - b.y0, b.y1 - drawn.y1)
          << " px past the top or bottom of " << box << "; ";
    why = out.str();
  });
  return why;
}

std::string PathOf(const eng::GameObject& go) {
  std::string path = go.name;
  for (const eng::Transform* t = go.transform().parent(); t; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}

class LabelFit : public FlowFixture {
 protected:
  // Every label of the scene (shown or not) with what it says now.
  void CheckEveryLabel(const std::string& when) {
    for (eng::Text* text : world_->FindObjectsOfType<eng::Text>(true)) {
      if (!text->gameObject().GetComponent<eng::RectTransform>()) continue;
      const std::string why = Misfit(*text, text->text);
      EXPECT_TRUE(why.empty()) << when << ": \"" << text->text << "\" (" << PathOf(text->gameObject())
                               << "): " << why;
    }
  }
  void CheckLabel(const std::string& name, const std::vector<std::string>& words) {
    eng::Text* text = nullptr;
    for (eng::Text* t : world_->FindObjectsOfType<eng::Text>(true))
      if (t->gameObject().name == name) text = t;
    ASSERT_NE(text, nullptr) << name;
    eng::GameObject* go = &text->gameObject();
    for (const std::string& w : words) {
      const std::string why = Misfit(*text, w);
      EXPECT_TRUE(why.empty()) << "\"" << w << "\" (" << PathOf(*go) << "): " << why;
    }
  }
};

// A tutorial step's words stay inside the rounded frame of their panel with the margin, not only inside
// its rectangle: the panel's ends are round, and a three-line step ran into them where the art was
// stretched to the panel's size (its ends then grew with it).
TEST_F(LabelFit, TutorialStepsStayInsideThePanelsRoundedFrame) {
  for (eng::Vec2 screen : {eng::Vec2{540, 960}, eng::Vec2{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y)));
    eng::Screen::SetSize(int(screen.x), int(screen.y));
    LaunchAndStart();
    auto* tutorials = world_->FindObjectOfType<game::InteractiveTutorialManager>(true);
    ASSERT_NE(tutorials, nullptr);
    eng::Text* text = tutorials->instructionTextComponent.Get();
    ASSERT_NE(text, nullptr);
    eng::Transform* parent = text->transform().parent();
    ASSERT_NE(parent, nullptr);
    auto* panel = parent->gameObject().GetComponent<eng::Image>();
    ASSERT_NE(panel, nullptr) << "the words sit on their panel";
    std::vector<std::string> steps;
    for (const auto* list : {&tutorials->tutorialForLevel2, &tutorials->tutorialForLevel3})
      for (const game::TutorialStepDef& step : *list) steps.push_back(step.instructionText);
    ASSERT_FALSE(steps.empty());
    AsShown(text->gameObject(), [&] {
      auto* panelRect = parent->gameObject().GetComponent<eng::RectTransform>();
      const Box b = BoxOf(*panelRect);
      // Screen pixels per art pixel: a sliced panel keeps its ends at the art's size (on the screen's
      // scale); a stretched one stretches them with its rectangle (900 x 170 art).
      const float s = panelRect->Frame().toScreen.AxisScale().y;
      const bool sliced = panel->type == eng::Image::Type::Sliced;
      const float kx = sliced ? s : b.w() / 900, ky = sliced ? s : b.h() / 170;
      const game::TutorialPanelFrame f;
      const Box frame{b.x0 + f.left * kx, b.y0 + f.bottom * ky, b.x1 - f.right * kx, b.y1 - f.top * ky};
      const float rx = f.radius * kx, ry = f.radius * ky;
      auto inside = [&](float x, float y) {
        const float dx = std::max({0.f, frame.x0 + rx - x, x - (frame.x1 - rx)});
        const float dy = std::max({0.f, frame.y0 + ry - y, y - (frame.y1 - ry)});
        return x >= frame.x0 && x <= frame.x1 && y >= frame.y0 && y <= frame.y1 &&
               (dx / rx) * (dx / rx) + (dy / ry) * (dy / ry) <= 1.f;
      };
      auto* textRect = text->gameObject().GetComponent<eng::RectTransform>();
      const Box own = BoxOf(*textRect);
      const float px = text->fontSize * textRect->Frame().toScreen.AxisScale().y;
      const float margin = kMarginEm * px;
      for (const std::string& words : steps) {
        const eng::TextMetrics m = eng::Fonts::Measure(words, px, std::max(1.f, own.w()), text->bold);
        const float cx = (own.x0 + own.x1) / 2, cy = (own.y0 + own.y1) / 2;
        const float x0 = cx - m.width / 2 - margin, x1 = cx + m.width / 2 + margin;
        const float y0 = cy - m.height / 2 - margin, y1 = cy + m.height / 2 + margin;
        for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}})
          EXPECT_TRUE(inside(x, y)) << "\"" << words << "\": its corner at " << x << ", " << y
                                    << " (a margin out) lies outside the panel's frame " << frame.x0 << ".."
                                    << frame.x1 << " x " << frame.y0 << ".." << frame.y1 << " with ends of "
                                    << rx << " x " << ry;
      }
    });
  }
}

TEST_F(LabelFit, EveryLabelOfEveryScreenFitsItsBoxWithAMargin) {
  const std::vector<std::string> ids = AuthoredLevelIds();
  ASSERT_FALSE(ids.empty());
  for (eng::Vec2 screen : {eng::Vec2{540, 960}, eng::Vec2{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y)));
    eng::Screen::SetSize(int(screen.x), int(screen.y));
    LaunchAndStart();
    ASSERT_NE(gm(), nullptr);
    CheckEveryLabel("as built");

    // The HUD at its widest: a high level, a long time limit, a full purse.
    game::Hud* hud = gm()->hud.Get();
    ASSERT_NE(hud, nullptr);
    hud->Show(9999);
    hud->ShowTime(3600, false);
    hud->ShowCoins(9999, 999999);
    Run(kFrame);  // the timer's pill widens to its time after the change
    CheckEveryLabel("the HUD at its widest");
    hud->ShowTime(0, false);  // "Time's up!"
    Run(kFrame);
    CheckEveryLabel("time up");

    // The win screen naming a high level.
    user()->SetLevel(9999);
    auto* win = world_->FindObjectOfType<game::GameClear>(true);
    ASSERT_NE(win, nullptr);
    win->Show();
    Run(0.1f);
    CheckEveryLabel("the win screen");

    // Every message the game shows, one at a time.
    game::Boosters* boosters = world_->FindObjectOfType<game::Boosters>(true);
    ASSERT_NE(boosters, nullptr);
    const std::vector<std::function<void()>> messages = {
        [&] { boosters->ShowAdFailedPopup("Hint Booster"); },
        [&] { boosters->ShowAdFailedPopup("Time Booster"); },
        [&] {
          gm()->ShowErrorPopup("Ads Not Ready",
                               "Sorry, no ads are available right now. Please try again later.");
        },
        [&] { gm()->ShowErrorPopup(game::SaveNotice::FULL_TITLE, game::SaveNotice::FULL_MESSAGE); },
        [&] { gm()->ShowErrorPopup(game::SaveNotice::FAILED_TITLE, game::SaveNotice::FAILED_MESSAGE); },
        [&] { gm()->ShowErrorPopup(game::SaveNotice::SAVED_TITLE, game::SaveNotice::SAVED_MESSAGE); },
        [&] {
          auto* coins = world_->FindObjectOfType<game::notEnoughCoinPopup>(true);
          ASSERT_NE(coins, nullptr);
          coins->Show("Not Enough Coin", "You don't have enough coin");
        },
    };
    for (size_t i = 0; i < messages.size(); ++i) {
      messages[i]();
      Run(0.4f);
      std::vector<game::Popup*> open;
      for (game::Popup* p : world_->FindObjectsOfType<game::Popup>())
        if (dynamic_cast<game::ErrorPopup*>(p) || dynamic_cast<game::notEnoughCoinPopup*>(p))
          open.push_back(p);
      EXPECT_EQ(open.size(), 1u) << "message " << i << " is on screen";
      CheckEveryLabel("message " + std::to_string(i));
      for (game::Popup* p : open) p->ForceClose();
      Run(0.4f);
    }

    // The tutorials' steps, in their panel.
    auto* tutorials = world_->FindObjectOfType<game::InteractiveTutorialManager>(true);
    ASSERT_NE(tutorials, nullptr);
    std::vector<std::string> steps;
    for (const auto* list : {&tutorials->tutorialForLevel2, &tutorials->tutorialForLevel3})
      for (const game::TutorialStepDef& step : *list) steps.push_back(step.instructionText);
    EXPECT_FALSE(steps.empty());
    CheckLabel("InstructionText", steps);

    // The hint board with the wishes of every level; the name tags and bubbles of every passenger.
    size_t wishes = 0, shown = 0;
    for (size_t n = 1; n <= ids.size(); ++n) {
      SCOPED_TRACE(ids[n - 1]);
      GoToLevel(int(n));
      Run(game::GameManager::START_DELAY + 0.1f);
      auto* board = world_->FindObjectOfType<game::CharacterHintBoard>(true);
      ASSERT_NE(board, nullptr);
      gm()->ShowHintBoard();  // as the board's button does once it may open
      Run(0.5f);
      wishes += gm()->CurrentLevelContainer ? gm()->CurrentLevelContainer->requirements.size() : 0;
      ASSERT_NE(board->hintBoardPanel.Get(), nullptr);
      for (eng::Text* text : board->hintBoardPanel->GetComponentsInChildren<eng::Text>(false)) {
        if (text->gameObject().name == "Requirement") ++shown;
        const std::string why = Misfit(*text, text->text);
        EXPECT_TRUE(why.empty()) << "\"" << text->text << "\" (" << PathOf(text->gameObject())
                                 << "): " << why;
      }
      board->Hide();
      Run(0.5f);
    }
    EXPECT_GT(wishes, 0u);
    EXPECT_EQ(shown, wishes) << "every wish of every level was on the board";
    world_.reset();
  }
}

// A name tag is as wide as its name and its padding, up to a cap that keeps two tags side by side apart;
// a bubble grows with its words up to its largest size; a sign fits its words to its board. Every
// person's name, every line of every level and every sign's words fit.
TEST_F(LabelFit, NameTagsBubblesAndSignsHoldEveryNameAndLine) {
  const std::vector<std::string> ids = AuthoredLevelIds();
  LaunchAndStart();
  for (size_t n = 1; n <= ids.size(); ++n) {
    SCOPED_TRACE(ids[n - 1]);
    GoToLevel(int(n));
    Run(game::GameManager::START_DELAY + 0.1f);
    game::LevelContainer* level = gm()->CurrentLevelContainer.Get();
    ASSERT_NE(level, nullptr);
    // A sign's words inside its board, clear of its corner bolts.
    for (game::LevelProp* prop : world_->FindObjectsOfType<game::LevelProp>(true)) {
      eng::TextMesh* label = prop->label.Get();
      if (!label || prop->labelBox.x <= 0 || label->text.empty()) continue;
      label->ForceUpdate();
      const eng::Vec2 words = label->Bounds();
      EXPECT_LE(words.x, prop->labelBox.x + 1e-3f) << "sign \"" << label->text << "\"";
      EXPECT_LE(words.y, prop->labelBox.y + 1e-3f) << "sign \"" << label->text << "\"";
    }
    for (const auto& ref : level->activeCharacters) {
      game::CharacterController* c = ref.Get();
      if (!c) continue;
      const std::string name = c->CharacterData() ? c->CharacterData()->characterName : "";
      eng::GameObject* tag = c->gameObject().FindChild("NameTag");
      auto* label = tag ? tag->GetComponentInChildren<eng::TextMesh>(true) : nullptr;
      if (label) {
        const float margin = kMarginEm * game::NameTag::kFontSize;
        EXPECT_LE(label->PreferredWidth() + 2 * margin, game::NameTag::kMaxWidth) << name << "'s tag";
        EXPECT_LE(label->PreferredWidth() + 2 * game::NameTag::kPadding, game::NameTag::kMaxWidth + 1e-4f)
            << name << "'s tag is cut to its cap";
      }
      std::vector<std::string> lines = {c->TextSatisfaction(), c->TextUnsatisfied()};
      for (const game::Requirement& r : level->requirements)
        if (r.character.Get() == c) lines.push_back(r.description);
      game::CharacterMessage* bubble = c->characterMessage.Get();
      ASSERT_NE(bubble, nullptr);
      for (const std::string& line : lines) {
        if (line.empty()) continue;
        c->ShowMessage(line);
        const eng::Vec2 size = bubble->backgroundSize();
        ASSERT_FALSE(bubble->texts.empty());
        eng::TextMesh* text = bubble->texts[0].Get();
        ASSERT_NE(text, nullptr);
        const float margin = kMarginEm * text->fontSize;
        const eng::Vec2 words = text->Bounds();
        // Measured from inside the bubble picture's outline, not from its clear edge.
        EXPECT_LE(words.x + 2 * (margin + bubble->frameEdge), size.x)
            << name << ": \"" << line << "\" is wider than its bubble";
        EXPECT_LE(bubble->messageTopFromTop + words.y + margin, size.y)
            << name << ": \"" << line << "\" runs out of its bubble's bottom";
        EXPECT_LE(size.y, bubble->maxHeight + 1e-3f) << name << ": \"" << line << "\"";
        c->HideMessage();
        Run(0.2f);
      }
    }
  }
}

}  // namespace
