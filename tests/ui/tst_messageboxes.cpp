// The modal boxes of the job and the error box of the application object.

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

#include "Application.h"
#include "MessageBoxes.h"
#include "BoxRecorder.h"

// Opens the program's message boxes for real, answers them with keys or clicks, and compares what
// they showed and returned. A box blocks its caller, so each test first installs an observer, by
// hand or through TBoxRecorder. The observer reads the box and queues a zero timer, which acts
// once the box's own event loop runs. Checks follow after the call has returned. The observer is
// shared by the whole program, so it has to be taken out again before the objects it captured go
// away.
class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void jobBoxes_data();
    void jobBoxes();
    void ctrlCCopiesCaptionAndText();
    void choiceBox_data();
    void choiceBox();
    void errorBoxText_data();
    void errorBoxText();
    void escapedExceptionShowsErrorBoxAndProgramGoesOn_data();
    void escapedExceptionShowsErrorBoxAndProgramGoesOn();
};

void TestMessageBoxes::jobBoxes_data()
{
    // Each value streamed into a row must have its column's exact type, so the enums are cast to
    // int here and jobBoxes casts the key back. String literals are accepted for QString columns.
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");

    QTest::newRow("information, Enter") << false << int(Qt::Key_Enter) << "Informationen"
                                        << int(QMessageBox::Information);
    QTest::newRow("information, Esc") << false << int(Qt::Key_Escape) << "Informationen"
                                      << int(QMessageBox::Information);
    QTest::newRow("information, Return") << false << int(Qt::Key_Return) << "Informationen"
                                         << int(QMessageBox::Information);
    QTest::newRow("warning, Enter") << true << int(Qt::Key_Enter) << "Warnung" << int(QMessageBox::Warning);
    QTest::newRow("warning, Esc") << true << int(Qt::Key_Escape) << "Warnung" << int(QMessageBox::Warning);
}

void TestMessageBoxes::jobBoxes()
{
    QFETCH(bool, warning);
    QFETCH(int, key);
    QFETCH(QString, caption);
    QFETCH(int, icon);

    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Has to exist before the box opens, since the call below does not return until something
    // closes it. Its destructor removes the observer, also when a failed check leaves the function
    // early.
    TBoxRecorder recorder(static_cast<Qt::Key>(key));
    const QString text = QStringLiteral("3 File(s) wieder deselektiert. <b>not bold</b>");
    if (warning)
        ShowWarningBox(&window, text);
    else
        ShowInformationBox(&window, text);

    // Returning at all means the key closed the real box.
    QCOMPARE(recorder.Boxes.size(), 1);
    const TShownBox& box = recorder.Boxes.front();
    QCOMPARE(box.caption, caption);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    // True only if the box has a single button that is both default and escape button, which is
    // why Enter and Esc can share one expectation.
    QVERIFY(box.okIsDefaultAndEscape);
    QVERIFY(box.modal);
    QVERIFY(box.closedByKey);
}

void TestMessageBoxes::ctrlCCopiesCaptionAndText()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Text left from earlier must not be able to satisfy the comparison at the end.
    QGuiApplication::clipboard()->clear();
    SetBoxObserver([](QMessageBox& box) {
        // Runs when the box is already waiting for input. With the box as context the timer dies
        // with it, so the captured reference cannot dangle.
        QTimer::singleShot(0, &box, [&box]() {
            QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
            // Copying leaves the box open; without this click ShowInformationBox would never
            // return.
            box.buttons().front()->click();
        });
    });
    ShowInformationBox(&window,
                       QStringLiteral("2 File(s) wieder deselektiert.\nOrdner nicht lesbar: /a/b: Permission denied"));
    SetBoxObserver({});
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("---------------------------\nInformationen\n---------------------------\n"
                            "2 File(s) wieder deselektiert.\nOrdner nicht lesbar: /a/b: Permission denied\n"
                            "---------------------------\nOK\n---------------------------\n"));
}

void TestMessageBoxes::choiceBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("click");  // a button's text, or empty for the key alone
    QTest::addColumn<int>("answer");
    // Answers are indexes into the list given to ShowChoiceBox: 2 is "&Abbrechen", which serves as
    // both default and escape answer. The rows with a click leave the key at 0, and it is not
    // sent.
    QTest::newRow("Enter: the default") << int(Qt::Key_Enter) << QString() << 2;
    QTest::newRow("Escape: the last") << int(Qt::Key_Escape) << QString() << 2;
    QTest::newRow("first clicked") << 0 << QStringLiteral("&Ersetzen") << 0;
    QTest::newRow("second clicked") << 0 << QStringLiteral("&Hinzufügen") << 1;
}

