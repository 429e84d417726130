// The window in one language: run under LANG=de_DE.UTF-8, en_US.UTF-8 and C
// (VANTREL_TEST_LANGUAGE says which face the locale must give: de, en, or
// empty for the source texts). The application object chooses the language
// as the program does. A table holds what the user must see in each face,
// Qt's own texts among them, and a scan of every text the window, its menus
// and its boxes show checks that each one is an entry of the language's
// catalogue and none is a text of the other language.

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <clocale>
#include <functional>
#include <utility>

#include "Application.h"
#include "BoxRecorder.h"
#include "Drives.h"
#include "AppHelp.h"
#include "HelpControl.h"
#include "HelpHook.h"
#include "HelpTestSupport.h"
#include "Languages.h"
#include "MainWindowFixture.h"
#include "MediumBox.h"
#include "MessageBoxes.h"
#include "NewFolder.h"
#include "ShellDialogs.h"
#include "ShellViews.h"
#include "SpinEdit.h"

namespace {

// The translations of one catalogue, as patterns: "%1" stands for any text.
struct TCatalogue {
    // One anchored expression per translation element. The list stays empty when the catalogue
    // file can't be opened.
    QList<QRegularExpression> Patterns;

    // The expressions are anchored at both ends, so a text counts only as a whole: "2 Files"
    // matches the entry "%1 Files", "2 Files more" does not.
    bool Has(const QString& text) const
    {
        for (const QRegularExpression& pattern : Patterns)
            if (pattern.match(text).hasMatch())
                return true;
        return false;
    }
};

// Reads the translation elements of a .ts file and passes over the source texts. A file that can't
// be opened gives an empty catalogue instead of an error, so the caller has to check Patterns.
TCatalogue ReadCatalogue(const QString& path)
{
    TCatalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return catalogue;
    QXmlStreamReader xml(&file);
    // readNextStartElement returns false at a closing tag too, so false alone is not the end of
    // the file; atEnd decides that. It is also true after an XML error, which ends the loop with
    // the patterns read so far.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == u"translation") {
            // The placeholders are cut out first, because escaping the whole text would turn "%1"
            // into literal characters. The pieces between them are escaped so that dots, brackets
            // and question marks stand for themselves.
            QStringList parts = xml.readElementText().split(QRegularExpression(QStringLiteral("%\\d")));
            for (QString& part : parts)
                part = QRegularExpression::escape(part);
            // Each cut becomes ".+", which needs at least one character. "%1 Files" splits into an
            // empty piece and " Files" and gives an expression that takes "12 Files" but not "
            // Files". An empty translation gives "^$", which takes only the empty text.
            catalogue.Patterns.append(QRegularExpression(QStringLiteral("^%1$").arg(parts.join(QStringLiteral(".+")))));
        } else if (!xml.isStartElement()) {
            xml.readNext();
        }
    }
    return catalogue;
}

// Calls once, with the first message box shown while it lives, before the
// box is answered.
class TBoxWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of every object in this
    // thread, so the box need not exist yet when the watch is made.
    explicit TBoxWatch(std::function<void(QMessageBox&)> once) : m_once(std::move(once))
    {
        qApp->installEventFilter(this);
    }
    ~TBoxWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The member is emptied before the function is called. A box shown from inside the
        // function, or a later one, therefore finds no function and is left alone.
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && m_once && event->type() == QEvent::Show)
            std::exchange(m_once, nullptr)(*box);
        // The event goes on to its receiver, so the box is shown as usual.
        return false;
    }

private:
    std::function<void(QMessageBox&)> m_once;
};

// One text the user sees, and where.
struct TSeen {
    // Used only in the failure message, to find the widget or entry again; it has no part in the
    // check.
    QString Where;
    QString Text;
};

// Reads a menu's actions without opening it. Separators and actions without text are left out,
// since they show nothing that a catalogue could hold.
void AddActions(QList<TSeen>& seen, const QString& where, const QWidget* menu)
{
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && !action->text().isEmpty())
            seen.append({where + u'/' + action->objectName(), action->text()});
}

