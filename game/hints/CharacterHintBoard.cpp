/*
 * Shows the wishes of the level's characters as rows in a scrolling board, or a single message
 * row, and slides a separate hint message in and out. PopulateHintBoard must run before the Show
 * without arguments, which builds its rows from the stored list. Opening scales the board to zero,
 * fills it, waits until its texts are ready and then grows it in; closing shrinks it and hides the
 * panel at the end. The flag isAnimating keeps Show, Hide and the close button from starting over
 * one another. BuildCharacterHintBoard puts the objects together, with a template that makes each
 * row.
 */
#include "game/hints/CharacterHintBoard.hpp"

#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/Listeners.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/audio/AudioService.hpp"
#include "game/popups/TextWarmup.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

namespace {

eng::RectTransform* RectOf(eng::Component* c) {
  return c ? c->gameObject().GetComponent<eng::RectTransform>() : nullptr;
}

template <class T>
void SetShown(const eng::Ref<T>& ref, bool shown) {
  if (T* c = ref.Get()) c->gameObject().SetActive(shown);
}

// Anchored to the top edge and stretched across the width.
void TopStretch(eng::RectTransform& r) {
  // With the pivot on the top edge, a negative y moves the rect down and a larger height extends
  // it downwards only, which the row placement in Show relies on.
  r.anchorMin = {0, 1};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 1};
}

void PlaySfx(const char* key) {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlaySFXByKey(key);
}

}  // namespace

// ---- CharacterUI

void CharacterUI::Setup(const CharacterData* data) {
  // Stored even when null, which makes a later UpdateEmotion do nothing.
  characterData = data;
  if (!data) return;
  if (eng::Image* head = characterImage.Get()) head->sprite = data->head;
  // The first emoji is the starting picture; a character without emojis keeps whatever the image
  // already had.
  if (eng::Image* emoji = emojiImage.Get(); emoji && !data->spriteEmojis.empty())
    emoji->sprite = data->spriteEmojis.front();
  for (const auto& shoe : shoeImages)
    if (shoe) shoe->sprite = data->shoe;
}

void CharacterUI::UpdateEmotion(EmotionState emotion) {
  if (!characterData) return;
  // The numeric value of the emotion is the index into spriteEmojis, so the order of that list
  // must match the enum. An emotion beyond the end of the list leaves the picture unchanged.
  size_t index = static_cast<size_t>(emotion);
  if (eng::Image* emoji = emojiImage.Get(); emoji && index < characterData->spriteEmojis.size())
    emoji->sprite = characterData->spriteEmojis[index];
}

// ---- CharacterRequirementItem

void CharacterRequirementItem::InitWithCharacterData(const CharacterData* characterData,
                                                     const std::string& requirement, EmotionState emotion) {
  if (CharacterUI* portrait = characterUI.Get()) {
    portrait->Setup(characterData);
    // The portrait, name and status are switched on explicitly because InitWithSystemHint switches
    // them off, so one row can serve either use.
    portrait->gameObject().SetActive(true);
  }
  if (eng::Text* name = characterNameText.Get()) {
    name->gameObject().SetActive(true);
    name->text = characterData ? characterData->characterName : "";
    name->alignment = eng::TextAlign::Left;
  }
  if (eng::Text* text = requirementText.Get()) {
    text->text = requirement;
    text->alignment = eng::TextAlign::Left;
  }
  if (eng::Image* status = statusIcon.Get()) {
    status->gameObject().SetActive(true);
    // Icon 0 stands for happy and icon 1 for every other emotion. Neutral has no icon of its own,
    // so the image is hidden again just below.
    size_t index = emotion == EmotionState::Happy ? 0 : 1;
    if (index < statusIcons.size()) status->sprite = statusIcons[index];
    if (emotion == EmotionState::Neutral) status->gameObject().SetActive(false);
  }
}

