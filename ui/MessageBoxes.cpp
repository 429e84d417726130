/*
 * Builds modal boxes on the stack, runs each in its own event loop and turns the button that
 * closed it into the caller's answer. The information, warning and error boxes differ only in
 * icon, caption and text and share one routine, while the questions add their own buttons. Each
 * box is complete, buttons included, before the observer gets it, and exec() comes last because it
 * blocks until the box is closed.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QClipboard>
#include <QPushButton>
#include <QKeyEvent>

#include <utility>

namespace {

// Ctrl+C copies caption and text, as Windows' message boxes do (where Qt
// does so by itself), so a message can be passed on word for word.
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
#ifndef Q_OS_WIN
        if (event->matches(QKeySequence::Copy)) {
            const QString rule = QStringLiteral("---------------------------\n");
            // A warning box comes out as rule, "Warnung", rule, its text, rule, "OK", rule, with
            // each button on a line of its own.
            QString copied = rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule;
            for (QAbstractButton* button : buttons())
                copied += button->text() + u'\n';
            QGuiApplication::clipboard()->setText(copied + rule);
            event->accept();
            return;
        }
#endif
        QMessageBox::keyPressEvent(event);
    }
};

// The framework's texts of the boxes: German in the window's design, and so
// the source texts of their catalogue entries.
struct TBoxTexts {
    Q_DECLARE_TR_FUNCTIONS(MessageBoxes)
};

TBoxObserver& BoxObserver()
{
    // Built on first use, and empty until a test sets it; an empty function tests false, so the
    // boxes then skip the call.
    static TBoxObserver observer;
    return observer;
}
}  // namespace

void SetBoxObserver(TBoxObserver observer)
{
    BoxObserver() = std::move(observer);
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    TMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);  // file names are never markup
    box.setText(text);
    QPushButton* ok = box.addButton(TBoxTexts::tr("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    if (const TBoxObserver& observer = BoxObserver())
        observer(box);
    box.exec();
}

void ShowInformationBox(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, QMessageBox::Information, TBoxTexts::tr("Informationen"), text);
}

void ShowWarningBox(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, QMessageBox::Warning, TBoxTexts::tr("Warnung"), text);
}

bool ShowQuestionBox(QWidget* parent, const QString& text, bool yesIsDefault, QPointer<QMessageBox>* open)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(TBoxTexts::tr("Bestätigen"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton* yes = box.addButton(TBoxTexts::tr("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(TBoxTexts::tr("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yesIsDefault ? yes : no);
    box.setEscapeButton(no);
    // The box dies when this function returns; the QPointer then turns null by itself, so the
    // owner can test it at any time.
    if (open)
        *open = &box;
    if (const TBoxObserver& observer = BoxObserver())
        observer(box);
    box.exec();
    // Any ending other than a click on Ja, including a close by the owner, compares unequal and
    // gives false.
    return box.clickedButton() == yes;
}

int ShowChoiceBox(QWidget* parent, const QString& text, const QStringList& answers, int defaultAnswer)
{
    TMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(TBoxTexts::tr("Bestätigen"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QList<QPushButton*> buttons;
    for (const QString& answer : answers)
        buttons << box.addButton(answer, QMessageBox::ActionRole);  // in the given order, left to right
    box.setDefaultButton(buttons.value(defaultAnswer));
    // last() needs at least one button, so answers must not be empty.
    box.setEscapeButton(buttons.last());
    if (const TBoxObserver& observer = BoxObserver())
        observer(box);
    box.exec();
    const auto given = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    // With three answers, the second button gives 1; no matching button gives -1 from indexOf,
    // which becomes 2, the last answer.
    return given >= 0 ? int(given) : int(buttons.size()) - 1;
}

QString ErrorBoxText(const QString& message)
{
    // The empty test comes first because back() needs a character. Letters and digits sort after
    // '.', so "Fehler 5" becomes "Fehler 5.", while a text ending in '.', '!' or ')' stays as it
    // is.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void ShowErrorBox(const QString& message)
{
    // With no active window the parent is null, and the box opens as a window of its own.
    ShowMessageBox(QApplication::activeWindow(), QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                   ErrorBoxText(message));
}