// Every text of the window's own making that a user sees or hears: captions,
// titles, menu entries, items of the medium list, the file list's column
// titles, tool tips, and the names and descriptions a screen reader reads. The rows of
// the views (file names) and the status line (the job's) are no window texts.
QList<TSeen> WindowTexts(TForm1& form)
{
    QList<TSeen> seen;
    // findChildren goes down through all levels but does not return the form itself. One widget
    // can add several entries, for its caption, accessible name, description and tool tip.
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        // A hidden label that names a control is read out all the same.
        const auto* namer = qobject_cast<QLabel*>(widget);
        // isVisibleTo asks whether the widget would show if the form did, so the result does not
        // depend on the form being on the screen. Only a label with a buddy is taken although
        // hidden.
        if (!widget->isVisibleTo(&form) && !(namer && namer->buddy()))
            continue;
        // A widget without an object name is reported by its class name, so that a failure still
        // says where to look.
        const QString where = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                             : widget->objectName();
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            seen.append({where, box->title()});
        // The cast to the abstract button takes push buttons, check boxes and tool buttons alike;
        // those showing only an icon have no text and are left out.
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
            seen.append({where, button->text()});
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            seen.append({where, label->text()});
        if (!widget->accessibleName().isEmpty())
            seen.append({where + QStringLiteral(" (name)"), widget->accessibleName()});
        if (!widget->accessibleDescription().isEmpty())
            seen.append({where + QStringLiteral(" (description)"), widget->accessibleDescription()});
        if (!widget->toolTip().isEmpty())
            seen.append({where + QStringLiteral(" (tool tip)"), widget->toolTip()});
    }
    // The text of an item and its Caption are separate strings, so both are collected. The
    // static_cast is unchecked: it holds only while Size really is a TMediumBox.
    for (int i = 0; i < form.Size->count(); ++i) {
        seen.append({QStringLiteral("Size item %1").arg(i), form.Size->itemText(i)});
        seen.append({QStringLiteral("Size caption %1").arg(i), static_cast<TMediumBox*>(form.Size)->Caption(i)});
    }
    // The column titles are painted by the header view and belong to no child widget's text, so
    // they are taken from the model.
    const QAbstractItemModel* list = form.SourceFiles->model();
    for (int column = 0; column < list->columnCount(); ++column)
        seen.append(
            {QStringLiteral("SourceFiles column %1").arg(column), list->headerData(column, Qt::Horizontal).toString()});
    // Menu entries are actions and not widgets, so the loop over the child widgets does not reach
    // them.
    AddActions(seen, QStringLiteral("FilePopUp"), form.FilePopUp);
    AddActions(seen, QStringLiteral("SourceFiles item menu"), form.SourceFiles->ItemMenu());
    AddActions(seen, QStringLiteral("SourceDirs item menu"), form.SourceDirs->ItemMenu());
    return seen;
}

// What the window shows in each face: de, en, and the source texts.
struct TFaceRow {
    // Names the row in the failure message. The three texts after it are UTF-8, with mnemonics and
    // surrounding spaces written exactly as the widget holds them.
    const char* what;
    const char* german;
    const char* english;
    // Needs a column of its own because the source texts are partly English and partly German:
    // "&Copy" is the source of "&Kopieren", while "&Umbenennen" is the source of "Rena&me".
    const char* source;
    // A function and not a value, because the table is built once while each test gets a new form.
    // It is called when the row is checked.
    std::function<QString(TForm1&)> actual;
};

QString HeaderText(TForm1& form, int column)
{
    return form.SourceFiles->model()->headerData(column, Qt::Horizontal).toString();
}

// The index counts entries without the separators, so 2 is the third entry the user can choose. An
// index past the end gives an empty string, which makes the row fail by its text instead of
// reading outside the list.
QString MenuText(QMenu* menu, int index)
{
    QList<QAction*> entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries.append(action);
    return index < entries.size() ? entries[index]->text() : QString();
}

// Qt's own context menu of a line edit, as the status field shows it: each
// entry with the key beside it.
QString LineEditMenuText(QLineEdit* edit, int index)
{
    // createStandardContextMenu hands the menu to the caller, so it is deleted here once its text
    // has been copied.
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    return MenuText(menu.get(), index);
}