void CharacterRequirementItem::InitWithSystemHint(const std::string& message) {
  // A system message has no speaker, so only the text stays visible.
  SetShown(characterUI, false);
  SetShown(characterNameText, false);
  SetShown(statusIcon, false);
  if (eng::Text* text = requirementText.Get()) text->text = message;
}

std::string CharacterRequirementItem::Name() const {
  eng::Text* name = characterNameText.Get();
  // A hidden name counts as no name, so a system message row returns an empty string even if its
  // text object still holds one.
  return name && name->gameObject().activeSelf() ? name->text : "";
}

std::string CharacterRequirementItem::RequirementText() const {
  eng::Text* text = requirementText.Get();
  return text ? text->text : "";
}

bool CharacterRequirementItem::ShowsHappy() const {
  eng::Image* status = statusIcon.Get();
  // Happiness is read back from the picture itself: the icon must be visible and be the first of
  // statusIcons, the one InitWithCharacterData picks for Happy.
  return status && status->gameObject().activeSelf() && !statusIcons.empty() &&
         status->sprite == statusIcons.front();
}

// ---- CharacterHintBoard

eng::RectTransform* CharacterHintBoard::PanelRect() const {
  eng::GameObject* panel = hintBoardPanel.Get();
  return panel ? panel->GetComponent<eng::RectTransform>() : nullptr;
}

eng::Transform& CharacterHintBoard::Growing(eng::GameObject& panel) const {
  // The frame is what scales, so the dim behind it keeps its size; a board without a frame scales
  // the whole panel instead.
  eng::GameObject* frame = hintBoardFrame.Get();
  return frame ? frame->transform() : panel.transform();
}

bool CharacterHintBoard::IsOpen() const {
  eng::GameObject* panel = hintBoardPanel.Get();
  // True from the moment the panel is activated until the closing animation has ended, and false
  // while a parent is inactive.
  return panel && panel->activeInHierarchy();
}

void CharacterHintBoard::PopulateHintBoard(const LevelData* levelData) {
  if (!levelData) return;
  LevelContainer* level = world().FindObjectOfType<LevelContainer>();
  if (!level) return;
  // This points into the level's own list and is not a copy, so it is valid only as long as that
  // LevelContainer lives. Call this again after another level has been loaded.
  currentRequirements = &level->requirements;
}

void CharacterHintBoard::OpenAnimation(bool markAnimating) {
  eng::GameObject* panel = hintBoardPanel.Get();
  if (!panel) return;
  if (!PanelRect()) {
    if (markAnimating) isAnimating = false;
    return;
  }
  // Zero scale keeps the board invisible while its texts are being prepared, although the panel
  // must already be active.
  Growing(*panel).SetLocalScale({0, 0, 1});
  if (markAnimating) opening_ = true;
  // A wait left from an earlier opening is stopped first, so that one opening leads to one growth.
  if (textWait_) StopRoutine(textWait_);
  eng::Ref<CharacterHintBoard> self = this;
  textWait_ = ShowWhenTextsReady(*this, *panel, [self, markAnimating] {
    if (self) self->GrowIn(markAnimating);
  });
}

void CharacterHintBoard::GrowIn(bool markAnimating) {
  // The wait is over, so its handle is dropped; ShrinkAway would otherwise try to stop a routine
  // that has done its work.
  textWait_ = {};
  eng::GameObject* panel = hintBoardPanel.Get();
  if (!panel) return;
  eng::Ref<CharacterHintBoard> self = this;
  eng::Tween open = eng::Tweens::Scale(Growing(*panel), 1.f, showAnimationDuration)
                        .SetEase(eng::Ease::OutBack)
                        .SetUpdate(true);
  if (markAnimating) {
    opening_ = true;
    closeWhenOpen_ = false;
    open.OnComplete([self] {
      if (!self) return;
      // Both flags must be cleared before the remembered close is carried out, because
      // OnCloseButtonClicked returns early while isAnimating is set. The exchange resets the
      // request, so it is acted on once.
      self->isAnimating = false;
      self->opening_ = false;
      if (std::exchange(self->closeWhenOpen_, false)) self->OnCloseButtonClicked();
    });
  }
}

