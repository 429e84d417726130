// The main window on the offscreen platform: its controls and settings, the
// handlers, the settings it hands the job, and whole Copy commands.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <unistd.h>

#include "Application.h"
#include "ComputerModel.h"
#include "ShellFsModel.h"
#include "SpinEdit.h"
#include "MainWindowFixture.h"
#include "BoxRecorder.h"
#include "TestSupport.h"

namespace {

// One expected control, checked by controlTable() against a fresh window. name is both the
// objectName to search for and the name of the data row, and member returns the TForm1 field that
// must point to that same object. A null text or an empty settings skips its check, while an empty
// string is compared: Status has "" and so must show nothing.
struct ControlRow {
    const char* name;
    const char* kind;    // class the object must be or inherit
    const char* parent;  // objectName of its parent
    QRect geometry;      // relative to the parent; null where the control has no place
    const char* text;    // caption or text; nullptr where it has none
    bool tabStop;        // reached with Tab
    std::function<QObject*(TForm1&)> member;
    std::function<void(TForm1&)> settings;  // the row's own settings, checked with QVERIFY
};

// Tries one class after the other and takes the text as stored, so the ampersand of a shortcut
// stays in: Go compares with "&Copy". A window title counts only for a top-level widget. Other
// objects give a null string, so their rows need nullptr as text.
QString TextOf(QObject* object)
{
    if (auto* box = qobject_cast<QGroupBox*>(object))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(object))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        return edit->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(object))
        return spin->text();
    if (auto* action = qobject_cast<QAction*>(object))
        return action->text();
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
        return widget->windowTitle();
    return {};
}

// The room the style leaves a check box's caption beside the box, and the
// width its text needs there: the first must hold the second.
QPair<int, int> CaptionRoom(const QCheckBox& box, const QString& text)
{
    // The style works out the rectangle from the option alone, so initFrom() has to fill in the
    // box's size and state first.
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    // The text to measure is passed apart from the box's own, so that the Albums row can leave out
    // the trailing space of its caption.
    return {box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).width(),
            box.fontMetrics().horizontalAdvance(text)};
}