// The spin edit's context menu is Qt's, opened modally; read while open.
QStringList SpinEditMenu(QAbstractSpinBox* spin)
{
    QStringList texts;
    // The timer must be set before the event is sent: sendEvent returns only after the menu has
    // closed, and the menu's own event loop is what lets the timer fire.
    QTimer::singleShot(0, spin, [&texts] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
            // Closing the menu ends its event loop; without this the sendEvent below would not
            // return.
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2), spin->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(spin, &event);
    return texts;
}

// Built at the first call and kept for the rest of the program. Rows whose function ignores the
// form check texts made by free functions, such as a new folder's name or a drive's name.
const QList<TFaceRow>& FaceRows()
{
    static const QList<TFaceRow> rows = {
        {"source group", " Quelle ", " Source ", " Source ", [](TForm1& f) { return f.GroupBox1->title(); }},
        {"destination group", " Ziel ", " Destination ", " Destination ",
         [](TForm1& f) { return f.GroupBox2->title(); }},
        {"Copy button", "&Kopieren", "&Copy", "&Copy", [](TForm1& f) { return f.Go->text(); }},
        {"albums box", "Alben mit je ", "Make Albums every ", "Make Albums every ",
         [](TForm1& f) { return f.Albums->text(); }},
        {"tracks label", "Titeln.", "Tracks.", "Tracks.", [](TForm1& f) { return f.lTracks->text(); }},
        {"verify box", "Kopien prüfen", "Verify copies", "Verify copies", [](TForm1& f) { return f.Verify->text(); }},
        {"music box", "Nur Musikdateien", "Music files only", "Music files only",
         [](TForm1& f) { return f.MusicOnly->text(); }},
        {"removal box", "Danach sicher entfernen", "Safely remove when done", "Safely remove when done",
         [](TForm1& f) { return f.Eject->text(); }},
        {"first medium", "74 Min. / 650 MB", "74 min / 650 MB", "74 min / 650 MB",
         [](TForm1& f) { return f.Size->itemText(0); }},
        {"DVD medium", "DVD / 4,7 GB", "DVD / 4.7 GB", "DVD / 4.7 GB", [](TForm1& f) { return f.Size->itemText(4); }},
        {"free-space medium", "Freier Platz am Ziel", "Free space at destination", "Free space at destination",
         [](TForm1& f) { return f.Size->itemText(7); }},
        {"Select All", "Alles auswählen", "Select All", "Select All", [](TForm1& f) { return f.SelectAll1->text(); }},
        {"Select All's key", "Strg+A", "Ctrl+A", "Strg+A",
         [](TForm1& f) { return f.SelectAll1->shortcut().toString(QKeySequence::NativeText); }},
        {"column 1", "Name", "Name", "Name", [](TForm1& f) { return HeaderText(f, 0); }},
        {"column 2", "Größe", "Size", "Größe", [](TForm1& f) { return HeaderText(f, 1); }},
        {"column 3", "Typ", "Type", "Typ", [](TForm1& f) { return HeaderText(f, 2); }},
        {"column 4", "Geändert", "Modified", "Geändert", [](TForm1& f) { return HeaderText(f, 3); }},
        {"item menu: open", "Ö&ffnen", "&Open", "Ö&ffnen",
         [](TForm1& f) { return MenuText(f.SourceFiles->ItemMenu(), 0); }},
        {"item menu: rename", "&Umbenennen", "Rena&me", "&Umbenennen",
         [](TForm1& f) { return MenuText(f.SourceFiles->ItemMenu(), 1); }},
        {"item menu: new folder", "&Neuer Ordner", "New &Folder", "&Neuer Ordner",
         [](TForm1& f) { return MenuText(f.SourceFiles->ItemMenu(), 2); }},
        {"item menu: properties", "&Eigenschaften", "P&roperties", "&Eigenschaften",
         [](TForm1& f) { return MenuText(f.SourceFiles->ItemMenu(), 3); }},
        {"accessible name of Copy", "Kopieren", "Copy", "Copy", [](TForm1& f) { return f.Go->accessibleName(); }},
        {"new folder's name", "Neuer Ordner (2)", "New folder (2)", "Neuer Ordner (2)",
         [](TForm1&) { return NewFolderName(2); }},
        {"folder type", "Dateiordner", "File folder", "Dateiordner",
         [](TForm1&) { return ShellTypeName(QFileInfo(QDir::tempPath())); }},
        {"file type", "MP3-Datei", "MP3 File", "MP3-Datei",
         [](TForm1&) { return ShellTypeName(QFileInfo(QStringLiteral("/nowhere/Song.mp3"))); }},
        {"drive without label", "Lokaler Datenträger (C:)", "Local Disk (C:)", "Local Disk (C:)",
         [](TForm1&) {
             // The empty label makes the name fall back to words for the kind of drive, which are
             // the words that need translating; the letter follows in brackets.
             return DriveDisplayName({QChar(u'C'), TDriveInfo::Fixed, QString()});
         }},
        {"help file missing", "Die Hilfedatei Vantrel.chm wurde nicht gefunden.",
         "The help file Vantrel.chm was not found.", "The help file Vantrel.chm was not found.",
         [](TForm1&) { return HelpFileMissingText("Vantrel.chm"); }},
        // Qt's own texts, from Qt's catalogue.
        // The status field is read-only: its menu has Copy and Select All.
        {"status field's menu: copy", "&Kopieren\tStrg+C", "&Copy\tCtrl+C", "&Copy\tStrg+C",
         [](TForm1& f) { return LineEditMenuText(f.Status, 0); }},
        {"status field's menu: select all", "Alles auswählen\tStrg+A", "Select All\tCtrl+A", "Select All\tStrg+A",
         [](TForm1& f) { return LineEditMenuText(f.Status, 1); }},
        // Undo, Redo, Cut, Copy, Paste, Delete, Select All, then the steps.
        {"spin edit's menu: step up", "&Inkrementieren", "&Step up", "&Step up",
         [](TForm1& f) { return SpinEditMenu(f.sTracks).value(7); }},
        {"redo key", "Strg+Umschalt+Z", "Ctrl+Shift+Z", "Strg+Umschalt+Z",
         [](TForm1&) { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z).toString(QKeySequence::NativeText); }},
    };
    return rows;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once before