void CharacterHintBoard::ResetContent() {
  eng::RectTransform* content = contentContainer.Get();
  if (!content) return;
  TopStretch(*content);
  // Width 0 means the full width of the parent, as the anchors are stretched; the height is a
  // starting value that the filling methods replace.
  content->sizeDelta = {0, kResetContentHeight};
  content->anchoredPosition = {0, 0};
}

void CharacterHintBoard::Show() {
  eng::GameObject* panel = hintBoardPanel.Get();
  // A call during an opening or closing is ignored, not queued.
  if (!panel || isAnimating) return;
  isAnimating = true;
  panel->SetActive(true);
  Growing(*panel).SetLocalScale({0, 0, 1});
  ResetContent();
  if (currentRequirements && !currentRequirements->empty()) {
    // This picks the overload that takes a list, which builds the rows but neither activates nor
    // animates the panel.
    Show(currentRequirements);
  } else {
    eng::Log::Info("Hint board: this level has no wishes to show");
  }
  OpenAnimation(true);  // its rows are in: it grows in once their words are ready
}

void CharacterHintBoard::Show(const std::vector<Requirement>* requirements) {
  // Old rows go before the checks below, so a null or empty list leaves an empty board instead of
  // the previous wishes.
  ClearItems();
  ResetContent();
  eng::RectTransform* content = contentContainer.Get();
  if (!requirements || requirements->empty() || !content || !rowTemplate) return;
  float offset = 0;
  for (const Requirement& requirement : *requirements) {
    CharacterController* character = requirement.character.Get();
    // A wish whose character no longer exists is skipped before the offset moves on, so no gap is
    // left in the list.
    if (!character) continue;
    eng::GameObject* row = world().Instantiate(rowTemplate, &content->gameObject());
    auto* item = row ? row->GetComponent<CharacterRequirementItem>() : nullptr;
    if (!item) continue;
    if (eng::RectTransform* r = RectOf(item)) {
      TopStretch(*r);
      r->anchoredPosition = {0, -offset};
      r->sizeDelta = {0, kRowHeight};
    }
    // The emotion is read at this moment, so the status icon shows the mood the character had when
    // the board was filled.
    item->InitWithCharacterData(character->CharacterData(), requirement.description,
                                character->CurrentEmotion());
    instantiatedItems.emplace_back(item);
    offset += kRowPitch;
  }
  // The offset now equals the number of rows times kRowPitch. Three rows therefore sit at 0,
  // -kRowPitch and -2 * kRowPitch, and the content is 3 * kRowPitch + kContentPadding high.
  content->sizeDelta.y = offset + kContentPadding;
  ScrollToTop();
}

void CharacterHintBoard::ScrollToTop() {
  eng::ScrollRect* scroll = scrollRect.Get();
  if (!scroll) return;
  scroll->vertical = true;
  // Normalized position 1 is the top. It is set at once and again by the routine, since the
  // content's height has only just changed.
  scroll->SetVerticalNormalizedPosition(1);
  StartRoutine(DelayedScrollToTop());
}

eng::Routine CharacterHintBoard::DelayedScrollToTop() {
  // The position is applied again after each of two frame ends, so a layout pass in between does
  // not leave the list scrolled down. The scroll view is looked up anew each time because it may
  // be destroyed during the wait.
  co_await eng::EndOfFrame{};
  if (eng::ScrollRect* scroll = scrollRect.Get()) scroll->SetVerticalNormalizedPosition(1);
  co_await eng::EndOfFrame{};
  if (eng::ScrollRect* scroll = scrollRect.Get()) scroll->SetVerticalNormalizedPosition(1);
}

