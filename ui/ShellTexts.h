#pragma once
// The translation context of the shell views' own texts outside their
// classes: type names, drive names, the new folder's name, the column titles
// and the boxes of a failed rename or new folder. The shell's texts are
// German in the window's design, and so the source texts of these entries.

#include <QCoreApplication>

struct TShellTexts {
    Q_DECLARE_TR_FUNCTIONS(Shell)
};