// them and init and cleanup around each one. Language and catalogues are therefore set once and
// only read afterwards, while every test works on a form of its own.
class TestLanguages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void languageIsChosenFromTheLocale();
    void windowShowsTheLanguagesTexts();
    void boxesShowTheLanguagesTexts();
    void propertiesDialogShowsTheLanguagesTexts();
    void everyWindowTextIsOfTheLanguage();
    void runShowsTheLanguagesTexts();
    void f1OpensTheHelpOfTheLanguage();

private:
    // Checks each seen text: an entry of the face's catalogue, and no text
    // of the other language only.
    void CheckSeen(const QList<TSeen>& seen);

    // "de", "en", or empty for the source texts. Tests ask for "de" where German must come from a
    // catalogue, and for not "en" where the source text is German as well.
    QString m_language;
    // Both catalogues stay empty when m_language is empty. CheckSeen would then report every text,
    // so the tests return or skip before calling it.
    TCatalogue m_own;
    TCatalogue m_other;
    std::unique_ptr<TForm1> m_form;
};

// A skip here skips all tests of the class, and a failed check fails the run before any form is
// shown.
void TestLanguages::initTestCase()
{
    // The program sets the C library's locale from the environment too; a
    // desktop whose locale is not generated is no desktop of that language.
    if (!std::setlocale(LC_ALL, ""))
        QSKIP(qPrintable(QStringLiteral("the locale %1 is not generated here (locale-gen, package locales)")
                             .arg(qEnvironmentVariable("LANG"))));
    // Taken from the environment and not from the application, so that
    // languageIsChosenFromTheLocale compares two independent answers.
    m_language = qEnvironmentVariable("VANTREL_TEST_LANGUAGE");
    if (!m_language.isEmpty()) {
        // For "de" the own catalogue is vantrel_de.ts and the other one vantrel_en.ts; for "en" it
        // is the reverse.
        const QString other = m_language == u"de" ? QStringLiteral("en") : QStringLiteral("de");
        m_own = ReadCatalogue(QStringLiteral(VANTREL_CATALOGUE_DIR "/vantrel_%1.ts").arg(m_language));
        m_other = ReadCatalogue(QStringLiteral(VANTREL_CATALOGUE_DIR "/vantrel_%1.ts").arg(other));
        // An empty own catalogue would make every text a fault. An empty second one would go
        // unnoticed, as CheckSeen could then no longer say that a text is of the other language.
        QVERIFY(!m_own.Patterns.isEmpty());
        QVERIFY(!m_other.Patterns.isEmpty());
    }
}