// Brings icons to one size and one pixel format, so that comparing two results compares their
// pictures and not the way they are stored. An empty icon gives a null image.
QImage Pixels(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Built on the first call and then shared: controlTable_data() hands over only an index, which
// controlTable() looks up in the same list. The lambdas take the window as an argument because
// each data row is run with a new one.
const QList<ControlRow>& ControlTable()
{
    static const QList<ControlRow> rows = {
        {"Form1",
         "TForm1",
         "",
         {},
         "Vantrel",
         false,
         [](TForm1& f) -> QObject* { return &f; },
         [](TForm1& f) {
             // Current, minimum and maximum size are equal, which keeps the window from being
             // resized.
             QCOMPARE(f.size(), QSize(727, 439));
             QCOMPARE(f.minimumSize(), QSize(727, 439));
             QCOMPARE(f.maximumSize(), QSize(727, 439));
             const Qt::WindowFlags flags = f.windowFlags();
             QVERIFY(flags & Qt::WindowMinimizeButtonHint);
             QVERIFY(flags & Qt::WindowCloseButtonHint);
             QVERIFY(flags & Qt::WindowSystemMenuHint);
             QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
             QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
             QCOMPARE(f.property("helpContext"), QVariant(1));
             QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
             QCOMPARE(f.font().pointSize(), 8);
             const QList<QSize> iconSizes = f.windowIcon().availableSizes();
             for (int side : {16, 32, 48})
                 QVERIFY2(iconSizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
             const QPoint screenCentre = f.screen()->availableGeometry().center();
             // The Manhattan length adds both axes: one pixel off to the side still passes as
             // rounding, one to the side and one down does not.
             QVERIFY((f.geometry().center() - screenCentre).manhattanLength() <= 1);
         }},
        {"GroupBox1",
         "QGroupBox",
         "Form1",
         {8, 8, 713, 209},
         " Source ",
         false,
         [](TForm1& f) -> QObject* { return f.GroupBox1; },
         {}},
        {"SourceDirs",
         "TShellTreeView",
         "GroupBox1",
         {8, 16, 169, 185},
         nullptr,
         true,
         [](TForm1& f) -> QObject* { return f.SourceDirs; },
         [](TForm1& f) {
             QCOMPARE(f.SourceDirs->indentation(), 19);
             QCOMPARE(f.SourceDirs->selectionMode(), QAbstractItemView::SingleSelection);
         }},
        {"SourceFiles",
         "TShellListView",
         "GroupBox1",
         {192, 16, 513, 185},
         nullptr,
         true,
         [](TForm1& f) -> QObject* { return f.SourceFiles; },
         [](TForm1& f) {
             QCOMPARE(f.SourceFiles->selectionMode(), QAbstractItemView::ExtendedSelection);
             // The shortcut of SelectAll1 has widget context (checked in its own row), so Ctrl+A
             // works in the list only because the action is added to it.
             QVERIFY(f.SourceFiles->actions().contains(f.SelectAll1));
         }},
        {"GroupBox2",
         "QGroupBox",
         "Form1",
         {8, 224, 713, 209},
         " Destination ",
         false,
         [](TForm1& f) -> QObject* { return f.GroupBox2; },
         {}},
        {"lTracks",
         "QLabel",
         "GroupBox2",
         {360, 106, 49, 13},
         "Tracks.",
         false,
         [](TForm1& f) -> QObject* { return f.lTracks; },
         [](TForm1& f) {
             QVERIFY(!f.lTracks->wordWrap());
             // 49 is the label's width in this row; with wrapping off, a wider caption would be
             // cut.
             QVERIFY(f.lTracks->fontMetrics().horizontalAdvance(f.lTracks->text()) <= 49);
         }},
        {"DestDirs",
         "TShellTreeView",
         "GroupBox2",
         {8, 16, 169, 185},
         nullptr,
         true,
         [](TForm1& f) -> QObject* { return f.DestDirs; },
         [](TForm1& f) { QCOMPARE(f.DestDirs->indentation(), 19); }},
        {"Size",
         "QComboBox",
         "GroupBox2",
         {192, 16, 145, 22},
         nullptr,
         true,
         [](TForm1& f) -> QObject* { return f.Size; },
         [](TForm1& f) {
             QVERIFY(!f.Size->isEditable());
             QCOMPARE(f.Size->maxVisibleItems(), 8);
             QCOMPARE(f.Size->iconSize(), QSize(16, 16));
             const QStringList captions = {
                 "74 min / 650 MB", "80 min / 700 MB", "32 MB",      "64 MB",
                 "DVD / 4.7 GB",    "DVD DL / 8.5 GB", "BD / 25 GB", "Free space at destination"};
             // Goes with captions by index: true expects the disc picture, false the flash one,
             // which entries 2, 3 and 7 have.
             const QList<bool> discs = {true, true, false, false, true, true, true, false};
             QCOMPARE(f.Size->count(), 8);
             const QImage disc = Pixels(QIcon(":/vantrel/medium-disc.png"));
             const QImage flash = Pixels(QIcon(":/vantrel/medium-flash.png"));
             // If both pictures failed to load, they would be equal null images, and the
             // comparisons below would pass for entries that show nothing.
             QVERIFY(!disc.isNull() && !flash.isNull() && disc != flash);
             for (int i = 0; i < 8; ++i) {
                 QCOMPARE(f.Size->itemText(i), captions[i]);
                 QCOMPARE(Pixels(f.Size->itemIcon(i)), discs[i] ? disc : flash);
             }
             // The open list shows every caption whole.
             for (int i = 0; i < 8; ++i)
                 QVERIFY(f.Size->view()->minimumWidth() > f.Size->fontMetrics().horizontalAdvance(captions[i]) + 16);
             QCOMPARE(f.Size->currentIndex(), 0);  // chosen by FormCreate
         }},
        {"Go",
         "QPushButton",
         "GroupBox2",
         {368, 16, 75, 25},
         "&Copy",
         true,
         [](TForm1& f) -> QObject* { return f.Go; },
         [](TForm1& f) {
             QVERIFY(!f.Go->isDefault());
             QVERIFY(f.Go->isEnabled());
         }},
        {"MyDone",
         "QProgressBar",
         "GroupBox2",
         {192, 80, 513, 17},
         nullptr,
         false,
         [](TForm1& f) -> QObject* { return f.MyDone; },
         [](TForm1& f) {
             QCOMPARE(f.MyDone->orientation(), Qt::Horizontal);
             QCOMPARE(f.MyDone->minimum(), 0);
             QCOMPARE(f.MyDone->maximum(), 100);
             QCOMPARE(f.MyDone->value(), 0);
             QCOMPARE(f.MyDone->focusPolicy(), Qt::NoFocus);
         }},
        {"Status",
         "QLineEdit",
         "GroupBox2",
         {192, 48, 513, 21},
         "",
         true,
         [](TForm1& f) -> QObject* { return f.Status; },
         [](TForm1& f) {
             QVERIFY(f.Status->isReadOnly());
             QCOMPARE(f.Status->palette().color(QPalette::Base), f.palette().color(QPalette::Window));
         }},
        {"Albums",
         "QCheckBox",
         "GroupBox2",
         {192, 104, 121, 17},
         "Make Albums every ",
         true,
         [](TForm1& f) -> QObject* { return f.Albums; },
         [](TForm1& f) {
             QVERIFY(f.Albums->isChecked());
             QVERIFY(!f.Albums->isTristate());
             // The whole caption fits beside the box, so the line reads as one sentence.
             const auto [room, needed] = CaptionRoom(*f.Albums, f.Albums->text().trimmed());
             QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
         }},
        {"Verify",
         "QCheckBox",
         "GroupBox2",
         {192, 128, 121, 17},
         "Verify copies",
         true,
         [](TForm1& f) -> QObject* { return f.Verify; },
         [](TForm1& f) {
             QVERIFY(f.Verify->isChecked());
             QVERIFY(!f.Verify->isTristate());
             const auto [room, needed] = CaptionRoom(*f.Verify, f.Verify->text());
             QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
             // In the album row's column, clear of every other control of the group.
             QCOMPARE(f.Verify->x(), f.Albums->x());
             // Direct children share the group's coordinates, so their rectangles can be compared
             // as they are. Albums, for one, covers the rows 104 to 120, and Verify starts at 128.
             for (QWidget* other : f.GroupBox2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                 if (other != f.Verify && other->isVisibleTo(&f) && other != f.DestDirs)
                     QVERIFY2(!other->geometry().intersects(f.Verify->geometry()), qPrintable(other->objectName()));
             }
         }},
        {"MusicOnly",
         "QCheckBox",
         "GroupBox2",
         {320, 128, 121, 17},
         "Music files only",
         true,
         [](TForm1& f) -> QObject* { return f.MusicOnly; },
         [](TForm1& f) {
             QVERIFY(f.MusicOnly->isChecked());
             QVERIFY(!f.MusicOnly->isTristate());
             QStyleOptionButton option;
             option.initFrom(f.MusicOnly);
             option.text = f.MusicOnly->text();
             const int room =
                 f.MusicOnly->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, f.MusicOnly).width();
             const int needed = f.MusicOnly->fontMetrics().horizontalAdvance(f.MusicOnly->text());
             QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
             // In the row of "Verify copies", right of it, clear of every other control of the group.
             QCOMPARE(f.MusicOnly->y(), f.Verify->y());
             // In figures: Verify ends at 192 + 121 - 1 = 312 and MusicOnly starts at 320; it ends
             // at 440, well short of the right edge of Status at 704.
             QVERIFY(f.MusicOnly->x() > f.Verify->geometry().right());
             QVERIFY(f.MusicOnly->geometry().right() <= f.Status->geometry().right());
             for (QWidget* other : f.GroupBox2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                 if (other != f.MusicOnly && other->isVisibleTo(&f) && other != f.DestDirs)
                     QVERIFY2(!other->geometry().intersects(f.MusicOnly->geometry()), qPrintable(other->objectName()));
             }
         }},
        {"Eject",
         "QCheckBox",
         "GroupBox2",
         {544, 184, 161, 17},
         "Safely remove when done",
         true,
         [](TForm1& f) -> QObject* { return f.Eject; },
         [](TForm1& f) {
             QVERIFY(!f.Eject->isChecked());
             QVERIFY(!f.Eject->isTristate());
             const auto [room, needed] = CaptionRoom(*f.Eject, f.Eject->text());
             QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
             // In the group's lower right corner: its right edge the file
             // list's, its foot the destination tree's; clear of the rest.
             QCOMPARE(f.Eject->geometry().right(), f.SourceFiles->geometry().right());
             // In figures: the right edge is 544 + 161 - 1 = 704, as for the list at 192 + 513 -
             // 1. The list lies in the other group, but both groups start at x 8, so the values
             // compare. The foot is 184 + 17 - 1 = 200, as for the tree at 16 + 185 - 1.
             QCOMPARE(f.Eject->geometry().bottom(), f.DestDirs->geometry().bottom());
             for (QWidget* other : f.GroupBox2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                 if (other != f.Eject && other->isVisibleTo(&f))
                     QVERIFY2(!other->geometry().intersects(f.Eject->geometry()), qPrintable(other->objectName()));
             }
         }},
        {"sTracks",
         "TSpinEdit",
         "GroupBox2",
         {312, 101, 41, 22},
         "5",
         true,
         [](TForm1& f) -> QObject* { return f.sTracks; },
         [](TForm1& f) {
             // The rows of tracksPerAlbumFromText_data() rest on these limits: a typed 3 counts as
             // 5 and a typed 77 as 50. Whoever changes them has to change those rows too.
             QCOMPARE(f.sTracks->MinValue(), 5);
             QCOMPARE(f.sTracks->MaxValue(), 50);
             QCOMPARE(f.sTracks->Increment(), 1);
             QCOMPARE(f.sTracks->MaxLength(), 2);
             QVERIFY(f.sTracks->isEnabled());
         }},
        {"FilePopUp",
         "QMenu",
         "Form1",
         {},
         nullptr,
         false,
         [](TForm1& f) -> QObject* { return f.FilePopUp; },
         [](TForm1& f) {
             // Select All, and the list's own "Neuer Ordner" after a separator.
             const QList<QAction*> actions = f.FilePopUp->actions();
             QCOMPARE(actions.size(), 3);
             QCOMPARE(actions.first(), f.SelectAll1);
             QVERIFY(actions.at(1)->isSeparator());
             QCOMPARE(actions.last(), f.SourceFiles->NewFolderAction());
             QVERIFY(!f.FilePopUp->isVisible());
         }},
        {"SelectAll1",
         "QAction",
         "Form1",
         {},
         "Select All",
         false,
         [](TForm1& f) -> QObject* { return f.SelectAll1; },
         [](TForm1& f) {
             // The shortcut is checked as a key sequence and as its shown text. "Strg" is the
             // German name of the Ctrl key, so the second check also needs German key names to be
             // in force.
             QCOMPARE(f.SelectAll1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
             // What the menu shows beside the caption.
             QCOMPARE(f.SelectAll1->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+A"));
             QVERIFY(f.SelectAll1->isShortcutVisibleInContextMenu());
             QCOMPARE(f.SelectAll1->shortcutContext(), Qt::WidgetShortcut);
         }},
        {"Medien",
         "TImageList",
         "Form1",
         {},
         nullptr,
         false,
         [](TForm1& f) -> QObject* { return f.Medien; },
         [](TForm1& f) {
             QCOMPARE(f.Medien->Count(), 2);
             for (int i = 0; i < 2; ++i) {
                 QVERIFY(f.Medien->Image(i).availableSizes().contains(QSize(16, 16)));
                 const QImage pixels = Pixels(f.Medien->Image(i));
                 QVERIFY(pixels.hasAlphaChannel());
                 QCOMPARE(qAlpha(pixels.pixel(0, 0)), 0);  // masked corner
             }
         }},
    };
    return rows;
}

// Waits for the real context menu a request opens, notes which one it was and
// closes it, whether the view opens it with exec() or with popup().
struct TPopupProbe {
    // Set by the first menu found; later calls of Look() then do nothing and cannot overwrite
    // filePopUp.
    bool seen = false;
    bool filePopUp = false;
    // Has to be set before the request is sent; it is only compared with the menu found, never
    // opened.
    QMenu* expected = nullptr;

    // Is called at two moments: from a timer while exec() still holds the sender, and directly
    // after a popup() that has returned. Closing the menu is what lets exec() return; without it
    // the test would stay in the menu's own event loop. With no popup open the call changes
    // nothing, so it can be repeated.
    void Look()
    {
        if (seen)
            return;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            filePopUp = menu == expected;
            menu->close();
        }
    }
};

// Each of the files below root, hidden ones too, as "relative/path" → content.
QMap<QString, QByteArray> Tree(const QString& root)
{
    // With hidden files taken in, one that was copied by mistake shows up as an extra entry and
    // breaks the size checks of the tests.
    return FilesBelow(root, QDir::Files | QDir::Hidden);
}

// An empty file and one that cannot be opened give the same empty array. The tests use it for
// sources made with at least 10 bytes, where an empty result differs from a good copy.
QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration; one whose name ends in _data
// fills the rows for the test of the same name. Each test builds a window of its own, so what it
// changes in a control does not reach the next one. The copying tests also make their source and
// destination in temporary folders, which go when the test returns.
class TestForm : public QObject {
    Q_OBJECT
private slots:
    void controlTable_data();
    void controlTable();
    void afterStartUp();
    void treesFillInAfterShow();
    void albumsClickKeepsValue();
    void tracksPerAlbumFromText_data();
    void tracksPerAlbumFromText();
    void settingsFromControls();
    void contextMenuRule_data();
    void contextMenuRule();
    void folderChangeClearsSelection();
    void selectAllKeepsOrderAndCurrentEntry();
    void wholeCopyFromWindow();
    void namesAsTheFileSystemHasThem();
    void copyWithoutSelectionWarns();
    void freeSpaceFillFromTheWindow();
    void musicFilesOnly_data();
    void musicFilesOnly();
    void verifyCopiesChoice_data();
    void verifyCopiesChoice();
    void goPressedEveryWay_data();
    void goPressedEveryWay();
    void runPaintsAtOnce();
    void removalWithoutTheDiskService();
};

void TestForm::controlTable_data()
{
    QTest::addColumn<int>("row");
    // Only the index travels as test data. Naming the row after the control makes each control a
    // test of its own in the report, so a wrong one does not hide the others.
    for (int i = 0; i < ControlTable().size(); ++i)
        QTest::newRow(ControlTable()[i].name) << i;
}

// Goes from identity to detail: name, member, class, parent, place, text, focus and font, then the
// row's own settings. A failed check returns at once, so the later ones can rely on the object
// being there and of the right class.
void TestForm::controlTable()
{
    QFETCH(int, row);
    const ControlRow& expected = ControlTable()[row];
    auto form = ShowForm();
    QVERIFY(form);

    // findChild() searches below the form and does not return the form itself, so the row of Form1
    // needs this case.
    QObject* object = form->objectName() == expected.name
        ? form.get()
        : form->findChild<QObject*>(QString::fromLatin1(expected.name));
    QVERIFY2(object, "no object of that name");
    QCOMPARE(object, expected.member(*form));
    // inherits() accepts a derived class too; on failure the message gives the class the object
    // really has.
    QVERIFY2(object->inherits(expected.kind), object->metaObject()->className());

    // An empty parent in the row does not skip the check: the object must then have no parent, as
    // Form1 has none.
    if (*expected.parent)
        QCOMPARE(object->parent() ? object->parent()->objectName() : QString(), QString::fromLatin1(expected.parent));
    else
        QVERIFY(!object->parent());

    if (!expected.geometry.isNull())
        QCOMPARE(qobject_cast<QWidget*>(object)->geometry(), expected.geometry);
    if (expected.text)
        QCOMPARE(TextOf(object), QString::fromUtf8(expected.text));
    // A menu counts as a window, so FilePopUp skips this block like Form1, and actions and the
    // image list are no widgets. The tabStop of such rows is not looked at.
    if (auto* widget = qobject_cast<QWidget*>(object); widget && !widget->isWindow()) {
        // TabFocus is a single bit that StrongFocus and WheelFocus contain, so controls with those
        // policies count as tab stops as well. A hidden control does not, whatever its policy.
        const bool tabStop = (widget->focusPolicy() & Qt::TabFocus) && !widget->isHidden();
        QCOMPARE(tabStop, expected.tabStop);
        QCOMPARE(widget->font(), form->font());  // every control uses the window's font
    }
    // A failed QVERIFY or QCOMPARE inside the lambda returns from the lambda alone, though the
    // failure is recorded for this test. Being the last step, the call leaves nothing after it
    // that would go on with a wrong window.
    if (expected.settings)
        expected.settings(*form);
}

void TestForm::afterStartUp()
{
    auto form = ShowForm();
    QVERIFY(form);
    // Both trees start on the computer node and not on a folder, which is why the list below has
    // no entries.
    QCOMPARE(form->SourceDirs->SelectedPath(), ComputerName);
    QCOMPARE(form->DestDirs->SelectedPath(), ComputerName);
    QVERIFY(form->SourceDirs->currentIndex().isValid());
    QCOMPARE(form->SourceFiles->EntryCount(), 0);
    // What the list shows, not only what it reports: nothing.
    const QAbstractItemModel* shown = form->SourceFiles->model();
    // A list that has no model yet counts as showing 0 rows.
    QCOMPARE(shown ? shown->rowCount(form->SourceFiles->rootIndex()) : 0, 0);
    QCOMPARE(form->Size->currentText(), QStringLiteral("74 min / 650 MB"));
    QVERIFY(form->Albums->isChecked());
    QVERIFY(form->Verify->isChecked());
    QVERIFY(form->MusicOnly->isChecked());
    QVERIFY(!form->Eject->isChecked());
    QVERIFY(form->sTracks->isEnabled());
    QCOMPARE(form->sTracks->text(), QStringLiteral("5"));
    QCOMPARE(form->Status->text(), QString());
    QCOMPARE(form->MyDone->value(), 0);
    QCOMPARE(form->MyDone->maximum(), 100);
    QVERIFY(form->Go->isEnabled());

    // Copy pressed now would hand the job the computer node's name.
    const TJobSettings settings = form->JobSettings();
    // The path comes from the node selected in DestDirs. The computer node is no folder and gives
    // its name; with no node selected the path is empty, see settingsFromControls().
    QCOMPARE(settings.DestinationPath, std::string("Computer"));
    QCOMPARE(settings.MediumIndex, 0);
    QVERIFY(settings.MakeAlbums);
    QCOMPARE(settings.TracksPerAlbum, 5);
    QVERIFY(settings.Verify);
    QVERIFY(settings.MusicOnly);

    // Select All on the empty list does nothing, twice.
    form->SelectAll1Click();
    form->SelectAll1Click();
    QCOMPARE(form->SourceFiles->EntryCount(), 0);
}

// The trees read no folder while the window is built, so it is mapped first;
// then both fill in by themselves, without a click or a key.
void TestForm::treesFillInAfterShow()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Musik")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Bilder")));
    const QByteArray oldHome = qgetenv("HOME");
    // The first place below the computer node is the home folder, so a HOME with two known
    // subfolders fixes what the trees must show.
    qputenv("HOME", QFile::encodeName(home.path()));
    // Runs also when a failed check leaves the function early. Without it the later tests in this
    // process would get a HOME that has been deleted with the temporary folder.
    const auto restoreHome = qScopeGuard([&oldHome]() { qputenv("HOME", oldHome); });

    // Built here and not with ShowForm(), because the state between construction and show()
    // matters: no TShellFsModel may exist below either ComputerModel yet.
    auto form = std::make_unique<TForm1>();
    for (TShellTreeView* tree : {form->SourceDirs, form->DestDirs})
        QVERIFY(tree->ComputerModel()->findChildren<TShellFsModel*>().isEmpty());
    form->show();
    for (TShellTreeView* tree : {form->SourceDirs, form->DestDirs}) {
        const QAbstractItemModel* model = tree->model();
        // Row 0 below the computer node must be the home folder; the next line makes sure of it
        // before its children are read.
        const QModelIndex homePlace = model->index(0, 0, tree->ComputerModel()->ComputerIndex());
        QCOMPARE(tree->ComputerModel()->FilePath(homePlace), QDir::cleanPath(home.path()));
        // Reads the rows anew at each call, as the folder fills in while QTRY_COMPARE runs the
        // event loop. A list taken once would keep the state of the first look.
        const auto names = [model, homePlace]() {
            QStringList names;
            for (int row = 0; row < model->rowCount(homePlace); ++row)
                names.append(model->index(row, 0, homePlace).data().toString());
            return names;
        };
        // The order is part of the check: "Bilder" comes first, though "Musik" was created before
        // it.
        QTRY_COMPARE(names(), (QStringList{"Bilder", "Musik"}));
        QVERIFY(model->hasChildren(homePlace));
    }
    QCOMPARE(form->SourceDirs->SelectedPath(), ComputerName);
}

