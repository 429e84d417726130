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
// (popup); a test finds it as QApplication::activePopupWidget().
class TShellItemMenu : public QMenu {
    Q_OBJECT
public:
    explicit TShellItemMenu(QWidget* parent);

    // Shows the menu of path at globalPos; Rename is offered when canRename.
    void Popup(const QString& path, bool canRename, const QPoint& globalPos);
    QString Path() const { return m_path; }

    QAction* OpenAction() const { return m_open; }
    QAction* RenameAction() const { return m_rename; }
    QAction* PropertiesAction() const { return m_properties; }

signals:
    void RenameRequested();

private:
    QString m_path;
    QAction* m_open;
    QAction* m_rename;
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

// The error box of a refused rename, shown once the event loop runs again
// (not inside the editor's commit, which a modal box would re-enter).
void ReportRenameFailed(QObject* context, const QString& newName);