void TestMessageBoxes::choiceBox()
{
    QFETCH(int, key);
    QFETCH(QString, click);
    QFETCH(int, answer);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList answers = {QStringLiteral("&Ersetzen"), QStringLiteral("&Hinzufügen"),
                                 QStringLiteral("&Abbrechen")};
    QStringList buttons;
    QString defaultButton, escapeButton, caption;
    // Only collects values. A failing QCOMPARE in here would leave just the lambda and not the
    // test, so the comparisons wait until the box is gone.
    SetBoxObserver([&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            buttons << button->text();
        defaultButton = box.defaultButton()->text();
        escapeButton = box.escapeButton()->text();
        caption = box.windowTitle();
        QTimer::singleShot(0, &box, [&box, key, click]() {
            if (click.isEmpty()) {
                QTest::keyClick(&box, static_cast<Qt::Key>(key));
                return;
            }
            for (QAbstractButton* button : box.buttons())
                if (button->text() == click)
                    button->click();
        });
    });
    const int given = ShowChoiceBox(&window, QStringLiteral("Am Ziel liegen schon 3 File(s) …"), answers, 2);
    // Comes before the comparisons because a failing one returns at once, and the observer would
    // then keep references to dead local variables.
    SetBoxObserver({});
    QCOMPARE(given, answer);
    QCOMPARE(caption, QStringLiteral("Bestätigen"));
    QCOMPARE(buttons, answers);  // left to right as given
    QCOMPARE(defaultButton, QStringLiteral("&Abbrechen"));
    QCOMPARE(escapeButton, QStringLiteral("&Abbrechen"));
}

// The rows pin down one rule: a full stop is added when the last character sorts after '.' (0x2E).
// '!' (0x21), ')' (0x29) and ',' (0x2C) sort before it and stay as they are; '/' (0x2F), '5'
// (0x35) and 'ß' (0xDF) get one. An empty message stays empty.
void TestMessageBoxes::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Umbenennen nach a.txt ist fehlgeschlagen"
                            << "Umbenennen nach a.txt ist fehlgeschlagen.";
    QTest::newRow("full stop already") << "Fehler."
                                       << "Fehler.";
    QTest::newRow("exclamation sorts before") << "Fehler!"
                                              << "Fehler!";
    QTest::newRow("parenthesis sorts before") << "Fehler (2)"
                                              << "Fehler (2)";
    QTest::newRow("comma sorts before") << "a,"
                                        << "a,";
    QTest::newRow("slash sorts after") << "/tmp/"
                                       << "/tmp/.";
    QTest::newRow("digit sorts after") << "Code 5"
                                       << "Code 5.";
    QTest::newRow("sharp s sorts after") << "Maß"
                                         << "Maß.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMessageBoxes::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

namespace {
// Not derived from std::exception, so a handler for that class does not match it and no message
// text can be read from it.
struct TUnknownError {};
}  // namespace

void TestMessageBoxes::escapedExceptionShowsErrorBoxAndProgramGoesOn_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("shown");
    // The text thrown has no full stop at its end; the one expected here is added on the way to
    // the box, as in errorBoxText.
    QTest::newRow("std::exception") << true << "Umbenennen nach b.txt ist fehlgeschlagen.";
    QTest::newRow("other exception") << false << "Unbekannter Fehler.";
}

void TestMessageBoxes::escapedExceptionShowsErrorBoxAndProgramGoesOn()
{
    QFETCH(bool, standard);
    QFETCH(QString, shown);

    QWidget window;
    auto* failing = new QPushButton(QStringLiteral("fail"), &window);
    auto* working = new QPushButton(QStringLiteral("work"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(failing);
    layout->addWidget(working);
    int failures = 0;
    QObject::connect(failing, &QPushButton::clicked, &window, [&failures, standard] {
        ++failures;
        if (standard)
            throw std::runtime_error("Umbenennen nach b.txt ist fehlgeschlagen");
        throw TUnknownError{};
    });
    QSignalSpy worked(working, &QPushButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TBoxRecorder recorder;
    // The exception leaves the clicked handler inside this call, and the recorder closes the
    // resulting box with Enter before the call returns.
    QTest::mouseClick(failing, Qt::LeftButton);
    QCOMPARE(failures, 1);
    QCOMPARE(recorder.Boxes.size(), 1);
    // Refers into the list, so it must not be used after the second failing click, which appends
    // another box and may move the elements.
    const TShownBox& box = recorder.Boxes.front();
    QCOMPARE(box.caption, QStringLiteral("Vantrel"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, shown);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(box.closedByKey);

    // The program goes on: the same handler and others still run.
    QTest::mouseClick(working, Qt::LeftButton);
    QCOMPARE(worked.count(), 1);
    // Failing a second time shows that the first exception left neither the connection nor the
    // error box unusable: both counts go from 1 to 2.
    QTest::mouseClick(failing, Qt::LeftButton);
    QCOMPARE(failures, 2);
    QCOMPARE(recorder.Boxes.size(), 2);
}

int main(int argc, char* argv[])
{
    // The exception test depends on this class, as a plain QApplication does not turn an escaped
    // exception into a box.
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestMessageBoxes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messageboxes.moc"
