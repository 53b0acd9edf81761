#pragma once
// A character's speech bubble: a name line and a message over a background sized to the text, in two
// mirrored variants (anchors[0] opens to the left, anchors[1] to the right), popping open and shut with
// a short scale-and-swing animation targeted at the bubble.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/puzzle/BoardSpace.hpp"

namespace game {

class CharacterMessage : public eng::Component {
 public:
  static constexpr float kAnimationDuration = 0.125f;  // seconds, open and close

  std::vector<eng::Ref<eng::TextMesh>> texts;      // the message of both variants; [0] is measured
  std::vector<eng::Ref<eng::TextMesh>> textsName;  // the name line of both variants
  std::vector<eng::Ref<eng::GameObject>> anchors;  // [0] left-opening, [1] right-opening pivots
  std::vector<eng::Ref<eng::SpriteRenderer>> spriteRenderers;  // backgrounds, all given the same size
  float paddingHorizontal = 0.125f;                            // units, added twice to the width
  float paddingVertical = 0.125f;                              // units, added twice to the height
  float minWidth = 10.f;
  float maxWidth = 17.f;
  float maxHeight = 6.66f;
  // Where no spot near the speaker is clear at minWidth, the words may wrap this narrow (a column
  // between two vehicles), the bubble then as tall as narrowestMaxHeight.
  float narrowestWidth = 5.4f;
  float narrowestMaxHeight = 10.5f;
  bool isShown = false;  // open or opening

  // Layout of the texts inside the background (bubble units). When a variant has a frame, the frame is
  // the background's centre and is placed so the background's bottom edge rests on its anchor, reaching
  // `frameInset` past the anchor towards the character; the texts are stacked from the frame's top.
  std::vector<eng::Ref<eng::GameObject>> frames;  // [i] belongs to anchors[i]; may be empty
  float frameInset = 1.6f;
  float nameLineFromTop = 1.2f;     // from the background's top edge to the name line's centre
  float messageTopFromTop = 2.05f;  // from the background's top edge to the message's top
  float textMargin = 0.6f;          // kept clear on both sides of the message when it wraps
  // How far in from the background's edges its picture's visible inside starts (the picture's clear
  // margin and its outline): a line kept whole keeps its own clearance from there.
  float frameEdge = 0.f;

  std::vector<eng::Ref<eng::GameObject>> tails;  // [i] belongs to anchors[i]; shown only beside the head

  // Opens with `message` titled `name`; left-opening when isLeft. The same text already open does nothing
  // (and answers false).
  bool ShowMessage(const std::string& message, const std::string& name, bool isLeft);
  // Moves the open bubble to a spot inside `field` near its speaker (the bubble at most kNearReach from
  // the speaker's face and tag; the speaker stands at `speakerFeet`, world), either way open
  // (`preferLeft` first): the nearest that covers nothing of `keepClear`, else the near one that covers
  // least; only where no near spot lies on the field, the same over the whole field. Its tail sits on
  // the edge facing the speaker and points at it (the tail counts as part of the bubble). It then
  // follows the speaker at that offset, upright however the speaker is turned. `emptySeats` are the
  // pictures of the free seats a drop may take: a spot that covers one is dearer than open board
  // (EmptySeatCost) but never as bad as covering a face.
  void PlaceClear(const std::vector<BoardBox>& keepClear, const BoardBox& field, eng::Vec3 speakerFeet,
                  bool preferLeft, const std::vector<BoardBox>& emptySeats = {});
  // The price of one empty seat under a spot's bubble, `share` of its picture covered: kEmptySeatShare
  // for the whole seat, and kEmptySeat more where more than a sliver (kSeatSliver) of it is covered:
  // more than any near spot's distance costs, so a near spot clear of every seat wins where there is
  // one. A tail over a seat pays only the share.
  static constexpr float kEmptySeat = 4.f;
  static constexpr float kEmptySeatShare = 2.f;
  static constexpr float kSeatSliver = 0.1f;
  static float EmptySeatCost(float share) {
    return kEmptySeatShare * share + (share > kSeatSliver ? kEmptySeat : 0.f);
  }
  // Added to every spot of a search whose words are wrapped to narrowestWidth: a narrow column of words
  // is taken over a seat's sliver only where it keeps a whole seat or a face clear.
  static constexpr float kNarrowestWords = 1.f;
  // The part of the screen whose keep-clear boxes can cover a spot of `field` (the field and, below it,
  // the strip the tail of a spot at its bottom reaches into): PlaceClear weighs only those.
  BoardBox Reach(const BoardBox& field) const;
  // Keeps the bubble at its offset from the speaker and upright. A speaker that has come to rest
  // somewhere else than where its bubble was placed (dragged, carried by a set piece) has it placed
  // again there, once, so it stays clear of faces, tags and other bubbles.
  void LateUpdate() override;
  // The open bubble was placed for a speaker standing farther than kMoved from `speakerFeet`.
  bool PlacedFarFrom(eng::Vec3 speakerFeet) const;
  static constexpr float kMoved = 0.05f;  // world units a speaker moves before its bubble is re-placed
  static constexpr int kRestFrames = 3;   // frames a moved speaker stands still before that
  // The open bubble's background in the world; empty while closed.
  BoardBox WorldBox() const;
  // Its tail's picture in the world; empty while closed or shown without a tail.
  BoardBox TailBox() const;
  // Where the bubble's anchor sits relative to the speaker's feet (world units, upright).
  eng::Vec3 OffsetFromSpeaker() const { return offset_; }
  bool OpensLeft() const { return opensLeft_; }
  static constexpr eng::Vec3 kOverHead{0, 1.3f, 0};  // the anchor's place over the speaker's feet
  // World units from the speaker's face and tag a near bubble keeps (two rows of standing passengers are
  // 1.35 apart: the front one's bubble goes over the back row).
  static constexpr float kNearReach = 1.6f;
  // Where nothing that near is clear, a clear spot this far out is taken before a near one that covers.
  static constexpr float kFarReach = 3.6f;
  void HideMessage();
  // In the window a line never drawn before is rasterised on the background worker: an opening bubble
  // grows in once its words' rasters are ready (a frame or two), so its words show with it; it waits
  // kMaxWordsWait real seconds at most. Where nothing is rasterised aside (headless) it grows at once.
  static constexpr float kMaxWordsWait = 0.5f;
  bool WaitingForWords() const { return waitingForWords_; }
  // Resizes the backgrounds to texts[0] (and lays the texts out in their frames).
  void UpdateSpriteRendererSizes();

