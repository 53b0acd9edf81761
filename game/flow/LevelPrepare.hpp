#pragma once
// Makes ahead, while the loading cover waits out its time at a scene start, what starting the level
// would otherwise make in the level's first frame: the layout's file read and checked and its template
// made, its music's recipe read, and the texts its first frames show measured (the world's name tags and
// signs, the HUD's timer). One piece a
// frame, so no frame of the wait carries much of it, and the level's first frame finds them made. It
// changes nothing the level does or shows: only which frame the work falls in. Main thread only.
#include <cstddef>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/LevelShelf.hpp"

namespace game {

class LevelPrepare : public eng::Component {
 public:
  LevelShelf shelf;
  eng::Ref<Hud> hud;  // its timer's first text is measured too
  // Real seconds after Begin before the first piece: the scene's own first frames go by first.
  static constexpr float kStartAfter = 0.25f;

  // Prepares layout `layout` from the frames after kStartAfter on; a later call starts over.
  void Begin(int layout);
  // Every piece of the last Begin is made (or there was nothing to make).
  bool Done() const { return layout_ == 0; }
  void Update() override;

 private:
  int layout_ = 0;
  double startAt_ = 0;  // unscaled seconds
  size_t piece_ = 0;    // 0: the layout, 1: the music, 2: the timer, then two a text
};

}  // namespace game
