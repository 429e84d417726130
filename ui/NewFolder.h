#pragma once
// What the shell views' "Neuer Ordner" and in-place renaming need from the
// file system: a folder made under the next free name, and the system's own
// reason when it refuses a name.

#include <QString>

class QObject;

// The name a new folder gets: "Neuer Ordner", then "Neuer Ordner (2)", ...
QString NewFolderName(int number);

struct TNewFolder {
    QString Path;    // the folder made; empty when none was
    QString Reason;  // why none was: the system's words
};

// Makes the first name of NewFolderName that is still free in folder. A name
// in use (in any case, where the file system ignores case) is skipped; any
// other refusal ends the attempt with its reason.
TNewFolder MakeNewFolder(const QString& folder);

// Why the file system refuses to rename path to newName (in the same folder),
// in the system's words; found by trying it again without replacing
// anything, so a refusal changes nothing. Empty when the second try
// succeeds, which is undone at once.
QString RenameRefusal(const QString& path, const QString& newName);

// The error box of a refused new folder, shown once the event loop runs
// again, as the rename's box is.
void ReportNewFolderFailed(QObject* context, const QString& folder, const QString& reason);

// The system's part, in NewFolderLinux.cpp and NewFolderWin.cpp.
struct TFolderAttempt {
    bool Made = false;
    bool NameTaken = false;  // something of that name is there already
    QString Reason;          // why not, in the system's words
};
// Makes the folder path, one level.
TFolderAttempt TryMakeFolder(const QString& path);
// Renames path to target, which replaces nothing, and back; why not, in the
// system's words, or empty when it worked.
QString TryRenameAndBack(const QString& path, const QString& target);