void TestLanguages::init()
{
    m_form = ShowForm();
    QVERIFY(m_form);
}

void TestLanguages::cleanup()
{
    // Destroys the form before init makes the next one, so selections and status texts of one test
    // do not reach another.
    m_form.reset();
}

void TestLanguages::languageIsChosenFromTheLocale()
{
    QCOMPARE(UiLanguage(), m_language);
}

void TestLanguages::windowShowsTheLanguagesTexts()
{
    for (const TFaceRow& row : FaceRows()) {
        // Anything but "de" and "en" falls to the source column, which is the case of the empty
        // language.
        const char* expected = m_language == u"de" ? row.german : m_language == u"en" ? row.english : row.source;
        const QString actual = row.actual(*m_form);
        const QString wanted = QString::fromUtf8(expected);
        // Returns at the first row that differs, so later rows are not reported in the same run.
        QVERIFY2(actual == wanted, qPrintable(QStringLiteral("%1: \"%2\", not \"%3\"").arg(row.what, actual, wanted)));
    }
}

void TestLanguages::boxesShowTheLanguagesTexts()
{
    // Has to be in place before the first box is shown, since the captions and buttons are read
    // from it after all three calls have returned.
    TBoxRecorder boxes;
    ShowInformationBox(m_form.get(), QStringLiteral("1"));
    ShowWarningBox(m_form.get(), QStringLiteral("2"));
    ShowQuestionBox(m_form.get(), QStringLiteral("3"), true);
    QCOMPARE(boxes.Boxes.size(), 3);
    const bool german = m_language != u"en";  // the source texts of the boxes are German
    QCOMPARE(boxes.Boxes[0].caption, german ? QStringLiteral("Informationen") : QStringLiteral("Information"));
    QCOMPARE(boxes.Boxes[0].buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(boxes.Boxes[1].caption, german ? QStringLiteral("Warnung") : QStringLiteral("Warning"));
    QCOMPARE(boxes.Boxes[2].caption, german ? QStringLiteral("Bestätigen") : QStringLiteral("Confirm"));
    QCOMPARE(boxes.Boxes[2].buttons,
             german ? QStringList({QStringLiteral("&Ja"), QStringLiteral("&Nein")})
                    : QStringList({QStringLiteral("&Yes"), QStringLiteral("&No")}));
    if (m_language.isEmpty())
        return;
    // Only captions and buttons are looked up. The texts "1", "2" and "3" are made up here and are
    // in no catalogue.
    QList<TSeen> seen;
    for (const TShownBox& box : std::as_const(boxes.Boxes)) {
        seen.append({QStringLiteral("box caption"), box.caption});
        for (const QString& button : box.buttons)
            seen.append({QStringLiteral("box button"), button});
    }
    CheckSeen(seen);
}

void TestLanguages::propertiesDialogShowsTheLanguagesTexts()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString song = folder.filePath(QStringLiteral("Song.mp3"));
    // 1500 bytes is enough to need a thousands separator, so the size shows the number format too:
    // "1,500" in English and "1.500" in German.
    QVERIFY(MakeFile(song, 1500));
    TShellPropertiesDialog dialog(song, m_form.get());
    QStringList labels;
    // The fixed captions are told from the values by their empty object name; a value such as
    // SizeField has a name. The list is compared in order, so a new unnamed label in the dialog
    // changes the result.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->objectName().isEmpty())
            labels << label->text();
    const QString size = dialog.findChild<QLabel*>(QStringLiteral("SizeField"))->text();
    if (m_language == u"en") {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Song.mp3 Properties"));
        QCOMPARE(labels,
                 QStringList({QStringLiteral("Name:"), QStringLiteral("Folder:"), QStringLiteral("Size:"),
                              QStringLiteral("Type:"), QStringLiteral("Modified:")}));
        QVERIFY2(size.endsWith(QStringLiteral(" (1,500 bytes)")), qPrintable(size));
    } else {
        // Reached for "de" and for the source texts, which are German in this dialog.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Eigenschaften von Song.mp3"));
        QCOMPARE(labels,
                 QStringList({QStringLiteral("Name:"), QStringLiteral("Ordner:"), QStringLiteral("Größe:"),
                              QStringLiteral("Typ:"), QStringLiteral("Geändert:")}));
    }
    // Checked for "de" alone, because with the source texts the words are German but the number
    // format is not that of a German locale.
    if (m_language == u"de")
        QVERIFY2(size.endsWith(QStringLiteral(" (1.500 Bytes)")), qPrintable(size));
    if (m_language.isEmpty())
        return;
    // The title holds the file name, so it can match only an entry with a placeholder: "%1
    // Properties" takes "Song.mp3 Properties".
    QList<TSeen> seen = {{QStringLiteral("properties title"), dialog.windowTitle()}};
    for (const QString& label : std::as_const(labels))
        seen.append({QStringLiteral("properties label"), label});
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        seen.append({QStringLiteral("properties button"), button->text()});
    CheckSeen(seen);
}