void TestForm::albumsClickKeepsValue()
{
    auto form = ShowForm();
    QVERIFY(form);
    form->sTracks->setFocus();
    // With the old text selected, the typed 17 replaces the 5 instead of being added to it.
    form->sTracks->selectAll();
    QTest::keyClicks(form->sTracks, QStringLiteral("17"));

    // Switching off by click and on again by key covers both ways to use the box. In between, the
    // disabled field has to keep its 17, which the job gets again once albums are back on.
    QTest::mouseClick(form->Albums, Qt::LeftButton);
    QVERIFY(!form->Albums->isChecked());
    QVERIFY(!form->sTracks->isEnabled());
    QCOMPARE(form->sTracks->text(), QStringLiteral("17"));
    QVERIFY(!form->JobSettings().MakeAlbums);

    form->Albums->setFocus();
    QTest::keyClick(form->Albums, Qt::Key_Space);
    QVERIFY(form->Albums->isChecked());
    QVERIFY(form->sTracks->isEnabled());
    QCOMPARE(form->sTracks->text(), QStringLiteral("17"));
    QCOMPARE(form->JobSettings().TracksPerAlbum, 17);
}

// Sets what the field shows against what the job gets. Accepted text stays as typed, and
// JobSettings() brings the number into 5 to 50: "77" stays in view and counts as 50. Letters do
// not get into the field, so "4x9" leaves "49".
void TestForm::tracksPerAlbumFromText_data()
{
    QTest::addColumn<QString>("typed");  // over the whole field, focus stays inside
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("tracks");

    QTest::newRow("3 gives 5") << "3"
                               << "3" << 5;
    QTest::newRow("77 gives 50") << "77"
                                 << "77" << 50;
    QTest::newRow("0 gives 5") << "0"
                               << "0" << 5;
    QTest::newRow("in range") << "12"
                              << "12" << 12;
    QTest::newRow("letters refused") << "4x9"
                                     << "49" << 49;
    // Neither key is accepted, so the selected 5 is not replaced and still stands there.
    QTest::newRow("only letters keep 5") << "ab"
                                         << "5" << 5;
    // The field takes the minus, but the text holds no number yet; the job then gets the lower
    // limit, as with an empty field.
    QTest::newRow("lone minus gives 5") << "-"
                                        << "-" << 5;
    QTest::newRow("negative gives 5") << "-9"
                                      << "-9" << 5;
    QTest::newRow("plus sign") << "+8"
                               << "+8" << 8;
    // "\b" marks this row and is not typed: the test presses Backspace instead, which deletes the
    // selected 5.
    QTest::newRow("empty gives 5") << "\b"
                                   << "" << 5;
}

