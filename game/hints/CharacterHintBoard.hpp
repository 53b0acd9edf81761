#pragma once
// The hint board panel: one row per wish of the level being played, with the character's portrait,
// name, wish and whether it is happy or angry at the moment the board opened, in a scroll view that
// scrolls with a finger or the mouse wheel. Rows are laid out in HUD units from the top of the content.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"
#include "game/data/CharacterData.hpp"
#include "game/data/Enums.hpp"
#include "game/data/LevelData.hpp"
#include "game/data/Requirement.hpp"

namespace eng {
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace eng

namespace game {

// A row's portrait: the head, the neutral emoji and both shoes of the person.
class CharacterUI : public eng::Component {
 public:
  eng::Ref<eng::Image> characterImage;
  eng::Ref<eng::Image> emojiImage;
  std::vector<eng::Ref<eng::Image>> shoeImages;
  const CharacterData* characterData = nullptr;  // shared with the level's characters; set by Setup

  void Setup(const CharacterData* data);
  void UpdateEmotion(EmotionState emotion);
};

// One row of the board.
class CharacterRequirementItem : public eng::Component {
 public:
  eng::Ref<CharacterUI> characterUI;
  eng::Ref<eng::Text> characterNameText;
  eng::Ref<eng::Text> requirementText;
  eng::Ref<eng::Image> statusIcon;
  std::vector<eng::Sprite> statusIcons;  // [0] happy, [1] angry

  void InitWithCharacterData(const CharacterData* characterData, const std::string& requirement,
                             EmotionState emotion);
  void InitWithSystemHint(const std::string& message);
  // What the row shows, for the runner: the name ("" for a message row), the text, and whether the
  // status icon shows the happy picture.
  std::string Name() const;
  std::string RequirementText() const;
  bool ShowsHappy() const;
};

class CharacterHintBoard : public eng::Component {
 public:
  static constexpr float kResetContentHeight = 300;
  static constexpr float kRowHeight = 288;
  static constexpr float kRowPitch = 320;
  static constexpr float kContentPadding = 88;
  static constexpr float kMessageRowHeight = 320;

  eng::Template rowTemplate;  // builds a CharacterRequirementItem under the given parent
  eng::Ref<eng::ScrollRect> scrollRect;
  eng::Ref<eng::RectTransform> contentContainer;
  eng::Ref<eng::GameObject> hintBoardPanel;
  eng::Ref<eng::GameObject> hintBoardFrame;  // the part of the panel that grows in and shrinks away (may be
                                             // empty: then the panel itself)
  float showAnimationDuration = 0.3f;
  float closeAnimationDuration = 0.3f;
  std::vector<eng::Ref<CharacterRequirementItem>> instantiatedItems;
  // The level container's own list (not a copy); null when it has none.
  const std::vector<Requirement>* currentRequirements = nullptr;
  bool isAnimating = false;

  void PopulateHintBoard(const LevelData* levelData);
  void Show();
  void Show(const std::vector<Requirement>* requirements);
  void ShowWithMessage(const std::string& message);
  // Closes the open board; pressed while it is still opening, it closes once it has opened.
  void OnCloseButtonClicked();
  void Hide();
  bool IsOpen() const;
  // What grows in and shrinks away: the frame, else the panel.
  eng::Transform& Growing(eng::GameObject& panel) const;

 private:
  void ClearItems();
  void ResetContent();
  void ScrollToTop();
  eng::Routine DelayedScrollToTop();
  eng::RectTransform* PanelRect() const;
  // Scales the panel to nothing and switches it off; isAnimating is released at the end.
  void ShrinkAway(eng::GameObject& panel, float duration);
  // Scales the panel from 0 to 1; with `markAnimating`, isAnimating clears at the end (at once without a
  // layout rectangle).
  // Grows the panel in from 0 once its labels have their rasters (see popups/TextWarmup.hpp): called
  // when its rows are filled in.
  void OpenAnimation(bool markAnimating);
  void GrowIn(bool markAnimating);
  void FillWithMessage(const std::string& message);
  eng::RoutineHandle textWait_;
  bool opening_ = false;        // the running animation is the opening one
  bool closeWhenOpen_ = false;  // the cross was pressed while the board was opening
};

// A sliding hint banner for controls wired in data: slides up into view with its text, slides away.
class HintMessage : public eng::Component {
 public:
  eng::Ref<eng::Text> contentHint;
  eng::Ref<eng::Image> icon;
  bool isAnimating = false;
  bool isShowing = false;

  void Awake() override;
  void ShowWithMessage(const std::string& message);
  void Hide();

 private:
  eng::Ref<eng::RectTransform> rect_;
};

// "CharacterHintBoard" on its own canvas: the panel "HintBoardPanel" (hidden) with its close button
// "hintBoardCloseButton".
CharacterHintBoard* BuildCharacterHintBoard(eng::World& world);

}  // namespace game
