#pragma once
// Where the file dialogs open: the folder a file was last chosen in during this run, else the
// program folder (never the user's home folder, where no file of the office is).
#include <QString>

namespace mx {

// The last folder used while it is still there, else the program folder.
QString fileDialogFolder();
// The same folder with a proposed file name in it (a save dialog's start); the folder alone for
// an empty name.
QString fileDialogStart(const QString &fileName);
// Remembers the folder of a chosen file, or a chosen folder itself; an empty choice (the dialog
// cancelled) changes nothing. Returns the choice.
QString rememberFileChoice(const QString &chosen);

} // namespace mx