void TestForm::tracksPerAlbumFromText()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, tracks);

    auto form = ShowForm();
    QVERIFY(form);
    form->sTracks->setFocus();
    QVERIFY(form->sTracks->hasFocus());
    form->sTracks->selectAll();
    if (typed == QLatin1String("\b"))
        QTest::keyClick(form->sTracks, Qt::Key_Backspace);
    else
        QTest::keyClicks(form->sTracks, typed);
    QCOMPARE(form->sTracks->text(), shown);
    // The focus must still be inside, so that the number below comes from the text as typed and
    // not from a correction made on leaving the field.
    QVERIFY(form->sTracks->hasFocus());
    QCOMPARE(form->JobSettings().TracksPerAlbum, tracks);
}

void TestForm::settingsFromControls()
{
    QTemporaryDir dest;
    QVERIFY(dest.isValid());
    auto form = ShowForm();
    QVERIFY(form);

    // The index goes to the job unchanged, so the order of the entries in Size has a meaning: 0 is
    // the 74-minute disc, 7 the free space at the destination. A new entry in the middle would
    // shift those after it.
    for (int i = 0; i < 8; ++i) {
        form->Size->setCurrentIndex(i);
        QCOMPARE(form->JobSettings().MediumIndex, i);
    }

    form->DestDirs->SelectPath(dest.path());
    QTRY_COMPARE(form->DestDirs->SelectedPath(), dest.path());
    // The job takes the path as bytes in the file system's encoding, the same that QFile uses, so
    // a folder with umlauts is found again.
    QCOMPARE(form->JobSettings().DestinationPath, QFile::encodeName(dest.path()).toStdString());

    form->DestDirs->SelectPath(QString());
    // An empty path selects the computer node, so the job gets that node's name and not an empty
    // path.
    QTRY_COMPARE(form->JobSettings().DestinationPath, std::string("Computer"));

    // This leaves no node selected at all, unlike the empty path above, and only then is the
    // destination empty.
    form->DestDirs->selectionModel()->clear();
    QCOMPARE(form->JobSettings().DestinationPath, std::string());
}

