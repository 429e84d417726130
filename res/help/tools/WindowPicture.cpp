// Makes the help's picture of the window from the real window: Vantrel's
// main window in one language, as on one system, in the middle of a Copy,
// with its controls numbered as the help's main topic explains them. The
// help build runs it for every help file, so the picture shows the window
// as it is.
//
//     window-picture <de|en> <linux|windows> <window.png>
//
// The trees show a small made-up computer (a home folder or drive C:, and a
// stick), not the machine the build runs on.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QProgressBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "ComputerModel.h"
#include "Drives.h"
#include "Languages.h"
#include "MainWindow.h"
#include "ShellViews.h"
#include "UDisks.h"  // the tool runs on the build machine, Linux

namespace {

const QColor kCallout(0xC8, 0x2A, 0x2A);

// The music of the picture: names and sizes in MiB.
const struct {
    const char* name;
    double mebibytes;
    bool selected;
} kTracks[] = {
    {"Anthem.mp3", 5.2, true},      {"Blue Hour.mp3", 4.8, true},      {"Coastline.mp3", 6.1, true},
    {"Driftwood.mp3", 3.9, false},  {"Ember.mp3", 7.3, true},          {"Fjord.mp3", 5.5, true},
    {"Glasshouse.mp3", 4.4, false}, {"Harbour Lights.mp3", 6.7, true}, {"Islands.mp3", 5.0, true},
    {"Lantern.mp3", 4.1, true},
};

bool MakeFolders(const QDir& root, const QStringList& paths)
{
    for (const QString& path : paths)
        if (!root.mkpath(path))
            return false;
    return true;
}

// The tracks as files of their sizes (sparse: nothing is written), all of
// one date, so the picture is the same from build to build.
bool MakeTracks(const QString& folder)
{
    const QDateTime date(QDate(2026, 5, 14), QTime(18, 42));
    for (const auto& track : kTracks) {
        QFile file(QDir(folder).filePath(QString::fromUtf8(track.name)));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(track.mebibytes * 1024 * 1024))
            || !file.setFileTime(date, QFileDevice::FileModificationTime)) {
            return false;
        }
    }
    return true;
}

void Callout(QPainter& p, QPoint at, int number)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kCallout);
    p.drawEllipse(at, 10, 10);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(at.x() - 10, at.y() - 10, 20, 20), Qt::AlignCenter, QString::number(number));
}

// Where a control's number goes: inside the lower right corner of a tall
// control; inside the right end of a flat one that reaches the window's
// edge (the status and the bar); before one in the window's corner; else to
// the right of what a flat one shows (a check box's text may end well before
// its box does, and the next control follows there).
enum class TPlace { InsideCorner, InsideEnd, Before, After };

QPoint CalloutPlace(const QWidget& form, const QWidget& control, TPlace place)
{
    const QRect r(control.mapTo(&form, QPoint(0, 0)), control.size());
    const bool checkBox = qobject_cast<const QCheckBox*>(&control) != nullptr;
    const int shown = checkBox ? std::min(r.width(), control.sizeHint().width()) : r.width();
    switch (place) {
    case TPlace::InsideCorner: return {r.right() - 14, r.bottom() - 14};
    case TPlace::InsideEnd: return {r.right() - 14, r.center().y()};
    case TPlace::Before: return {r.left() - 14, r.center().y()};
    case TPlace::After: break;
    }
    return {r.left() + shown + 14, r.center().y()};
}

