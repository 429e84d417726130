#include "EndNotice.h"

// On Windows the task-bar button's flash (QApplication::alert) is the
// notice: a toast needs a Start-menu shortcut with an application id, which
// a portable copy of the program does not have.
void TEndNotice::ShowDesktopNotice(const QString&, const QString&)
{}