// What decides is whether anything is selected, not what lies under the pointer. The test always
// points at entry 0, while the rows select entry 1 or 2 or none, so a rule that asked for the
// entry under the pointer would give the wrong menu.
void TestForm::contextMenuRule_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("selectedRow");  // -1: nothing selected
    QTest::addColumn<bool>("filePopUp");

    QTest::newRow("mouse, nothing selected") << false << -1 << true;
    QTest::newRow("mouse, an entry selected") << false << 1 << false;
    QTest::newRow("menu key, nothing selected") << true << -1 << true;
    QTest::newRow("menu key, an entry selected") << true << 2 << false;
}

void TestForm::contextMenuRule()
{
    QFETCH(bool, keyboard);
    QFETCH(int, selectedRow);
    QFETCH(bool, filePopUp);

    QTemporaryDir source;
    QVERIFY(source.isValid());
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(MakeFile(source.filePath(name), 10));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source.path(), 3));
    if (selectedRow >= 0) {
        QModelIndex index = form->SourceFiles->model()->index(selectedRow, 0, form->SourceFiles->rootIndex());
        // Selects through the model, without a mouse press that could move the current entry or
        // open something.
        form->SourceFiles->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(form->SourceFiles->IsEntrySelected(selectedRow));
    }

    // The pointer rests on the first entry, selected or not.
    QWidget* viewport = form->SourceFiles->viewport();
    // visualRect() gives viewport coordinates, so the event goes to the viewport and not to the
    // list; only the global position has to be mapped.
    const QPoint at =
        form->SourceFiles->visualRect(form->SourceFiles->model()->index(0, 0, form->SourceFiles->rootIndex())).center();
    QContextMenuEvent request(keyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, at,
                              viewport->mapToGlobal(at));

    TPopupProbe probe;
    probe.expected = form->FilePopUp;
    // Has to be queued before sendEvent(): a menu run with exec() keeps that call from returning,
    // and the timer then fires inside the menu's event loop and closes it. Queued afterwards, it
    // would never be reached.
    QTimer::singleShot(0, form.get(), [&probe] { probe.Look(); });  // a menu run with exec()
    QApplication::sendEvent(viewport, &request);
    probe.Look();  // a menu opened with popup()
    QTRY_VERIFY(probe.seen);
    QCOMPARE(probe.filePopUp, filePopUp);
    // None of the rows selects entry 0, so false is expected each time: opening the menu must not
    // select the entry under the pointer.
    QCOMPARE(form->SourceFiles->IsEntrySelected(0), selectedRow == 0);  // the request selects nothing
}

void TestForm::folderChangeClearsSelection()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("A") && QDir(root.path()).mkdir("B"));
    for (const char* name : {"A/1.mp3", "A/2.mp3", "A/3.mp3", "B/4.mp3", "B/5.mp3"})
        QVERIFY(MakeFile(root.filePath(name), 10));
    auto form = ShowForm();
    QVERIFY(form);

    // The folders differ in their number of files, three and two, so the count also tells the new
    // listing from the old one.
    QVERIFY(OpenSourceFolder(*form, root.filePath("A"), 3));
    form->SelectAll1Click();
    QCOMPARE(SelectedEntries(*form), 3);

    QVERIFY(OpenSourceFolder(*form, root.filePath("B"), 2));
    QCOMPARE(SelectedEntries(*form), 0);
    QCOMPARE(form->SourceFiles->EntryCount(), 2);

    // Going back to A shows that its selection is gone for good and not kept for each folder.
    QVERIFY(OpenSourceFolder(*form, root.filePath("A"), 3));
    QCOMPARE(SelectedEntries(*form), 0);
}

void TestForm::selectAllKeepsOrderAndCurrentEntry()
{
    QTemporaryDir source;
    QVERIFY(source.isValid());
    // The number is padded to two digits, 7 giving "f07.txt", so sorting by name gives the order
    // of the numbers.
    for (int i = 0; i < 40; ++i)
        QVERIFY(MakeFile(source.filePath(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), 5));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source.path(), 40));

    QStringList before;
    for (int i = 0; i < 40; ++i)
        before << form->SourceFiles->EntryPath(i);
    // Entry 7 is made current and the list then scrolled away from it. A Select All that moved the
    // current entry or jumped back to it would show in the last two checks.
    const QModelIndex current = form->SourceFiles->model()->index(7, 0, form->SourceFiles->rootIndex());
    form->SourceFiles->setCurrentIndex(current);
    form->SourceFiles->scrollToBottom();
    const int scroll = form->SourceFiles->verticalScrollBar()->value();

    // Goes through the action, as the menu and the shortcut do, and not straight to
    // SelectAll1Click(), so the connection between them is tested too.
    form->SelectAll1->trigger();
    QCOMPARE(SelectedEntries(*form), 40);
    QStringList after;
    for (int i = 0; i < 40; ++i)
        after << form->SourceFiles->EntryPath(i);
    QCOMPARE(after, before);
    QCOMPARE(form->SourceFiles->currentIndex(), QPersistentModelIndex(current));
    QCOMPARE(form->SourceFiles->verticalScrollBar()->value(), scroll);
}

