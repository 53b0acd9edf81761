// The speech bubble: when it animates, how it sizes its background, and how it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Content.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/Screen.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

class BubbleTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    ASSERT_TRUE(Build());
    world.Step(kFrame);
    bubble = C("a")->characterMessage.Get();
    ASSERT_TRUE(bubble);
    ASSERT_EQ(bubble->anchors.size(), 2u);
  }
  float Scale(int anchor) const { return bubble->anchors[size_t(anchor)]->transform().localScale().x; }
  float Rotation(int anchor) const { return bubble->anchors[size_t(anchor)]->transform().localRotation(); }
  eng::Vec2 Size(int renderer = 0) const { return bubble->spriteRenderers[size_t(renderer)]->size; }

  CharacterMessage* bubble = nullptr;
};

TEST_F(BubbleTest, OpensWithAScaleAndSwingOfAnEighthOfASecond) {
  bubble->ShowMessage("Next to Leo, please", "Ana", true);
  EXPECT_TRUE(bubble->isShown);
  EXPECT_TRUE(bubble->anchors[0]->activeSelf());
  EXPECT_FALSE(bubble->anchors[1]->activeSelf());
  EXPECT_EQ(Scale(0), 0.f);
  EXPECT_EQ(Rotation(0), 90.f);
  EXPECT_EQ(Rotation(1), -90.f);
  Run(0.0625f);
  EXPECT_GT(Scale(0), 0.f);
  EXPECT_LT(Scale(0), 1.f);
  Run(0.0625f + kFrame);
  EXPECT_FLOAT_EQ(Scale(0), 1.f);
  EXPECT_FLOAT_EQ(Rotation(0), 0.f);
  EXPECT_FLOAT_EQ(Scale(1), 1.f);  // both variants animate; only one is active
  EXPECT_EQ(bubble->texts[0]->text, "Next to Leo, please");
  EXPECT_EQ(bubble->texts[1]->text, "Next to Leo, please");
  EXPECT_EQ(bubble->textsName[0]->text, "Ana");
  EXPECT_EQ(bubble->textsName[1]->text, "Ana");
}

TEST_F(BubbleTest, SameTextWhileOpenKeepsItsAnimationAndSideButAfterAHideReplays) {
  bubble->ShowMessage("Hello", "Ana", true);
  Run(0.2f);
  ASSERT_FLOAT_EQ(Scale(0), 1.f);

  bubble->ShowMessage("Hello", "Ana", false);  // same text, other side: nothing happens
  EXPECT_FLOAT_EQ(Scale(0), 1.f);
  EXPECT_TRUE(bubble->anchors[0]->activeSelf());
  EXPECT_FALSE(bubble->anchors[1]->activeSelf());

  // Through the character: it has crossed to the other half. The open words stay open (not replayed),
  // placed again for where it stands now: inside the board, on whichever side fits there.
  CharacterController* ana = C("a");
  ana->transform().SetLocalPosition({-3, -4, 0});
  ana->ShowMessage("Hello");
  EXPECT_TRUE(bubble->isShown);
  EXPECT_FLOAT_EQ(Scale(bubble->OpensLeft() ? 0 : 1), 1.f);
  EXPECT_TRUE(bubble->WorldBox().Inside(board_space::Playfield()));

  bubble->HideMessage();
  Run(0.2f);
  EXPECT_FLOAT_EQ(Scale(0), 0.f);
  bubble->ShowMessage("Hello", "Ana", true);
  EXPECT_EQ(Scale(0), 0.f);  // restarted from closed
  Run(0.2f);
  EXPECT_FLOAT_EQ(Scale(0), 1.f);
}

TEST_F(BubbleTest, DifferentTextWhileOpenResizesAndReplaysFromZero) {
  bubble->ShowMessage("Hi", "Ana", true);
  Run(0.2f);
  eng::Vec2 small = Size();
  bubble->ShowMessage(
      "Put me somewhere with a view of the whole park and the lake beyond, and far from the noisy bus", "Leo",
      true);
  EXPECT_EQ(Scale(0), 0.f);
  EXPECT_EQ(Rotation(0), 90.f);
  EXPECT_GT(Size().x, small.x);
  EXPECT_GT(Size().y, small.y);
  EXPECT_EQ(bubble->textsName[0]->text, "Leo");  // the name line follows every show
  Run(0.2f);
  EXPECT_FLOAT_EQ(Scale(0), 1.f);

  // Only the name changes after a hide: the title is rewritten.
  bubble->HideMessage();
  Run(0.2f);
  bubble->ShowMessage("Hi", "Mei", false);
  EXPECT_EQ(bubble->textsName[0]->text, "Mei");
  EXPECT_EQ(bubble->textsName[1]->text, "Mei");
}

