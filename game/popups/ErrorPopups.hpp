#pragma once
// What the level controller asks of its error popup host; linked into its FeatureLinks.
#include <string>

#include "engine/core/Component.hpp"

namespace game {

// The level controller's error popup: one on screen at a time, a new one replacing the old.
class ErrorPopups : public eng::Component {
 public:
  virtual void ShowErrorPopup(const std::string& title, const std::string& message) = 0;
  // Closes the current error popup with its animation, if there is one.
  virtual void CloseErrorPopup() = 0;
  // The current popup has closed: it is forgotten.
  virtual void OnErrorPopupClosed() = 0;
};

}  // namespace game