void CharacterHintBoard::ShowWithMessage(const std::string& message) {
  eng::GameObject* panel = hintBoardPanel.Get();
  if (!panel) {
    eng::Log::Error("Hint board panel is missing");
    return;
  }
  // Unlike Show, this does not look at isAnimating, and OpenAnimation(false) leaves the flag as it
  // was, so the close button need not wait for the growth to finish.
  panel->SetActive(true);
  Growing(*panel).SetLocalScale({0, 0, 1});
  FillWithMessage(message);
  OpenAnimation(false);  // its row is in: it grows in once its words are ready
}

void CharacterHintBoard::FillWithMessage(const std::string& message) {
  // The board is emptied before the message is checked, so an empty message leaves no old rows
  // behind.
  ClearItems();
  ResetContent();
  eng::RectTransform* content = contentContainer.Get();
  if (message.empty() || !rowTemplate || !content) {
    eng::Log::Warning("Hint board message row cannot be shown");
    return;
  }
  eng::GameObject* row = world().Instantiate(rowTemplate, &content->gameObject());
  auto* item = row ? row->GetComponent<CharacterRequirementItem>() : nullptr;
  if (!item) return;
  if (eng::RectTransform* r = RectOf(item)) {
    TopStretch(*r);
    r->anchoredPosition = {0, 0};
    r->sizeDelta = {0, kMessageRowHeight};
  }
  item->InitWithSystemHint(message);
  instantiatedItems.emplace_back(item);
  eng::ScrollRect* scroll = scrollRect.Get();
  eng::RectTransform* view = scroll ? RectOf(scroll) : nullptr;
  // The content height follows the scroll view: one 1220 units high gives 480, one 300 units high
  // gives 384, and 384 also applies when there is no view to measure.
  content->sizeDelta.y = view ? (view->rectSize().y >= 384 ? 480.f : 384.f) : 384.f;
  ScrollToTop();
}

void CharacterHintBoard::OnCloseButtonClicked() {
  eng::GameObject* panel = hintBoardPanel.Get();
  if (!panel || !panel->activeSelf()) return;
  if (isAnimating) {
    // A press while the board grows in is remembered, and the end of GrowIn acts on it. A press
    // while the board is already closing is dropped.
    if (opening_) closeWhenOpen_ = true;
    return;
  }
  isAnimating = true;
  // The rows are destroyed before the shrinking starts, so the frame closes empty.
  ClearItems();
  ShrinkAway(*panel, closeAnimationDuration);
}

void CharacterHintBoard::Hide() {
  eng::GameObject* panel = hintBoardPanel.Get();
  if (!panel || isAnimating) return;
  isAnimating = true;
  // Unlike the close button, this keeps the rows during the animation and takes the opening's
  // duration; the next filling clears them.
  ShrinkAway(*panel, showAnimationDuration);
}

void CharacterHintBoard::ShrinkAway(eng::GameObject& panel, float duration) {
  if (textWait_) StopRoutine(textWait_);  // an opening still waiting for its words does not follow
  textWait_ = {};
  // The caller has already set isAnimating, so this early way out has to clear it just as the
  // animation's end does, or the board could not be opened again.
  if (!PanelRect()) {
    panel.SetActive(false);
    isAnimating = false;
    return;
  }
  eng::Ref<CharacterHintBoard> self = this;
  // The panel has its own reference, so it is hidden at the end even if the board component is
  // gone by then.
  eng::Ref<eng::GameObject> p = &panel;
  eng::Tweens::Scale(Growing(panel), 0.f, duration)
      .SetEase(eng::Ease::InBack)
      .SetUpdate(true)
      .OnComplete([self, p] {
        if (eng::GameObject* g = p.Get()) g->SetActive(false);
        if (self) self->isAnimating = false;
      });
}

void CharacterHintBoard::ClearItems() {
  // A row may have been destroyed elsewhere, so each reference is tested. The row's whole object
  // is destroyed, not just its component.
  for (const auto& item : instantiatedItems)
    if (CharacterRequirementItem* i = item.Get()) world().Destroy(&i->gameObject());
  instantiatedItems.clear();
}