  // The size the backgrounds were last given (bubble units).
  eng::Vec2 backgroundSize() const { return backgroundSize_; }

  // How this process's spot searches were decided (for tests and benchmarks; main thread): nearest
  // first, or by weighing every spot (nothing near clear, a sliver as cheap, or plain sums asked for).
  struct SearchTally {
    long nearestFirst = 0;
    long scanned = 0;
  };
  static SearchTally& Tally();

 private:
  void LayOut(float height, float messageHeight);
  // Asks for the rasters of the open variant's name and words at their full size; true when ready.
  bool WordsReady() const;
  // Where the tail of a background at `box` goes to point at `speaker` (world units).
  struct TailSpot {
    eng::Vec2 base;              // on the background's edge
    eng::Vec2 direction{0, -1};  // unit, out of the edge towards the speaker
    BoardBox box;                // the tail's picture
    bool shown = true;           // false where the tail would cover something
  };
  static TailSpot TailFor(const BoardBox& box, const BoardBox& speaker, float scale);
  // The best spot of a search (anchor, side, tail), what it covers and its price.
  struct Spot {
    float covered = std::numeric_limits<float>::infinity();
    float cost = std::numeric_limits<float>::infinity();
    float seats = 0;  // the price of the empty seats the bubble covers (EmptySeatCost, summed)
    eng::Vec2 at;
    bool left = false;
    TailSpot tail;
  };
  // The best spot with the bubble within `reachOut` of the speaker (the whole field when none is).
  Spot Search(const std::vector<BoardBox>& keepClear, const std::vector<BoardBox>& emptySeats,
              const BoardBox& field, eng::Vec3 speakerFeet, bool preferLeft, float reachOut) const;
  // The speaker's face and tag with its feet at `speakerFeet` (world).
  BoardBox SpeakerPart(eng::Vec3 speakerFeet) const;
  // The box of the background opened at world anchor `a` (world scale `scale`).
  BoardBox BoxAt(eng::Vec2 a, bool left, float scale) const;
  // One new sequence tweening both anchors together to `scale`, each turning to its angle.
  void TweenAnchors(eng::GameObject* left, eng::GameObject* right, float scale, float leftAngle,
                    float rightAngle);
  eng::Vec2 backgroundSize_{0, 0};
  eng::Vec3 offset_ = kOverHead;
  eng::Vec3 placedFor_;  // the speaker's feet at the last placement (world)
  eng::Vec3 lastSeen_;   // the speaker's feet at the last frame
  int restingFor_ = 0;   // frames the speaker has not moved
  // The bubble's world version and offset when it was last kept over its speaker: a hidden bubble
  // whose speaker, offset and own placement are as they were is not placed again.
  uint64_t keptVersion_ = ~uint64_t{0};
  eng::Vec3 keptOffset_;
  bool waitingForWords_ = false;
  double wordsAskedAt_ = 0;  // wall-clock seconds of the ask
  bool opensLeft_ = false;
  bool tailShown_ = true;
  BoardBox tailBox_;  // the tail's picture relative to the anchor (bubble units)
  // Laid out at its own width, at minWidth or at narrowestWidth (the words wrapped narrower) because
  // the wider ones found no clear spot.
  static constexpr int kOwnWidth = 0, kMinWidth = 1, kNarrowest = 2;
  int narrowed_ = kOwnWidth;
  float HeightCap() const { return narrowed_ == kNarrowest ? narrowestMaxHeight : maxHeight; }
  float naturalHeight_ = 0;  // the last layout's height before the maxHeight cap (bubble units)
};

}  // namespace game