TEST_F(BubbleTest, BackgroundFollowsTheSizingRule) {
  const std::string cases[] = {
      "",  // no characters: infinitely widened, so the widest
      "i",
      "Lovely!",
      "Next to Leo, please",
      "Cho tôi ngồi cạnh Lan nhé",
      "I would like the seat right behind the driver",
      std::string(400, 'w'),
      "Put me in the park, near the fountain, away from anyone who talks loudly on the phone, and please "
      "not in the last row of the bus, where it shakes so much that I cannot read my book at all.",
  };
  for (const std::string& text : cases) {
    bubble->ShowMessage(text, "Ana", true);
    eng::TextMesh* measured = bubble->texts[0].Get();
    float w = measured->PreferredWidth(), h = measured->PreferredHeight();
    if (w <= 0 || h <= 0) {
      h = 1;
      w = 1;
    }
    // 16-bit units of the text: every character here is in the basic plane.
    size_t length = 0;
    for (unsigned char ch : text) length += (ch & 0xC0) != 0x80;
    float width = length == 0 ? 17.f : 0.25f + 0.75f * w * (10.f / float(length) + 1.f);
    width = std::clamp(width, 10.f, 17.f);
    float height = std::min(h + 3.25f, 6.66f);
    for (int i : {0, 1}) {
      EXPECT_NEAR(Size(i).x, width, 1e-4) << text;
      EXPECT_NEAR(Size(i).y, height, 1e-4) << text;
    }
    EXPECT_GE(Size().x, 10.f);
    EXPECT_LE(Size().x, 17.f);
    EXPECT_LE(Size().y, 6.66f);
    bubble->HideMessage();
  }
  // The extremes named outright.
  bubble->ShowMessage("i", "Ana", true);
  EXPECT_FLOAT_EQ(Size().x, 10.f);
  std::string longWish;
  for (int i = 0; i < 40; ++i) longWish += "window seat ";
  bubble->ShowMessage(longWish, "Ana", true);
  EXPECT_FLOAT_EQ(Size().x, 17.f);
  EXPECT_FLOAT_EQ(Size().y, 6.66f);
  bubble->ShowMessage("Lovely!", "Ana", true);
  EXPECT_NEAR(Size().y, bubble->texts[0]->PreferredHeight() + 3.25f, 1e-4);  // one line
}

TEST_F(BubbleTest, ATextThatFitsOnOneLineOfItsBackgroundIsSizedForOneLine) {
  // Mid-length wishes: the background's width rule leaves room for them on one line inside its padding,
  // so the height is one line's, not the height of the text wrapped inside the wider margins.
  int keptOnOneLine = 0;
  std::string text;
  for (const char* word : {"Next", "to", "Leo", "or", "Mei,", "please,", "by", "the", "window", "if", "you",
                           "can", "find", "one", "for", "me", "today"}) {
    text += (text.empty() ? "" : " ") + std::string(word);
    bubble->ShowMessage(text, "Ana", true);
    eng::TextMesh* t = bubble->texts[0].Get();
    const float width = Size().x, height = Size().y;
    const float wrapped = t->wrapWidth;
    t->wrapWidth = 1000;  // the text on one line
    t->ForceUpdate();
    const float oneLineWidth = t->PreferredWidth(), oneLine = t->PreferredHeight();
    t->wrapWidth = wrapped;
    t->ForceUpdate();
    if (oneLineWidth <= width - 2 * bubble->paddingHorizontal) {
      EXPECT_NEAR(height, oneLine + 3 + 2 * bubble->paddingVertical, 1e-4) << text;
      EXPECT_NEAR(t->PreferredHeight(), oneLine, 1e-4) << text << ": drawn on one line too";
      if (oneLineWidth > width - 2 * bubble->textMargin) ++keptOnOneLine;
    } else {
      EXPECT_GT(height, oneLine + 3 + 2 * bubble->paddingVertical) << text << ": wraps";
    }
    bubble->HideMessage();
  }
  EXPECT_GT(keptOnOneLine, 0) << "some text would have wrapped inside the margins";
}