void TestForm::wholeCopyFromWindow()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkdir("src") && dir.mkdir("src/sub") && dir.mkdir("out"));
    const QString source = root.filePath("src");
    const QString out = root.filePath("out");
    const QStringList names = {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"};
    // The sizes run from 1000 to 6000 and the content follows the name, so a copy under the wrong
    // name cannot pass the comparison below.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(MakeFile(source + '/' + names[i], 1000 * (i + 1)));
    QVERIFY(MakeFile(source + "/leer.mp3", 0));      // deselected by the job
    QVERIFY(MakeFile(source + "/.hidden.mp3", 10));  // never listed
    QVERIFY(MakeFile(source + "/sub/g.mp3", 10));    // a selected folder gives its files
    QVERIFY(MakeFile(source + "/sub/.h.mp3", 10));   // but not its hidden ones

    auto form = ShowForm();
    QVERIFY(form);
    // Eight entries: the six songs, leer.mp3 and the folder sub. The hidden file is not among
    // them.
    QVERIFY(OpenSourceFolder(*form, source, 8));
    form->SelectAll1->trigger();
    QCOMPARE(SelectedEntries(*form), 8);
    form->DestDirs->SelectPath(out);
    QTRY_COMPARE(form->DestDirs->SelectedPath(), out);
    // The files add up to 21,010 bytes, so one disk of this size holds them and no Disk002 may
    // appear.
    form->Size->setCurrentIndex(2);  // 32 MB

    // "0" still typed with the focus inside: Alt+C must give the job 5.
    form->sTracks->setFocus();
    form->sTracks->selectAll();
    QTest::keyClicks(form->sTracks, QStringLiteral("0"));
    // Has to exist before the key is pressed, as the box comes up during the run and is to be
    // noted and closed without a user.
    TBoxRecorder boxes;
    QTest::keyClick(form->sTracks, Qt::Key_C, Qt::AltModifier);
    // A whole copy gets 20 seconds here, as the 5 that QTRY_COMPARE allows by default may be short
    // on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 20000);
    // The box of the deselected file comes after "Fertig"; then the run ends.
    QTRY_VERIFY(!form->JobRunning());

    QCOMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].caption, QStringLiteral("Informationen"));
    QCOMPARE(boxes.Boxes[0].icon, QMessageBox::Information);
    QCOMPARE(boxes.Boxes[0].text, QStringLiteral("1 File(s) wieder deselektiert.\nleer.mp3: leer"));
    QVERIFY(boxes.Boxes[0].closedByKey);

    // Seven copies: five in Album001 (001 to 005), 006 and 007 in Album002.
    const QMap<QString, QByteArray> written = Tree(out);
    QCOMPARE(written.size(), 7);
    // Captures the album, the running number and the source's name: "Disk001/Album002/006_f.mp3"
    // gives 2, 006 and f.mp3. A path of another form, such as a hidden file's, does not match and
    // fails the test.
    const QRegularExpression copyName(QStringLiteral("^Disk001/Album00([12])/(\\d{3})_([a-g]\\.mp3)$"));
    // A set, so that seven files on the disk also means seven different songs: one copied twice
    // would leave only six here.
    QSet<QString> copied;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const QRegularExpressionMatch match = copyName.match(it.key());
        QVERIFY2(match.hasMatch(), qPrintable(it.key()));
        const int number = match.captured(2).toInt();
        // With five tracks to an album, number 5 is still in the first one and 6 opens the second.
        // Which song gets which number is left open.
        QCOMPARE(match.captured(1).toInt(), number <= 5 ? 1 : 2);
        QVERIFY(number >= 1 && number <= 7);
        const QString folder = match.captured(3) == QLatin1String("g.mp3") ? source + "/sub" : source;
        QCOMPARE(it.value(), Content(folder + '/' + match.captured(3)));
        copied.insert(match.captured(3));
    }
    QCOMPARE(copied.size(), 7);
    QVERIFY(!QFileInfo::exists(out + "/Disk002"));

    // The selection left is exactly what was placed.
    for (int i = 0; i < form->SourceFiles->EntryCount(); ++i) {
        const QString name = QFileInfo(form->SourceFiles->EntryPath(i)).fileName();
        // Holds for the folder sub as well: each entry must be selected unless it is leer.mp3, the
        // one the job took out.
        QCOMPARE(form->SourceFiles->IsEntrySelected(i), name != QLatin1String("leer.mp3"));
    }
    // The bar ends full after the read-back, which runs it over the bytes.
    QCOMPARE(form->MyDone->maximum(), 1000);
    QCOMPARE(form->MyDone->value(), 1000);
    QVERIFY(form->Go->isEnabled());
    QCOMPARE(form->sTracks->text(), QStringLiteral("0"));  // the job read it, nobody changed it
}

// The run reads the list's names as the job spells paths: every name comes
// to its copy unchanged, whatever its letters.
void TestForm::namesAsTheFileSystemHasThem()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkdir("src") && dir.mkdir("out"));
    const QString source = root.filePath("src");
    const QString out = root.filePath("out");
    // Written with escapes, the composed and the decomposed accents stay different byte sequences,
    // and each has to come out in the form it went in.
    QStringList names{QStringLiteral("plain.mp3"),
                      QStringLiteral("\u00c4pfel und B\u00e4ume.mp3"),  // composed umlauts
                      QStringLiteral("Cafe\u0301.mp3"),                 // a decomposed accent
                      QStringLiteral("\U0001F3B5 Lied.mp3"),            // beyond 16 bits: a surrogate pair
                      QStringLiteral("\u65e5\u672c\u8a9e.mp3"),         // three bytes a letter in UTF-8
                      QStringLiteral("100 % sicher.mp3")};
#ifndef _WIN32
    names << QStringLiteral("back\\slash.mp3");  // a file name on Linux, a separator on Windows
#endif
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(MakeFile(source + '/' + names[i], 100 * (i + 1)), qPrintable(names[i]));

    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source, int(names.size())));
    form->SelectAll1->trigger();
    form->DestDirs->SelectPath(out);
    QTRY_COMPARE(form->DestDirs->SelectedPath(), out);
    form->Size->setCurrentIndex(2);  // 32 MB
    TBoxRecorder boxes;
    form->GoClick();
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 20000);
    // value(0) stands in for [0] because the message may be put together even when the check holds
    // and the list is empty.
    QVERIFY2(boxes.Boxes.isEmpty(), qPrintable(boxes.Boxes.value(0).text));

    const QMap<QString, QByteArray> written = Tree(out);
    // The album folder is optional here, since only the name counts:
    // "Disk001/Album001/002_plain.mp3" gives "plain.mp3". The last group takes everything after
    // the first underscore behind the number, spaces and backslashes included.
    const QRegularExpression copyName(QStringLiteral("^Disk001/(?:Album\\d{3}/)?\\d{3}_(.+)$"));
    QStringList copied;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const QRegularExpressionMatch match = copyName.match(it.key());
        QVERIFY2(match.hasMatch(), qPrintable(it.key()));
        QCOMPARE(it.value(), Content(source + '/' + match.captured(1)));
        copied << match.captured(1);
    }
    // The running numbers decide the order in the map, not the order of names, so both lists are
    // sorted before they are compared.
    copied.sort();
    names.sort();
    QCOMPARE(copied, names);
}