// ---- HintMessage

namespace {

// The message's half-second slide from `from` to `to` (its anchored y), owned by its rect transform.
eng::Tween SlideY(eng::RectTransform* rect, float from, float to, eng::Ease ease) {
  // The rect jumps to the start value at once, so it is not seen at its old place before the first
  // step of the tween.
  rect->anchoredPosition = {0, from};
  eng::Ref<eng::RectTransform> r = rect;
  return eng::Tweens::Value(
             from, to, 0.5f,
             [r](float y) {
               if (r) r->anchoredPosition.y = y;
             },
             rect)
      .SetEase(ease);
}

}  // namespace

void HintMessage::Awake() { rect_ = gameObject().GetComponent<eng::RectTransform>(); }

void HintMessage::ShowWithMessage(const std::string& message) {
  // The text is replaced before any check, so a new message also reaches one that is sliding or
  // already on view.
  if (eng::Text* text = contentHint.Get()) text->text = message;
  if (isAnimating) return;
  isAnimating = true;
  eng::RectTransform* rect = rect_.Get();
  if (rect) eng::Tweens::Kill(rect);
  gameObject().SetActive(true);
  // A message already on view gets only its new text and does not slide in again. Without a rect
  // there is nothing to slide, so the object is simply left active.
  if (isShowing || !rect) {
    isAnimating = false;
    return;
  }
  if (eng::Image* i = icon.Get()) i->transform().SetLocalScale({0, 0, 1});
  eng::Ref<HintMessage> self = this;
  // The message rises from y -800 to 168 in half a second. Only on arrival does it count as
  // showing and play its sound; until then Hide is ignored.
  SlideY(rect, -800, 168, eng::Ease::OutBack).OnComplete([self] {
    if (!self) return;
    self->isAnimating = false;
    self->isShowing = true;
    PlaySfx(AudioService::SFXKeys::Bubble);
  });
  // The icon takes a full second to grow, so it is still growing when the slide ends and
  // isAnimating is cleared.
  if (eng::Image* i = icon.Get()) eng::Tweens::Scale(i->transform(), 1.f, 1.f).SetEase(eng::Ease::OutBack);
}

void HintMessage::Hide() {
  if (isAnimating) return;
  isAnimating = true;
  isShowing = false;
  eng::RectTransform* rect = rect_.Get();
  // With no rect to slide, the object is hidden at once and the flag released, so that a later
  // message can still be shown.
  if (!rect) {
    gameObject().SetActive(false);
    isAnimating = false;
    return;
  }
  eng::Tweens::Kill(rect);
  eng::Ref<HintMessage> self = this;
  SlideY(rect, 88, -800, eng::Ease::InBack).OnComplete([self] {
    if (!self) return;
    // The object is switched off only after the slide; doing it earlier would make the message
    // vanish instead of leaving the screen.
    self->gameObject().SetActive(false);
    self->isAnimating = false;
    PlaySfx(AudioService::SFXKeys::BubbleHide);
  });
}

// ---- the panel's look

