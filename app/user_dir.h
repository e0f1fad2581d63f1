// The per-user folder: where the desktop entry, the user service and
// `lumivexor --user-dir` run the program ("$XDG_CONFIG_HOME/lumivexor", by
// default "~/.config/lumivexor"). Inside it the program keeps its usual
// working-folder layout: settings.ini, effect.sdu, Files/Cover,
// Files/Pointers, Files/Video and Files/Help.
#pragma once

#include <string>

namespace lv {

// "$XDG_CONFIG_HOME/lumivexor" when that is an absolute path, otherwise
// "<home>/.config/lumivexor" ($HOME when absolute, else the password
// database's). Empty when no home folder is known.
std::string userFolderPath();

// Creates the folder (and its parents) when missing and fills in what it
// lacks from the shipped data folder `shippedFiles` (appFolder() + "Files/"):
// a copy of effect.sdu, and links Files/Cover, Files/Pointers, Files/Video
// and Files/Help to the shipped folders. Nothing that exists there (a file,
// a folder or a link, even a broken one) is ever replaced, and nothing is
// made through a link that another user made (or that leads to another
// user's folder): the parts of the path are looked at one by one. False
// with a reason in error when the folder itself cannot be made or used; a
// missing shipped part is left out, and a Files folder that cannot be used
// leaves its reason in error with true.
bool prepareUserFolder(const std::string& folder, const std::string& shippedFiles, std::string* error);

// prepareUserFolder on userFolderPath() with the shipped data beside the
// program, then makes it the working folder. False with a message for the
// user in error.
bool enterUserFolder(std::string* error);

// The effect file the engine reads: "effect.sdu" in the working folder,
// or, when the working folder has none, the shipped one (read from there,
// never copied). Call once at start, before the effect list is built.
void useShippedEffectFileWhenMissing();

}  // namespace lv