void TestLanguages::everyWindowTextIsOfTheLanguage()
{
    if (m_language.isEmpty())
        QSKIP("the source texts are of two languages by design");
    QList<TSeen> seen = WindowTexts(*m_form);
    // CheckSeen passes an empty list, so this guards against a collection that finds next to
    // nothing and would succeed without checking much.
    QVERIFY(seen.size() > 40);
    CheckSeen(seen);
}

// Two real runs, as the user follows them: the first copies two files and
// deselects an empty one (its box comes at the end); the second finds the
// first one's disk folder, is answered Hinzufügen, and meanwhile the
// destination is put aside and another folder made at its path, so the run
// ends with the box that names the destination and the reason, the file
// layer's own words among them: each in one language.
void TestLanguages::runShowsTheLanguagesTexts()
{
    // False for the source texts too, so they share the German expectations below, except for the
    // reason of the lost destination.
    const bool english = m_language == u"en";
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("src")) && QDir(root.path()).mkdir(QStringLiteral("out")));
    QVERIFY(MakeFile(root.filePath(QStringLiteral("src/a.mp3")), 100));
    QVERIFY(MakeFile(root.filePath(QStringLiteral("src/b.mp3")), 100));
    // The file without content is the one the run deselects; the two others are the "2 files" in
    // the counts below.
    QVERIFY(MakeFile(root.filePath(QStringLiteral("src/empty.mp3")), 0));
    const QString out = root.filePath(QStringLiteral("out"));
    QVERIFY(OpenSourceFolder(*m_form, root.filePath(QStringLiteral("src")), 3));
    m_form->DestDirs->SelectPath(out);
    // The selection may need the event loop to take effect. Starting the run before it has arrived
    // could use another destination.
    QTRY_COMPARE(m_form->DestDirs->SelectedPath(), out);
    QStringList statuses;
    // textChanged comes only when the text differs from the one before, so a status set twice in a
    // row is recorded once.
    connect(m_form->Status, &QLineEdit::textChanged, this, [&statuses](const QString& text) { statuses << text; });

    {
        // This recorder ends with the block, before the second run makes its own with another key;
        // the two never answer boxes at the same time.
        TBoxRecorder boxes;
        m_form->SourceFiles->SelectAllEntries();
        m_form->GoClick();
        // GoClick returns while the job is still running. The waiting macros keep the event loop
        // going, which the job's messages and boxes need.
        QTRY_VERIFY(!m_form->JobRunning());
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        const QStringList expected = english ? QStringList{"Starting",
                                                           "Getting file information",
                                                           "Starting to copy",
                                                           "Copying files, disk 1",
                                                           "Writing to the medium",
                                                           "Checking the copies",
                                                           "Done"}
                                             : QStringList{"Init",
                                                           "Hole Fileinfos",
                                                           "Init Filecopy",
                                                           "Kopiere Files Disk 1",
                                                           "Schreibe auf das Medium",
                                                           "Prüfe die Kopien",
                                                           "Fertig"};
        // The whole sequence is compared, so a status that is missing, added or out of order fails
        // as well as one in the wrong language.
        QCOMPARE(statuses, expected);
        // Two files of 100 bytes make 200 bytes, which shows as 0 MB.
        QCOMPARE(m_form->MyDone->text(),
                 english ? QStringLiteral("2 files, 1 disk, 1 album, 0 MB copied")
                         : QStringLiteral("2 Files, 1 Disk, 1 Album, 0 MB kopiert"));
        QCOMPARE(boxes.Boxes[0].caption, english ? QStringLiteral("Information") : QStringLiteral("Informationen"));
        QCOMPARE(boxes.Boxes[0].text,
                 english ? QStringLiteral("1 file(s) deselected again.\nempty.mp3: empty")
                         : QStringLiteral("1 File(s) wieder deselektiert.\nempty.mp3: leer"));
    }

    // Drops the first run's statuses, so that the checks at the end see those of the second run
    // alone.
    statuses.clear();
    // The boxes are read; the question is answered below, the others close
    // unanswered (no key of theirs).
    TBoxRecorder boxes(Qt::Key_F13);
    // While the question is open, the destination goes aside and another
    // folder takes its path: the run must not write into that one.
    TBoxWatch answer([&root, english](QMessageBox& box) {
        // Both steps happen while the box is being shown and so before any answer. Afterwards the
        // path is the same as before but leads to a different, empty folder.
        QDir(root.path()).rename(QStringLiteral("out"), QStringLiteral("aside"));
        QDir(root.path()).mkdir(QStringLiteral("out"));
        const QString add = english ? QStringLiteral("&Add") : QStringLiteral("&Hinzufügen");
        // The button is found by its text with the mnemonic, so a wrong translation leaves the
        // question without this click. The click waits for a timer because the box is still
        // handling its show event here; the timer fires once its event loop runs.
        for (QAbstractButton* button : box.buttons())
            if (button->text() == add)
                QTimer::singleShot(0, button, &QAbstractButton::click);
    });
    m_form->SourceFiles->SelectAllEntries();
    m_form->GoClick();
    QTRY_VERIFY(!m_form->JobRunning());
    // The question comes first and the lost destination last. The box between them is not compared
    // by its text; its caption and buttons go through CheckSeen below.
    QTRY_COMPARE(boxes.Boxes.size(), 3);
    QCOMPARE(boxes.Boxes[0].caption, english ? QStringLiteral("Confirm") : QStringLiteral("Bestätigen"));
    QCOMPARE(boxes.Boxes[0].buttons,
             english ? QStringList({"&Replace", "&Add", "&Cancel"})
                     : QStringList({"&Ersetzen", "&Hinzufügen", "&Abbrechen"}));
    // Both numbers are 2 because the first run left the copies of a.mp3 and b.mp3 in Disk001 and
    // nothing else was there.
    QCOMPARE(boxes.Boxes[0].text,
             english ? QStringLiteral("The destination already holds 2 file(s) in disk folders (Disk001 …), 2 of "
                                      "them copies of earlier runs.\nReplace: remove these copies first; other files "
                                      "stay.\nAdd: number the new copies beside them from 001 again.\nCopy anyway?")
                     : QStringLiteral("Am Ziel liegen schon 2 File(s) in Disk-Ordnern (Disk001 …), davon 2 Kopien "
                                      "früherer Läufe.\nErsetzen: diese Kopien zuerst löschen; andere Files bleiben."
                                      "\nHinzufügen: die neuen Kopien daneben wieder ab 001 nummerieren.\nTrotzdem "
                                      "kopieren?"));
    QCOMPARE(boxes.Boxes[2].caption, english ? QStringLiteral("Warning") : QStringLiteral("Warnung"));
    // Only "de" has this reason in German. With the source texts an English reason stands inside a
    // German sentence, since the two come from different sources.
    const QString reason = english || m_language.isEmpty()
        ? QStringLiteral("leads to another folder now (medium removed or unmounted?)")
        : QStringLiteral("führt jetzt zu einem anderen Ordner (Medium entfernt oder ausgehängt?)");
    QCOMPARE(
        boxes.Boxes[2].text,
        english
            ? QStringLiteral("The destination can no longer be reached: %1: %2\n2 file(s) not copied.").arg(out, reason)
            : QStringLiteral("Das Ziel ist nicht mehr erreichbar: %1: %2\n2 File(s) nicht kopiert.").arg(out, reason));
    QCOMPARE(statuses.last(), english ? QStringLiteral("Destination lost") : QStringLiteral("Ziel verloren"));
    // The folder now at the path must still be empty, which shows that the run wrote nothing into
    // the folder that took the destination's place.
    QVERIFY(QDir(out).isEmpty());
    if (m_language.isEmpty())
        return;
    // What the catalogue has whole: every status and the boxes' captions and buttons.
    QList<TSeen> seen;
    // A status with a number in it, such as "Copying files, disk 1", is found through the
    // placeholder of its entry. The texts of the boxes are left out because they are put together
    // from several pieces.
    for (const QString& status : std::as_const(statuses))
        seen.append({QStringLiteral("status"), status});
    for (const TShownBox& box : std::as_const(boxes.Boxes)) {
        seen.append({QStringLiteral("box caption"), box.caption});
        for (const QString& button : box.buttons)
            seen.append({QStringLiteral("box button"), button});
    }
    CheckSeen(seen);
}