// "Free space at destination" onto a 1 MiB tmpfs: five files of 200,000
// bytes fit (49 pages of 4 KiB each), the other two stay selected; the next
// Copy, onto a 2 MiB stick, with the list untouched, takes all seven.
void TestForm::freeSpaceFillFromTheWindow()
{
    if (::geteuid() != 0)
        QSKIP("mounting the small medium needs root");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkdir("src") && dir.mkdir("stick") && dir.mkdir("stick2"));
    const QString source = root.filePath("src");
    const QString stick = root.filePath("stick");
    const QString stick2 = root.filePath("stick2");
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1M", "vantrel-test", stick}) != 0)
        QSKIP("mounting a tmpfs failed");
    // Declared after root, so it runs before root removes its folder, which cannot go while
    // something is mounted in it. It also runs when a check fails on the way.
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {stick}); });
    // The first mount has shown that mounting works here, so a failure now counts as an error and
    // no longer as a reason to skip.
    QCOMPARE(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2M", "vantrel-test", stick2}), 0);
    const auto unmount2 = qScopeGuard([&] { QProcess::execute("umount", {stick2}); });
    // In pages of 4 KiB: 1 MiB has 256, of which five files take 245, while a sixth would need
    // 294. 2 MiB has 512, and all seven files take 343.
    for (int i = 0; i < 7; ++i)
        QVERIFY(MakeFile(source + QStringLiteral("/t%1.mp3").arg(i), 200000));

    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source, 7));
    form->SelectAll1->trigger();
    form->DestDirs->SelectPath(stick);
    QTRY_COMPARE(form->DestDirs->SelectedPath(), stick);
    form->Size->setCurrentIndex(7);
    TBoxRecorder boxes;
    form->Go->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 20000);

    // What did not fit is said in the result, with no box to answer.
    QCOMPARE(boxes.Boxes.size(), 0);
    QVERIFY2(form->MyDone->format().contains(QStringLiteral(" kopiert, 2 passen nicht; ")),
             qPrintable(form->MyDone->format()));
    QCOMPARE(Tree(stick).size(), 5);
    // The run leaves the whole selection in place, the files without room included, so the second
    // Copy needs no new Select All.
    QCOMPARE(SelectedEntries(*form), 7);

    form->DestDirs->SelectPath(stick2);
    QTRY_COMPARE(form->DestDirs->SelectedPath(), stick2);
    // Status still reads "Fertig" from the first run, so waiting for that text would end at once.
    // The signal marks the end of the second run, and the spy has to be there before the click to
    // catch it.
    QSignalSpy finished(form.get(), &TForm1::RunFinished);
    form->Go->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(form->Status->text(), QStringLiteral("Fertig"));
    QCOMPARE(boxes.Boxes.size(), 0);
    QCOMPARE(Tree(stick2).size(), 7);
    QCOMPARE(SelectedEntries(*form), 7);
}

void TestForm::musicFilesOnly_data()
{
    QTest::addColumn<bool>("musicOnly");
    QTest::newRow("checked, as at start") << true;
    QTest::newRow("unchecked") << false;
}

// The two artist folders of a collection and a booklet beside them, all
// selected: the folders give their music alone while "Music files only" is
// checked, every file when it is not; the booklet, chosen by hand, comes along.
void TestForm::musicFilesOnly()
{
    QFETCH(bool, musicOnly);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkdir("src") && dir.mkdir("out"));
    const QString source = root.filePath("src");
    const QString out = root.filePath("out");
    MakeCollection(source.toStdString());
    QVERIFY(MakeFile(source + "/booklet.pdf", 300));
    QStringList expected = {QStringLiteral("booklet.pdf")};
    // Works out the result from the collection's own table: a file counts if it is music or if the
    // choice is off. Names with a leading dot are left out in both cases, as a folder does not
    // give its hidden files.
    for (const CollectionFile& file : kCollection) {
        const QString name = QFileInfo(QString::fromUtf8(file.Path)).fileName();
        if ((file.Music || !musicOnly) && !name.startsWith(u'.'))
            expected << name;
    }

    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source, 3));
    form->SelectAll1->trigger();
    form->DestDirs->SelectPath(out);
    QTRY_COMPARE(form->DestDirs->SelectedPath(), out);
    form->Size->setCurrentIndex(2);
    // Only the second row clicks; the first has to work with the state the window starts in.
    if (!musicOnly)
        QTest::mouseClick(form->MusicOnly, Qt::LeftButton);
    QCOMPARE(form->JobSettings().MusicOnly, musicOnly);
    TBoxRecorder boxes;
    form->Go->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 20000);
    QVERIFY2(boxes.Boxes.isEmpty(), qPrintable(boxes.Boxes.value(0).text));

    QStringList copied;
    const QMap<QString, QByteArray> written = Tree(out);
    // section() from field 1 on drops the number and keeps later underscores: "003_my_song.mp3"
    // gives "my_song.mp3".
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        copied << QFileInfo(it.key()).fileName().section(u'_', 1);
    copied.sort();
    expected.sort();
    QCOMPARE(copied, expected);
    const QString result = form->MyDone->toolTip();
    // Covers both rows at once: the result must end with the count of files passed over when the
    // choice is on, and must not when it is off.
    QCOMPARE(result.endsWith(QStringLiteral("; 14 andere Files übergangen")), musicOnly);
    QCOMPARE(SelectedEntries(*form), 3);
    QCOMPARE(form->MusicOnly->isChecked(), musicOnly);  // the choice stays for the next run
}

void TestForm::verifyCopiesChoice_data()
{
    QTest::addColumn<bool>("verify");
    QTest::newRow("checked, as at start") << true;
    QTest::newRow("unchecked") << false;
}

// The window's statuses of a whole run: "Prüfe die Kopien" after the flush
// while "Verify copies" is checked, none when it is not.
void TestForm::verifyCopiesChoice()
{
    QFETCH(bool, verify);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkdir("src") && dir.mkdir("out"));
    const QString source = root.filePath("src");
    const QString out = root.filePath("out");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        QVERIFY(MakeFile(source + '/' + name, 5000));

    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(form->Verify->isChecked());
    QVERIFY(OpenSourceFolder(*form, source, 3));
    form->SelectAll1->trigger();
    form->DestDirs->SelectPath(out);
    QTRY_COMPARE(form->DestDirs->SelectedPath(), out);
    form->Size->setCurrentIndex(2);
    form->Albums->setChecked(false);
    if (!verify)
        QTest::mouseClick(form->Verify, Qt::LeftButton);
    QCOMPARE(form->Verify->isChecked(), verify);
    QCOMPARE(form->JobSettings().Verify, verify);

    QStringList statuses;
    // Connected after the window is set up and before Go, so the list holds the texts of this run
    // alone. textChanged comes only when the text differs, so a status set twice in a row appears
    // once.
    connect(form->Status, &QLineEdit::textChanged, form.get(), [&](const QString& text) { statuses << text; });
    form->Go->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 20000);
    // The whole list is compared, so a status too many, missing or out of order fails. The two
    // rows may differ in the read-back's status alone.
    QStringList expected = {"Init", "Hole Fileinfos", "Init Filecopy", "Kopiere Files Disk 1",
                            "Schreibe auf das Medium"};
    if (verify)
        expected << QStringLiteral("Prüfe die Kopien");
    expected << "Fertig";
    QCOMPARE(statuses, expected);
    QCOMPARE(Tree(out).size(), 3);
    QCOMPARE(form->Verify->isChecked(), verify);  // the choice stays for the next run
}