bool Wait(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 4 || (std::strcmp(argv[2], "linux") != 0 && std::strcmp(argv[2], "windows") != 0)) {
        std::fprintf(stderr, "usage: window-picture <de|en> <linux|windows> <window.png>\n");
        return 2;
    }
    // No screen, the scale of the layout, and no desktop's settings; the
    // locale of the language, for the dates and sizes the file list writes
    // in the system's locale.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("LC_ALL", std::strcmp(argv[1], "de") == 0 ? "de_DE.UTF-8" : "en_US.UTF-8");
    qunsetenv("LANGUAGE");
    QApplication application(argc, argv);
    const bool windows = std::strcmp(argv[2], "windows") == 0;
    const TTranslations translations(QString::fromLatin1(argv[1]));
    if (translations.Language().isEmpty()) {
        std::fprintf(stderr, "window-picture: no catalogue for %s\n", argv[1]);
        return 1;
    }
    // The classic Windows look for the Windows help; the desktop's for Linux.
    if (windows)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));

    QTemporaryDir computer;
    const QDir root(computer.path());
    const QString music = windows ? QStringLiteral("c/Music") : QStringLiteral("home/Music");
    if (!computer.isValid()
        || !MakeFolders(root,
                        {music + QStringLiteral("/Studio"), music + QStringLiteral("/Live"),
                         QStringLiteral("stick/CD Images"), QStringLiteral("stick/Documents")})
        || !MakeTracks(root.filePath(music + QStringLiteral("/Studio")))) {
        std::fprintf(stderr, "window-picture: cannot make the sample files in %s\n", qPrintable(computer.path()));
        return 1;
    }
    QList<TComputerPlace> places;
    if (windows) {
        places = {{root.filePath(QStringLiteral("c")), DriveDisplayName({QChar(u'C'), TDriveInfo::Fixed, QString()}),
                   false, TShellIconKind::Drive},
                  {root.filePath(QStringLiteral("stick")),
                   DriveDisplayName({QChar(u'E'), TDriveInfo::Removable, QStringLiteral("STICK")}), false,
                   TShellIconKind::RemovableDrive}};
    } else {
        places = {
            {root.filePath(QStringLiteral("home")), QStringLiteral("anna"), true, TShellIconKind::Drive},
            {root.filePath(QStringLiteral("stick")), QStringLiteral("STICK"), false, TShellIconKind::RemovableDrive}};
    }

    TForm1 form;
    form.SourceDirs->ComputerModel()->SetPlaces(places);
    form.DestDirs->ComputerModel()->SetPlaces(places);
    form.show();
    // Active, with the focus in the file list: the selection as a user
    // sees it while choosing files, not greyed.
    QApplication::setActiveWindow(&form);
    const QString studio = root.filePath(music + QStringLiteral("/Studio"));
    form.SourceDirs->SelectPath(studio);
    form.DestDirs->SelectPath(root.filePath(QStringLiteral("stick/CD Images")));
    const int tracks = int(std::size(kTracks));
    if (!Wait([&] { return form.SourceFiles->IsLoaded() && form.SourceFiles->EntryCount() == tracks; })) {
        std::fprintf(stderr, "window-picture: the file list did not show the sample files\n");
        return 1;
    }
    // The type column is filled by the model's own thread.
    const QAbstractItemModel* list = form.SourceFiles->model();
    Wait([&] { return !list->index(0, 2, form.SourceFiles->rootIndex()).data().toString().isEmpty(); });
    // The drives are named by the disk service once it has answered (here:
    // by their folders, as it cannot be asked); the picture's made-up
    // computer keeps the names it was given.
    Wait([] { return TUDisks::Instance()->Answered(); });
    form.SourceDirs->ComputerModel()->SetPlaces(places);
    form.DestDirs->ComputerModel()->SetPlaces(places);
    form.SourceFiles->SelectAllEntries();
    for (int i = 0; i < tracks; ++i)
        if (!kTracks[i].selected)
            form.SourceFiles->DeselectEntry(i);

    form.SourceFiles->setFocus(Qt::OtherFocusReason);

    // A Copy under way, as the job shows it.
    form.ShowStatus(TJobText::Words("Kopiere Files Disk %1", {TJobText::Number(2)}));
    form.SetProgressMax(100);
    form.SetProgressPosition(37);
    const TJobText done = TJobText::Words(
        "%1/%2 Files, %3/%4",
        {TJobText::Number(126), TJobText::Number(340), TJobText::Number(412), TJobText::Verbatim("1300 MB")});
    form.ShowProgressText(done + TJobText::Verbatim(", ") + TJobText::Words("noch %1 min", {TJobText::Number(2)}), "");
    QTest::qWait(50);

    QImage image = form.grab().toImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Callout(p, CalloutPlace(form, *form.SourceDirs, TPlace::InsideCorner), 1);
    Callout(p, CalloutPlace(form, *form.SourceFiles, TPlace::InsideCorner), 2);
    Callout(p, CalloutPlace(form, *form.DestDirs, TPlace::InsideCorner), 3);
    Callout(p, CalloutPlace(form, *form.Size, TPlace::After), 4);
    Callout(p, CalloutPlace(form, *form.Go, TPlace::After), 5);
    Callout(p, CalloutPlace(form, *form.Status, TPlace::InsideEnd), 6);
    Callout(p, CalloutPlace(form, *form.MyDone, TPlace::InsideEnd), 7);
    Callout(p, CalloutPlace(form, *form.lTracks, TPlace::After), 8);
    Callout(p, CalloutPlace(form, *form.Verify, TPlace::After), 9);
    Callout(p, CalloutPlace(form, *form.MusicOnly, TPlace::After), 10);
    Callout(p, CalloutPlace(form, *form.Eject, TPlace::Before), 11);
    p.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "window-picture: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
