#pragma once
// The program's modal message boxes: one "OK" button that is both the default
// and the cancel button, so Enter and Esc close the box as well as the mouse.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Shows a modal box and returns when the user has closed it.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                    const QString& text);

// Captions are the German texts of the desktop framework the program came from.
void ShowInformationBox(QWidget* parent, const QString& text);  // "Informationen"
void ShowWarningBox(QWidget* parent, const QString& text);      // "Warnung"

// The box for an error that escaped a handler: caption is the application's
// display name, error icon, text as ErrorBoxText gives it.
void ShowErrorBox(const QString& message);

// message with a full stop added when its last character sorts after '.'.
QString ErrorBoxText(const QString& message);

// Test seam: called with every box just before it runs, so a test can read it
// and schedule its answer. The box itself runs exactly as for the user.
using TBoxObserver = std::function<void(QMessageBox& box)>;
void SetBoxObserver(TBoxObserver observer);