void TestForm::copyWithoutSelectionWarns()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("out"));
    for (const char* name : {"x.wav", "y.wav"})
        QVERIFY(MakeFile(root.filePath(name), 100));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, root.path(), 3));  // out, x.wav, y.wav
    form->DestDirs->SelectPath(root.filePath("out"));
    QTRY_COMPARE(form->DestDirs->SelectedPath(), root.filePath("out"));

    // The box has to close with Escape as well, so that key is passed here; closedByKey below
    // shows that it did.
    TBoxRecorder boxes(Qt::Key_Escape);
    QTest::mouseClick(form->Go, Qt::LeftButton);
    // This run does not end with "Fertig", so the end of the job is awaited instead.
    QTRY_VERIFY(!form->JobRunning());

    QCOMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].caption, QStringLiteral("Warnung"));
    QCOMPARE(boxes.Boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes.Boxes[0].text, QStringLiteral("Zumindest ein File auswählen!"));
    QVERIFY(boxes.Boxes[0].modal);
    QVERIFY(boxes.Boxes[0].closedByKey);
    QCOMPARE(form->Status->text(), QStringLiteral("Kein File ausgewählt"));
    // Even without a file the bar ends full, at 1000 of 1000, where it stood at 0 of 100 after the
    // start.
    QCOMPARE(form->MyDone->maximum(), 1000);
    QCOMPARE(form->MyDone->value(), 1000);
    QVERIFY(form->Go->isEnabled());
    QVERIFY(Tree(root.filePath("out")).isEmpty());
}

void TestForm::goPressedEveryWay_data()
{
    QTest::addColumn<QString>("how");
    for (const char* how : {"mouse", "Alt+C", "Space", "Enter", "Return"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TestForm::goPressedEveryWay()
{
    QFETCH(QString, how);
    QTemporaryDir dest;
    QVERIFY(dest.isValid());
    auto form = ShowForm();
    QVERIFY(form);
    form->DestDirs->SelectPath(dest.path());
    QTRY_COMPARE(form->DestDirs->SelectedPath(), dest.path());
    // Puts the focus on a control other than Go, so that Alt+C has to reach the button from
    // elsewhere in the window.
    form->SourceDirs->setFocus();
    TBoxRecorder boxes;
    if (how == QLatin1String("mouse")) {
        QTest::mouseClick(form->Go, Qt::LeftButton);
    } else if (how == QLatin1String("Alt+C")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    } else {
        // Go is not a default button, which ControlTable() checks, so these keys press it only
        // while it has the focus.
        form->Go->setFocus();
        QTRY_VERIFY(form->Go->hasFocus());
        // Qt tells the two apart: Key_Enter is the one on the number pad, Key_Return the one of
        // the main block.
        const Qt::Key key = how == QLatin1String("Space") ? Qt::Key_Space
            : how == QLatin1String("Enter")               ? Qt::Key_Enter
                                                          : Qt::Key_Return;
        QTest::keyClick(form->Go, key);
    }
    // The empty list at start gives exactly the warning and its status.
    QTRY_COMPARE(form->Status->text(), QStringLiteral("Kein File ausgewählt"));
    QCOMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].caption, QStringLiteral("Warnung"));
    QCOMPARE(form->MyDone->maximum(), 1000);
    QVERIFY(form->Go->isEnabled());
}

namespace {
// Notes what Status and MyDone show each time they are painted.
class TPaintLog : public QObject {
public:
    // Stays off until the run starts, so that painting from setting up the window is not noted.
    bool recording = false;
    QStringList statusTexts;
    QList<int> progressValues;

protected:
    // Sees each event before the widget does, so it notes the text or value that is about to be
    // painted. It returns false in every case: true would swallow the event, and the widget would
    // not be painted at all.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (recording && event->type() == QEvent::Paint) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                statusTexts << edit->text();
            else if (auto* bar = qobject_cast<QProgressBar*>(watched))
                progressValues << bar->value();
        }
        return false;
    }
};
}  // namespace

void TestForm::runPaintsAtOnce()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("src") && QDir(root.path()).mkdir("out"));
    for (int i = 0; i < 20; ++i)
        QVERIFY(MakeFile(root.filePath(QStringLiteral("src/t%1.ogg").arg(i)), 50));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, root.filePath("src"), 20));
    form->SelectAll1Click();
    form->DestDirs->SelectPath(root.filePath("out"));
    QTRY_COMPARE(form->DestDirs->SelectedPath(), root.filePath("out"));

    // Every status the job repaints for is painted while the run goes on,
    // in the job's order; the bar is painted on its way up to its maximum.
    TPaintLog log;
    // log is declared after form and so goes first; Qt drops a destroyed object from the event
    // filters by itself, and nothing has to be removed by hand.
    form->Status->installEventFilter(&log);
    form->MyDone->installEventFilter(&log);
    log.recording = true;
    form->GoClick();
    // GoClick() has to return while the job still runs. The wait below then runs the event loop,
    // in which the widgets can be painted.
    QVERIFY(form->JobRunning());
    QTRY_VERIFY(!form->JobRunning());
    log.recording = false;

    QCOMPARE(form->Status->text(), QStringLiteral("Fertig"));
    qsizetype from = 0;
    for (const char* text : {"Hole Fileinfos", "Init Filecopy", "Kopiere Files Disk 1"}) {
        // Each search starts where the last text was found, which checks the order but allows
        // repeated paints and other texts in between. A result of -1 means that the text was never
        // painted or came too early.
        from = log.statusTexts.indexOf(QString::fromUtf8(text), from);
        QVERIFY2(from >= 0, text);
    }
    // A single paint could show the final state alone; at least two are needed to see the bar
    // move.
    QVERIFY2(log.progressValues.size() >= 2, qPrintable(QString::number(log.progressValues.size())));
    QVERIFY(log.progressValues.contains(20));
    QCOMPARE(Tree(root.filePath("out")).size(), 20);
}

// Where the system bus cannot be reached (as on CI, and here by the
// address set in main), the box stays greyed out and says why; a Copy ends
// as without it.
void TestForm::removalWithoutTheDiskService()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir("in") && QDir(root.path()).mkdir("out"));
    QVERIFY(MakeFile(root.filePath("in/a.mp3"), 1000));
    auto form = ShowForm();
    QVERIFY(form);
    const QString why = QStringLiteral(
        "Needs UDisks2, the system's disk service, which cannot be reached: Failed to connect to socket "
        "/nonexistent/vantrel-no-system-bus: No such file or directory");
    // The answer may come after the window is shown, so the text is waited for. The path in it is
    // the one that main() puts into the environment, so the two have to be changed together.
    QTRY_COMPARE(form->Eject->toolTip(), why);
    QVERIFY(!form->Eject->isEnabled());

    // setChecked() works on a greyed-out box, where a click would not. The run thus starts with
    // the removal chosen but impossible, and still has to end without a box.
    form->Eject->setChecked(true);  // checked at an earlier start of the service, say
    QVERIFY(OpenSourceFolder(*form, root.filePath("in"), 1));
    form->SelectAll1Click();
    form->DestDirs->SelectPath(root.filePath("out"));
    TBoxRecorder boxes;
    form->Go->click();
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(form->Status->text(), QStringLiteral("Fertig"));
    QVERIFY(boxes.Boxes.isEmpty());
}

int main(int argc, char* argv[])
{
    // A system bus of our own: none at all.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-no-system-bus");
    // Comes after the variable is set, because the address is read when the system bus is first
    // used, and the application or its windows may do that.
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestForm test;
    // Returns the number of failed tests as the exit code, so 0 means that none failed. One
    // application object serves the whole run.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
