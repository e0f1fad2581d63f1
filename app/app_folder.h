// The folder of the program's own file, where the language and help files
// are looked up (Files/Language, Files/Help beside the executable), whatever
// the working directory is.
#pragma once

#include <string>

namespace lv {

// The folder that holds the running executable, with a trailing "/"; the
// working directory ("./") when the system cannot tell.
const std::string& appFolder();

// For tests: use this folder instead (with or without a trailing "/"); an
// empty text goes back to the executable's folder.
void setAppFolder(const std::string& folder);

// appFolder() + "Files/Language/" and appFolder() + "Files/Help/".
std::string languageFolder();
std::string helpFolder();

// The full path of the running executable; empty when the system cannot
// tell.
std::string applicationPath();

}  // namespace lv