namespace {

constexpr eng::Color kInk{0.23f, 0.18f, 0.29f, 1};

eng::Sprite Sliced(const std::string& art, float w, float h, float inset) {
  // The borders are fractions of the picture's size, not pixels. The row's inset of 34 on a 300 by
  // 120 picture gives about 0.113 across and 0.283 down, so the corners are equally deep both
  // ways.
  const float border[4] = {inset / w, inset / h, inset / w, inset / h};
  return eng::Sprites::LoadSliced(art, border);
}

eng::Image* Picture(eng::GameObject* parent, const std::string& name, eng::Sprite sprite, eng::Vec2 anchor,
                    eng::Vec2 position, eng::Vec2 size) {
  eng::Image* image = eng::UiFactory::MakeImage(parent, name, std::move(sprite));
  // Decoration must not catch the finger, or it would block the scroll view or button beneath it.
  image->raycastTarget = false;
  eng::RectTransform* r = RectOf(image);
  // Both anchors are the same point, so sizeDelta is the real size and not a difference from the
  // parent's.
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = {0.5f, 0.5f};
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return image;
}

eng::Template MakeRowTemplate() {
  // The pictures are loaded once here and captured by value, so each row made later reuses them
  // and the template does not depend on this function's locals.
  eng::Sprite background = Sliced("art/hints/row.svg", 300, 120, 34);
  eng::Sprite frame = eng::Sprites::Load("art/hints/portrait_frame.svg");
  std::vector<eng::Sprite> status = {eng::Sprites::Load("art/ui/status_happy.svg"),
                                     eng::Sprites::Load("art/ui/status_angry.svg")};
  return [=](eng::World&, eng::GameObject* parent) -> eng::GameObject* {
    if (!parent) return nullptr;
    eng::Image* bg = eng::UiFactory::MakeImage(parent, "CharacterRequirementItem", background);
    bg->type = eng::Image::Type::Sliced;
    bg->raycastTarget = false;  // the scroll view takes the finger
    eng::GameObject* row = &bg->gameObject();
    auto* item = row->AddComponent<CharacterRequirementItem>();

    // The portrait: head, emoji and shoes laid out as on the board, 180 UI units per world unit.
    eng::Image* portraitFrame = Picture(row, "CharacterUI", frame, {0, 0.5f}, {150, 0}, {240, 240});
    eng::GameObject* portrait = &portraitFrame->gameObject();
    auto* ui = portrait->AddComponent<CharacterUI>();
    // Shoes, head and emoji start without a sprite; CharacterUI::Setup supplies them from the
    // character's data. The shoes are 72 wide and centred at -36 and 36, so they meet in the
    // middle.
    eng::Image* shoeLeft = Picture(portrait, "ShoeLeft", {}, {0.5f, 0.5f}, {-36, -97}, {72, 43});
    eng::Image* shoeRight = Picture(portrait, "ShoeRight", {}, {0.5f, 0.5f}, {36, -97}, {72, 43});
    eng::Image* head = Picture(portrait, "Head", {}, {0.5f, 0.5f}, {0, 20}, {180, 180});
    eng::Image* emoji = Picture(portrait, "Emoji", {}, {0.5f, 0.5f}, {0, 11}, {115, 115});
    ui->characterImage = head;
    ui->emojiImage = emoji;
    ui->shoeImages = {shoeLeft, shoeRight};

    eng::Text* name = eng::UiFactory::MakeText(row, "Name", "", 52, kInk, eng::TextAlign::Left);
    name->bold = true;
    name->wrap = false;
    eng::RectTransform* nr = RectOf(name);
    nr->anchorMin = {0, 1};
    nr->anchorMax = {1, 1};
    nr->pivot = {0, 1};
    nr->anchoredPosition = {300, -28};
    // The width is relative to the row: 300 is kept free on the left for the portrait, which ends
    // at 270, and 130 on the right for the status icon, which begins 123 from the edge. A row 920
    // wide leaves 490 for the name.
    nr->sizeDelta = {-300 - 130, 66};

    eng::Text* wish = eng::UiFactory::MakeText(row, "Requirement", "", 42, kInk, eng::TextAlign::Left);
    wish->wrap = true;
    eng::RectTransform* wr = RectOf(wish);
    wr->anchorMin = {0, 0};
    wr->anchorMax = {1, 1};
    wr->pivot = {0, 1};
    wr->anchoredPosition = {300, -100};
    // The wish takes the same columns as the name. It starts 100 below the row's top and is 120
    // shorter than the row, which leaves 20 free at the bottom, and long wishes wrap inside that
    // space.
    wr->sizeDelta = {-300 - 130, -120};

    eng::Image* statusIcon = Picture(row, "Status", status[0], {1, 0.5f}, {-75, 0}, {96, 96});
    item->characterUI = ui;
    item->characterNameText = name;
    item->requirementText = wish;
    item->statusIcon = statusIcon;
    item->statusIcons = status;
    return row;
  };
}

}  // namespace

