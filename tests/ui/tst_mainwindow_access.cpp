// The main window as assistive technology and a user at another scale see it:
// every control reached through the window's accessible tree has its role and
// name (and a description where its purpose is not plain), the label after
// the tracks field names that field and tells its value and range, and the
// closed medium box and the check boxes show their captions whole, the bar a
// run's result (CTest runs these at scale 1 and 2).

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionProgressBar>

#include "MainWindowFixture.h"
#include "MediumBox.h"
#include "SpinEdit.h"

namespace {

// Every accessible interface below root, depth first.
void Walk(QAccessibleInterface* root, QList<QAccessibleInterface*>& found)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        found.append(child);
        Walk(child, found);
    }
}

// The name a screen reader gives a control: its own, or for a drop-down,
// whose name Qt on Linux fills with the current text, its label's.
QString ReaderName(QAccessibleInterface* control)
{
    if (control->role() == QAccessible::ComboBox) {
        // The group box around it counts as a label too; the field's own is a QLabel.
        for (const auto& [label, relation] : control->relations(QAccessible::Label))
            if (label->role() == QAccessible::StaticText)
                return label->text(QAccessible::Name);
    }
    return control->text(QAccessible::Name);
}

}  // namespace

class TestMainWindowAccess : public QObject {
    Q_OBJECT
private slots:
    void everyControlHasRoleAndName_data();
    void everyControlHasRoleAndName();
    void noNamelessControl();
    void labelNamesTheTracksField();
    void tracksFieldTellsItsValueAndRange();
    void closedMediumBoxShowsWholeCaptions();
    void checkBoxCaptionsShowWhole_data();
    void checkBoxCaptionsShowWhole();
    void resultFitsTheBar_data();
    void resultFitsTheBar();
};

void TestMainWindowAccess::everyControlHasRoleAndName_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("described");
    QTest::addRow("SourceDirs") << "SourceDirs" << int(QAccessible::Tree) << "Source folders" << true;
    QTest::addRow("SourceFiles") << "SourceFiles" << int(QAccessible::Tree) << "Source files" << true;
    QTest::addRow("DestDirs") << "DestDirs" << int(QAccessible::Tree) << "Destination folder" << true;
    QTest::addRow("Size") << "Size" << int(QAccessible::ComboBox) << "Medium" << true;
    QTest::addRow("Go") << "Go" << int(QAccessible::Button) << "Copy" << true;
    QTest::addRow("Status") << "Status" << int(QAccessible::EditableText) << "Status" << true;
    QTest::addRow("MyDone") << "MyDone" << int(QAccessible::ProgressBar) << "Progress" << true;
    QTest::addRow("Albums") << "Albums" << int(QAccessible::CheckBox) << "Make Albums every" << true;
    QTest::addRow("sTracks") << "sTracks" << int(QAccessible::SpinBox) << "Tracks per album" << false;
    QTest::addRow("MusicOnly") << "MusicOnly" << int(QAccessible::CheckBox) << "Music files only" << true;
    QTest::addRow("lTracks") << "lTracks" << int(QAccessible::StaticText) << "Tracks." << false;
    QTest::addRow("GroupBox1") << "GroupBox1" << int(QAccessible::Grouping) << "Source" << false;
    QTest::addRow("GroupBox2") << "GroupBox2" << int(QAccessible::Grouping) << "Destination" << false;
}

void TestMainWindowAccess::everyControlHasRoleAndName()
{
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, described);
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QVERIFY(window);
    QList<QAccessibleInterface*> all;
    Walk(window, all);
    // Found as a screen reader finds it: through the tree, by role and name.
    QAccessibleInterface* found = nullptr;
    for (QAccessibleInterface* candidate : all)
        if (candidate->role() == QAccessible::Role(role) && ReaderName(candidate) == name)
            found = candidate;
    QVERIFY2(found, qPrintable(QStringLiteral("no %1 named '%2' in the tree").arg(role).arg(name)));
    QCOMPARE(found->object()->objectName(), object);
    if (described)
        QVERIFY(!found->text(QAccessible::Description).isEmpty());
}

void TestMainWindowAccess::noNamelessControl()
{
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    // Every widget of ours that the user can see has a name.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || !widget->isVisibleTo(form.get())
            || widget->objectName().startsWith(u"qt_"))
            continue;
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(control);
        QVERIFY2(!ReaderName(control).trimmed().isEmpty(), qPrintable(widget->objectName()));
    }
}

