#include "AccessibleNames.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "MainWindow.h"
#include "ShellViews.h"
#include "SpinEdit.h"

namespace {

void Name(QWidget* control, const QString& name, const QString& description = {})
{
    control->setAccessibleName(name);
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

// Qt presents a top-level plain widget as a mere pane; the main window is a
// window (a frame on the accessibility bus), which screen readers announce
// by its title.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TForm1") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

void NameControls(TForm1& form)
{
    static const bool installed = (QAccessible::installFactory(MainWindowAccessible), true);
    Q_UNUSED(installed);

    // The group boxes' titles carry spaces for the frame; their names do not.
    Name(form.GroupBox1, TForm1::tr("Source"));
    Name(form.GroupBox2, TForm1::tr("Destination"));
    Name(form.SourceDirs, TForm1::tr("Source folders"),
         TForm1::tr("The folder chosen here shows its files in the file list."));
    Name(form.SourceFiles, TForm1::tr("Source files"),
         TForm1::tr("Select the files to copy from; Ctrl+A selects all of them."));
    Name(form.DestDirs, TForm1::tr("Destination folder"),
         TForm1::tr("The disk folders Disk001, Disk002 and so on are made in the folder chosen here."));
    Name(form.Size, TForm1::tr("Medium"), TForm1::tr("Each disk folder is filled up to the capacity of this medium."));
    // On Linux, Qt names a drop-down by its current text and leaves the name
    // to the label tied to it; the window shows none, so an unseen one does.
    auto* sizeLabel = new QLabel(TForm1::tr("Medium"), form.Size->parentWidget());
    sizeLabel->setObjectName(QStringLiteral("lSize"));
    sizeLabel->setBuddy(form.Size);
    sizeLabel->hide();
    Name(form.Go, TForm1::tr("Copy"), TForm1::tr("Copies a random selection of the selected files into disk folders."));
    Name(form.Status, TForm1::tr("Status"), TForm1::tr("What Vantrel is doing."));
    Name(form.MyDone, TForm1::tr("Progress"), TForm1::tr("How much of the copy is done."));
    Name(form.Albums, TForm1::tr("Make Albums every"),
         TForm1::tr("Groups the copies of each disk folder into album folders of the number of tracks "
                    "set beside it."));
    Name(form.sTracks, TForm1::tr("Tracks per album"));
    Name(form.MusicOnly, TForm1::tr("Music files only"),
         TForm1::tr("A selected folder gives only the music files below it; files selected one by one are "
                    "always copied."));
    Name(form.Eject, TForm1::tr("Safely remove when done"),
         TForm1::tr("After a Copy that ends \"Fertig\", the destination's medium is unmounted and switched off, so "
                    "it can be pulled."));
    Name(form.lTracks, TForm1::tr("Tracks."));
    // "Make Albums every [5] Tracks." reads as one sentence; the label after
    // the field names it for assistive technology.
    form.lTracks->setBuddy(form.sTracks);
}
