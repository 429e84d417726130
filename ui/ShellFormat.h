#pragma once
// How the shell views write a file's size and type: as the system's own file
// manager does where the system says how (Windows: Explorer's sizes and type
// names, in the system's language), else in Qt's words in the user's locale.
// Each may be called on any thread; none touches the file.

#include <QString>

// The size in the file list's column: "1 KB" (Explorer, whole kilobytes
// rounded up), "1,46 KiB" (Qt).
QString ShellListSize(qint64 bytes);

// The size in a file's properties, before its exact byte count: "1,46 KB"
// (Explorer), "1,46 KiB" (Qt).
QString ShellSize(qint64 bytes);

// The system's name for the type of a file of that name ("MP3-Datei",
// "MP3 File"); empty where the system keeps no such names.
QString ShellFileType(const QString& fileName);