void TestMainWindowAccess::labelNamesTheTracksField()
{
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    QCOMPARE(form->lTracks->buddy(), form->sTracks);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(form->sTracks);
    bool labelled = false;
    for (const auto& [other, relation] : field->relations(QAccessible::Label))
        labelled = labelled || other->object() == form->lTracks;
    QVERIFY(labelled);
    // The medium box's label names it, though the window does not show it.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(form->Size);
    QStringList labels;
    for (const auto& [other, relation] : box->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    QVERIFY2(labels.contains(QStringLiteral("Medium")), qPrintable(labels.join(u',')));
    QCOMPARE(ReaderName(box), QStringLiteral("Medium"));
}

void TestMainWindowAccess::tracksFieldTellsItsValueAndRange()
{
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(form->sTracks)->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 5);
    QCOMPARE(value->minimumValue().toInt(), 5);
    QCOMPARE(value->maximumValue().toInt(), 50);
    QCOMPARE(value->minimumStepSize().toInt(), 1);
    form->sTracks->SetValue(12);
    QCOMPARE(value->currentValue().toInt(), 12);
    // A screen reader may set it too, within the range.
    value->setCurrentValue(80);
    QCOMPARE(form->sTracks->Value(), 50);
}

void TestMainWindowAccess::closedMediumBoxShowsWholeCaptions()
{
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    auto* box = qobject_cast<TMediumBox*>(form->Size);
    QVERIFY(box);
    QCOMPARE(box->count(), 8);
    for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        const QString caption = box->Caption(i);
        const int width = box->fontMetrics().horizontalAdvance(caption);
        QVERIFY2(width <= box->CaptionRoom(),
                 qPrintable(QStringLiteral("'%1' takes %2 of %3 pixels at scale %4")
                                .arg(caption)
                                .arg(width)
                                .arg(box->CaptionRoom())
                                .arg(box->devicePixelRatio())));
        // The list and assistive technology keep the long form.
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value), box->itemText(i));
    }
    QCOMPARE(box->itemText(7), QStringLiteral("Free space at destination"));
    QCOMPARE(box->Caption(7), QStringLiteral("Free space"));
    QCOMPARE(box->Caption(0), QStringLiteral("74 min / 650 MB"));
}

void TestMainWindowAccess::checkBoxCaptionsShowWhole_data()
{
    QTest::addColumn<QString>("object");
    for (const char* name : {"Albums", "Verify", "MusicOnly"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindowAccess::checkBoxCaptionsShowWhole()
{
    QFETCH(QString, object);
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    auto* box = form->findChild<QCheckBox*>(object);
    QVERIFY(box);
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const int room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    const int needed = box->fontMetrics().horizontalAdvance(box->text().trimmed());
    QVERIFY2(needed <= room,
             qPrintable(QStringLiteral("'%1' takes %2 of %3 pixels at scale %4")
                            .arg(box->text())
                            .arg(needed)
                            .arg(room)
                            .arg(box->devicePixelRatio())));
    // Each box keeps its row clear of the others.
    for (QCheckBox* other : form->GroupBox2->findChildren<QCheckBox*>())
        QVERIFY2(other == box || !other->geometry().intersects(box->geometry()), qPrintable(other->objectName()));
}

void TestMainWindowAccess::resultFitsTheBar_data()
{
    // The font, as the window has it or from Wine's copies of the classic
    // faces (8 pt): the design's and Windows' dialog font.
    QTest::addColumn<QString>("fontFile");
    QTest::addRow("the window's font") << QString();
    QTest::addRow("MS Sans Serif 8") << QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
    QTest::addRow("Tahoma 8") << QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
}

// The result of a run is read whole in the bar: long counts, every part.
void TestMainWindowAccess::resultFitsTheBar()
{
    QFETCH(QString, fontFile);
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    if (!fontFile.isEmpty()) {
        if (!QFile::exists(fontFile))
            QSKIP(qPrintable(fontFile + QStringLiteral(" is not installed (fonts-wine)")));
        const int id = QFontDatabase::addApplicationFont(fontFile);
        QVERIFY(id >= 0);
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0), 8);
        form->setFont(font);
    }
    const QStringList results = {
        QStringLiteral("149 Files, 1 Disk, 15 Alben, 498 MB kopiert; 8 MB frei"),
        QStringLiteral("1277 Files, 1 Disk, 256 Alben, 14998 MB kopiert, 1511 passen nicht; 18 MB frei"),
        QStringLiteral("277 Files, 1 Disk, 56 Alben, 1498 MB kopiert, 151 passen nicht; 8 MB frei; 35 andere Files "
                       "übergangen"),
        QStringLiteral("12345 Files, 183 Disks, 2469 Alben, 123456 MB kopiert, 12 nicht"),
    };
    for (const QString& result : results) {
        form->ShowResult(TJobText::Verbatim(result.toStdString()));
        QStyleOptionProgressBar option;
        option.initFrom(form->MyDone);
        option.rect = form->MyDone->rect();
        const QRect room = form->MyDone->style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, form->MyDone);
        const int width = form->MyDone->fontMetrics().horizontalAdvance(form->MyDone->text());
        QCOMPARE(form->MyDone->text(), result);
        QVERIFY2(width <= room.width(),
                 qPrintable(QStringLiteral("'%1' takes %2 of %3 pixels in %4 at scale %5")
                                .arg(result)
                                .arg(width)
                                .arg(room.width())
                                .arg(form->MyDone->font().family())
                                .arg(form->devicePixelRatio())));
    }
}

QTEST_MAIN(TestMainWindowAccess)
#include "tst_mainwindow_access.moc"