void TestLanguages::f1OpensTheHelpOfTheLanguage()
{
    QVERIFY2(LoadHtmlHelp(), "chmlib (libchm.so.1) reads the help files");
    InstallHelpKey();
    // Where the control looks last: the folder of the built help files.
    const QString start = QDir::currentPath();
    // The built help file is found through the current folder, so this has to come before the key
    // is pressed. The old folder is restored right after it, before any check can leave the test.
    QVERIFY(QDir::setCurrent(QFileInfo(QStringLiteral(VANTREL_TEST_CHM)).path()));
    TControlRequestRecorder requests;
    QTest::keyClick(m_form->SourceDirs, Qt::Key_F1);
    QDir::setCurrent(start);
    // English and the source texts share one help file, so only "de" expects another name and
    // title.
    const bool german = m_language == u"de";
    QCOMPARE(requests.requests.size(), std::size_t(1));
    QCOMPARE(requests.requests[0].file, german ? std::string("Vantrel_de.chm") : std::string("Vantrel.chm"));
    QWidget* help = nullptr;
    // The help window is known here only by its class name, so it is searched among the visible
    // top-level windows.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("THelpWindow"))
            help = window;
    QVERIFY(help);
    QCOMPARE(help->windowTitle(), german ? QStringLiteral("Vantrel-Hilfe") : QStringLiteral("Vantrel Help"));
    // The windows are closed through the control itself, so this call has to come before the
    // control is unloaded.
    HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
    UnloadHtmlHelp();
}

// Collects all faults before failing, so one run names every wrong text. The check at the end
// leaves only this function and not the test that called it; each caller therefore calls it as its
// last step.
void TestLanguages::CheckSeen(const QList<TSeen>& seen)
{
    QStringList faults;
    for (const TSeen& text : seen) {
        // The own catalogue is asked first, so a word that both languages share, such as "Name",
        // is no fault.
        if (m_own.Has(text.Text))
            continue;
        // The text has failed already at this point; the second catalogue only decides which of
        // the two messages is given.
        if (m_other.Has(text.Text))
            faults << QStringLiteral("%1: \"%2\" is a text of the other language").arg(text.Where, text.Text);
        else
            faults
                << QStringLiteral("%1: \"%2\" is no entry of the %3 catalogue").arg(text.Where, text.Text, m_language);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestLanguages test;
    // qExec returns the number of failed tests, so the program ends with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_languages.moc"
