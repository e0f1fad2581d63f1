// An effect file the user picked: the program reads effect files from its
// working folder, so a file picked elsewhere is copied there first (after
// asking, when a different file of that name is there already). A file that
// cannot be copied is refused at once with a message that names it and the
// folder. Main thread only.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace lv {

// Asks a yes/no question; true for yes. The default is a message box over
// the main window; tests put an answer here.
using QuestionAsker = bool (*)(const QString& title, const QString& text);
void setQuestionAsker(QuestionAsker asker);   // null: the default

// The name (no folder) under which the working folder `workFolder` now
// holds the picked file `picked`, or empty when it was not taken (the user
// kept the file there, or the copy failed: then *error says why, already
// in the user's language, naming the file and the folder).
std::string takeEffectFile(const std::string& picked, const std::string& workFolder, std::string* error);

}  // namespace lv
