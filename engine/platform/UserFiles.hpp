#pragma once
// Files the user makes with the game (a level saved in the editor, its autosave). On the desktop they are on
// disk already; the browser build keeps them in the page's storage and offers each one as a download, so the
// designer gets the file out of the browser. Main thread.
#include <string>

#include "engine/core/Event.hpp"

namespace eng {

class UserFiles {
 public:
  // Called by code that has just written a user's file (whole, under its final name): raises OnWritten.
  static void Written(const std::string& path);
  // The path of every file written; the browser backend listens.
  static OwnedEvent<UserFiles, const std::string&> OnWritten;
  // Called by code that has just written a file it keeps for the user but does not hand out (the
  // editor's autosave after every edit): raises OnKept. The browser backend copies the page's storage
  // to IndexedDB at once, so a tab killed right after still has it; no download is offered.
  static void Kept(const std::string& path);
  static OwnedEvent<UserFiles, const std::string&> OnKept;
};

}  // namespace eng
