#pragma once
// Our stand-in for the shell's folder tree and file list, on QFileSystemModel.
// The top node of each tree is the computer ("Computer"); its children are the
// places a person calls drives here: the home folder and the mounted real file
// systems.

#include <QString>
#include <QTreeView>

class QMenu;

// Display name of the computer node; also the text the job gets for it.
inline const QString ComputerName = QStringLiteral("Computer");

// SourceDirs, DestDirs: folders only, no hidden folders, natural name order.
class TShellTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TShellTreeView(QWidget* parent = nullptr);

    // Full path of the selected folder, ComputerName for the computer node,
    // and the empty text when nothing is selected.
    QString SelectedPath() const;

    // Selects the node of path (expanding its ancestors); an empty path
    // selects the computer node.
    void SelectPath(const QString& path);

signals:
    // A folder was selected, by the user or by SelectPath; empty for the
    // computer node.
    void FolderSelected(const QString& path);
};

// SourceFiles: files only (no folders, no hidden files) of one folder, in a
// details view sorted by name, several entries selectable. Entry access is
// O(1) per call whatever the selection looks like, so the job's walk over
// 20,000 entries stays linear.
class TShellListView : public QTreeView {
    Q_OBJECT
public:
    explicit TShellListView(QWidget* parent = nullptr);

    // Shows the files of path with nothing selected; empty shows nothing.
    void SetFolder(const QString& path);
    QString Folder() const;

    int EntryCount() const;
    bool IsEntrySelected(int index) const;
    QString EntryPath(int index) const;  // full path of the entry at index
    void DeselectEntry(int index);       // the entry stays in the list
    void SelectAllEntries();             // keeps order, scroll position and current entry

    // The menu a context-menu request opens when no entry is selected.
    void SetEmptyMenu(QMenu* menu);

signals:
    // The list moved to another folder by itself (Backspace to the parent).
    void FolderChanged(const QString& path);

private:
    QString m_folder;
    QMenu* m_emptyMenu = nullptr;
};

// SourceDirs hands its selected folder to SourceFiles, and SourceFiles'
// own moves select the folder in SourceDirs.
void BindShellViews(TShellTreeView* tree, TShellListView* list);