CharacterHintBoard* BuildCharacterHintBoard(eng::World& world) {
  eng::GameObject* canvas = eng::UiFactory::MakeCanvas(world, "HintBoardCanvas", 40);
  eng::RectTransform* rootRect = eng::UiFactory::MakeRect(canvas, "CharacterHintBoard");
  // The root fills the canvas, so the dim made under it can cover the whole screen.
  rootRect->Stretch();
  eng::GameObject* root = &rootRect->gameObject();
  // The panel is a dim over the whole screen (it keeps taps off the level while the board is open)
  // holding the board's frame; it is shown and hidden as a whole, and the frame grows in and shrinks away
  // inside it (a dim scaled with it was a dark box growing from the middle of the screen).
  eng::Image* dim = eng::UiFactory::MakePanel(root, "HintBoardPanel", eng::Color{0.05f, 0.03f, 0.12f, 0.55f});
  eng::GameObject* panel = &dim->gameObject();

  eng::Image* frame =
      eng::UiFactory::MakeImage(panel, "HintBoardFrame", Sliced("art/ui/panel.svg", 300, 300, 60));
  frame->type = eng::Image::Type::Sliced;
  eng::RectTransform* fr = RectOf(frame);
  fr->anchorMin = fr->anchorMax = {0.5f, 0.5f};
  fr->sizeDelta = {1000, 1480};
  fr->anchoredPosition = {0, -20};
  eng::GameObject* body = &frame->gameObject();

  eng::Image* header = Picture(body, "HintBoardHeader", eng::Sprites::Load("art/hints/offer_header.svg"),
                               {0.5f, 1}, {0, -10}, {720, 170});
  eng::Text* title = eng::UiFactory::MakeText(&header->gameObject(), "HintBoardTitle", "Who wants what?", 50);
  title->bold = true;
  title->wrap = false;
  // On the ribbon's flat face: inside its notched ends (62 of 720 each) with 30 more to spare.
  RectOf(title)->Stretch();
  // After the stretch the width counts from the header's own: 720 - 184 leaves 536 for the title.
  RectOf(title)->sizeDelta.x = -2 * 92;

  eng::ScrollRect* scroll = eng::UiFactory::MakeScrollView(body, "HintBoardScroll", {920, 1220});
  eng::RectTransform* sr = RectOf(scroll);
  sr->anchorMin = sr->anchorMax = {0.5f, 0.5f};
  sr->anchoredPosition = {0, -70};

  eng::Button* close = eng::UiFactory::MakeButton(body, "hintBoardCloseButton", "",
                                                  eng::Sprites::Load("art/hints/close.svg"), {120, 120});
  eng::RectTransform* cr = RectOf(close);
  cr->anchorMin = cr->anchorMax = {1, 1};
  cr->anchoredPosition = {-40, -40};

  // The component sits on the root and not on the panel, so it stays active while the panel is
  // hidden and can open it again.
  auto* board = root->AddComponent<CharacterHintBoard>();
  board->rowTemplate = MakeRowTemplate();
  board->scrollRect = scroll;
  // The rows must go into the scroll view's own content, since its height decides how far the list
  // can scroll.
  board->contentContainer = scroll->content;
  board->hintBoardPanel = panel;
  board->hintBoardFrame = body;
  eng::Ref<CharacterHintBoard> ref = board;
  eng::KeepWith(*root, close->onClick.AddListener(
                           [ref] {
                             if (ref) ref->OnCloseButtonClicked();
                           },
                           board));
  // The board starts closed; Show or ShowWithMessage activates the panel.
  panel->SetActive(false);
  return board;
}

}  // namespace game
