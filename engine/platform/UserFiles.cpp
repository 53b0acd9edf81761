#include "engine/platform/UserFiles.hpp"

namespace eng {

OwnedEvent<UserFiles, const std::string&> UserFiles::OnWritten;

void UserFiles::Written(const std::string& path) { OnWritten.Raise(path); }

}  // namespace eng
