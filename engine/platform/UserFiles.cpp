/*
 * Relays a path from the code that wrote the file to the event's listeners, touching no file
 * itself.
 */
#include "engine/platform/UserFiles.hpp"

namespace eng {

OwnedEvent<UserFiles, const std::string&> UserFiles::OnWritten;

OwnedEvent<UserFiles, const std::string&> UserFiles::OnKept;

void UserFiles::Written(const std::string& path) { OnWritten.Raise(path); }

void UserFiles::Kept(const std::string& path) { OnKept.Raise(path); }

}  // namespace eng
