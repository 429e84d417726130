#pragma once
// The program's modal message boxes: one "OK" button that is both the default
// and the cancel button, so Enter and Esc close the box as well as the mouse.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Shows a modal box and returns when the user has closed it.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text);

// Captions are the German texts of the desktop framework the program came from.
void ShowInformationBox(QWidget* parent, const QString& text);  // "Informationen"
void ShowWarningBox(QWidget* parent, const QString& text);      // "Warnung"

// A question with "Ja" and "Nein" (caption "Bestätigen", the framework's
// German text); Escape answers Nein, Enter the default button. True for Ja.
// open, when given, points at the box while it is shown, so its owner can
// close it early, which answers Nein.
bool ShowQuestionBox(QWidget* parent, const QString& text, bool yesIsDefault, QPointer<QMessageBox>* open = nullptr);

// A question with one button per answer in answers (caption "Bestätigen"),
// each text with its access key; Enter answers defaultAnswer, Escape and a
// close the last answer. Returns the index of the answer given.
int ShowChoiceBox(QWidget* parent, const QString& text, const QStringList& answers, int defaultAnswer);

// The box for an error that escaped a handler: caption is the application's
// display name, error icon, text as ErrorBoxText gives it.
void ShowErrorBox(const QString& message);

// message with a full stop added when its last character sorts after '.'.
QString ErrorBoxText(const QString& message);

// Test seam: called with every box just before it runs, so a test can read it
// and schedule its answer. The box itself runs exactly as for the user.
using TBoxObserver = std::function<void(QMessageBox& box)>;
void SetBoxObserver(TBoxObserver observer);
