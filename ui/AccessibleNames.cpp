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
    Name(form.GroupBox1, QStringLiteral("Source"));
    Name(form.GroupBox2, QStringLiteral("Destination"));
    Name(form.SourceDirs, QStringLiteral("Source folders"),
         QStringLiteral("The folder chosen here shows its files in the file list."));
    Name(form.SourceFiles, QStringLiteral("Source files"),
         QStringLiteral("Select the files to copy from; Ctrl+A selects all of them."));
    Name(form.DestDirs, QStringLiteral("Destination folder"),
         QStringLiteral("The disk folders Disk001, Disk002 and so on are made in the folder chosen here."));
    Name(form.Size, QStringLiteral("Medium"),
         QStringLiteral("Each disk folder is filled up to the capacity of this medium."));
    // On Linux, Qt names a drop-down by its current text and leaves the name
    // to the label tied to it; the window shows none, so an unseen one does.
    auto* sizeLabel = new QLabel(QStringLiteral("Medium"), form.Size->parentWidget());
    sizeLabel->setObjectName(QStringLiteral("lSize"));
    sizeLabel->setBuddy(form.Size);
    sizeLabel->hide();
    Name(form.Go, QStringLiteral("Copy"),
         QStringLiteral("Copies a random selection of the selected files into disk folders."));
    Name(form.Status, QStringLiteral("Status"), QStringLiteral("What Vantrel is doing."));
    Name(form.MyDone, QStringLiteral("Progress"), QStringLiteral("How much of the copy is done."));
    Name(form.Albums, QStringLiteral("Make Albums every"),
         QStringLiteral("Groups the copies of each disk folder into album folders of the number of tracks "
                        "set beside it."));
    Name(form.sTracks, QStringLiteral("Tracks per album"));
    Name(form.MusicOnly, QStringLiteral("Music files only"),
         QStringLiteral("A selected folder gives only the music files below it; files selected one by one are "
                        "always copied."));
    Name(form.Eject, QStringLiteral("Safely remove when done"),
         QStringLiteral("After a Copy that ends \"Fertig\", the destination's medium is unmounted and switched off, so "
                        "it can be pulled."));
    Name(form.lTracks, QStringLiteral("Tracks."));
    // "Make Albums every [5] Tracks." reads as one sentence; the label after
    // the field names it for assistive technology.
    form.lTracks->setBuddy(form.sTracks);
}
