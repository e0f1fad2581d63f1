// The folder of the program's shipped data, where the language and help files
// are looked up (Files/Language, Files/Help), whatever the working directory
// is: beside the executable when Files/ is there (the build tree, a copy
// unpacked by hand), otherwise the installed data folder.
#pragma once

#include <string>

namespace lv {

// The folder that holds Files/, with a trailing "/": see appFolderFor. Worked
// out once, from the running executable's folder.
const std::string& appFolder();

// The choice itself, for a program living in `exeFolder`:
//   1. exeFolder, when it holds a folder Files/;
//   2. exeFolder/<bin-to-data>/lumivexor/ (../share/lumivexor/ for bin/), the
//      installed layout wherever the whole tree was put, when that holds Files/;
//   3. `installedData` (<prefix>/share/lumivexor/ as configured), when that
//      holds Files/;
//   4. exeFolder (the working directory "./" when it is empty).
// Folders come back with a trailing "/"; the second one without "..".
std::string appFolderFor(const std::string& exeFolder, const std::string& installedData);

// The installed data folder the build was configured for
// (<prefix>/share/lumivexor/).
std::string installedDataFolder();

// For tests: use this folder instead (with or without a trailing "/"); an
// empty text goes back to the executable's folder.
void setAppFolder(const std::string& folder);

// appFolder() + "Files/", + "Files/Language/" and + "Files/Help/".
std::string filesFolder();
std::string languageFolder();
std::string helpFolder();

// The full path of the running executable; empty when the system cannot
// tell.
std::string applicationPath();

}  // namespace lv