TEST_F(BubbleTest, HideSoonAfterShowEndsClosed) {
  bubble->ShowMessage("Next to Leo, please", "Ana", false);
  Run(0.05f);
  bubble->HideMessage();
  EXPECT_FALSE(bubble->isShown);
  Run(0.3f);
  EXPECT_FLOAT_EQ(Scale(0), 0.f);
  EXPECT_FLOAT_EQ(Scale(1), 0.f);
  EXPECT_FLOAT_EQ(Rotation(1), -90.f);
  EXPECT_FLOAT_EQ(Rotation(0), 90.f);

  // Closing a closed bubble starts nothing.
  bubble->anchors[1]->transform().SetLocalScale(0.5f);
  bubble->HideMessage();
  Run(0.2f);
  EXPECT_FLOAT_EQ(Scale(1), 0.5f);
}

TEST_F(BubbleTest, MessageIsDrawnOnTheLinesItsBackgroundWasSizedFor) {
  // The background's height comes from the text measured at a fixed resolution; on screen the text is
  // drawn at the phone's pixel size, where hinting and rounding could wrap it differently. These wishes
  // sit near a wrapping edge at some of the screen sizes below.
  const char* messages[] = {"Not this seat, please.", "Please, not next to Lan.", "Tuyệt vời, cảm ơn!",
                            "A left-side train seat, next to Mei or Zoe."};
  struct ScreenRestore {
    eng::Vec2 size = eng::Screen::size();
    ~ScreenRestore() { eng::Screen::SetSize(int(size.x), int(size.y)); }
  } restore;
  eng::Screen::SetSize(540, 960);
  auto* camera = world.CreateObject("Camera")->AddComponent<eng::Camera>();
  for (const char* message : messages) {
    bubble->ShowMessage(message, "Ana", true);
    Run(0.2f);
    eng::TextMesh* text = bubble->texts[0].Get();
    int sized =
        int(std::lround(text->PreferredHeight() * 100.f / eng::Fonts::LineHeight(text->fontSize * 100.f)));
    for (int pixelsPerUnit = 30; pixelsPerUnit <= 130; pixelsPerUnit += 1) {
      camera->orthographicSize = 480.f / float(pixelsPerUnit);
      eng::DrawList list;
      text->Collect(*camera, list);
      ASSERT_EQ(list.items().size(), 1u);
      const eng::DrawItem& drawn = list.items()[0];
      size_t lines = eng::Fonts::Layout(drawn.text, drawn.fontPx, drawn.wrapWidth, drawn.bold).size();
      EXPECT_EQ(int(lines), sized) << message << " at " << pixelsPerUnit << " px per unit";
    }
    bubble->HideMessage();
  }
}

TEST_F(BubbleTest, EveryAuthoredWishAndReactionFitsItsBubble) {
  // The background stops growing at maxHeight: a text that needs more would run out of its bubble.
  std::vector<LevelProblem> problems;
  PeopleTable everyone = LoadPeople(eng::Content::Path("people.json"), problems);
  std::vector<std::string> files;
  LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  ASSERT_TRUE(problems.empty()) << FormatProblems(problems);
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    LevelFile level;
    ASSERT_TRUE(LoadLevelFile(file, everyone, level, problems)) << FormatProblems(problems);
    std::vector<std::string> texts;
    for (const RequirementDef& r : level.requirements) texts.push_back(r.description);
    for (const CharacterDef& c : level.characters) {
      texts.push_back(c.textSatisfaction);
      texts.push_back(c.textUnsatisfied);
    }
    for (const std::string& text : texts) {
      bubble->ShowMessage(text, "Sofia", true);
      EXPECT_LT(bubble->backgroundSize().y, bubble->maxHeight) << file << ": \"" << text << "\"";
      EXPECT_LT(bubble->backgroundSize().x, bubble->maxWidth + 0.01f) << file << ": \"" << text << "\"";
      bubble->HideMessage();
    }
  }
}

}  // namespace
}  // namespace game::testing
