#pragma once
// What the shell views offer on a file or folder: our context menu (Open,
// Rename, Properties), the read-only properties dialog, opening with the
// desktop's associated program, and the box for a failed rename.

#include <QDialog>
#include <QMenu>
#include <QString>

class QAction;
class QFileInfo;
class QLabel;

// The context menu of one file or folder. It opens without blocking
// (popup); a test finds it as QApplication::activePopupWidget(). "Neuer
// Ordner" makes a folder in the folder the view names for it.
class TShellItemMenu : public QMenu {
    Q_OBJECT
public:
    explicit TShellItemMenu(QWidget* parent);

    // Shows the menu of path at globalPos; Rename is offered when canRename,
    // "Neuer Ordner" when newFolderIn names a folder.
    void Popup(const QString& path, bool canRename, const QPoint& globalPos, const QString& newFolderIn = {});
    QString Path() const { return m_path; }
    QString NewFolderIn() const { return m_newFolderIn; }

    QAction* OpenAction() const { return m_open; }
    QAction* RenameAction() const { return m_rename; }
    QAction* NewFolderAction() const { return m_newFolder; }
    QAction* PropertiesAction() const { return m_properties; }

signals:
    void RenameRequested();
    void NewFolderRequested(const QString& folder);

private:
    QString m_path;
    QString m_newFolderIn;
    QAction* m_open;
    QAction* m_rename;
    QAction* m_newFolder;
    QAction* m_properties;
};

// Name, folder, size, type and date of one file or folder; read-only.
class TShellPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TShellPropertiesDialog(const QString& path, QWidget* parent);
    QString Path() const { return m_path; }

private:
    QString m_path;
};

// The type of a file or folder as the dialog names it: "Dateiordner",
// "Laufwerk" for a root, "MP3-Datei" by the suffix, "Datei" without one.
QString ShellTypeName(const QFileInfo& info);

// Opens path with the program the desktop associates with it, through
// QDesktopServices (never a shell command line).
void OpenShellItem(const QString& path);

// Shows the properties of path without blocking; the dialog deletes itself
// when closed.
TShellPropertiesDialog* ShowShellProperties(const QString& path, QWidget* parent);

// The error box of a refused rename, with the system's reason where there
// is one, shown once the event loop runs again (not inside the editor's
// commit, which a modal box would re-enter).
void ReportRenameFailed(QObject* context, const QString& newName, const QString& reason = {});
