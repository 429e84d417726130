#pragma once
// Our stand-in for the shell's folder tree and file list, on QFileSystemModel.
// The top node of each tree is the computer ("Computer"); its children are the
// places a person calls drives here: the home folder and the mounted real file
// systems.

#include "ShellIconProvider.h"
#include <QHash>
#include <QPair>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QItemSelection;
class QMenu;
class TComputerModel;
class TShellFsModel;
class TShellItemMenu;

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
    // selects the computer node. A path that is no existing folder changes
    // nothing.
    void SelectPath(const QString& path);

    TComputerModel* ComputerModel() const { return m_model; }
    TShellItemMenu* ItemMenu() const { return m_itemMenu; }

    // "Neuer Ordner": makes "Neuer Ordner" ("Neuer Ordner (2)", ...) in
    // folder, selects it and opens its name for editing. A refusal is shown
    // in the error box with the system's reason.
    void NewFolderIn(const QString& folder);

    // Also sideways: Qt scrolls to the column's start, while a deep
    // folder's name lies further right.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Selects path, a folder just made, and opens its name for editing.
    void EditNewFolder(const QString& path);

signals:
    // A folder was selected, by the user or by SelectPath; empty for the
    // computer node. When the volume that held the selected folder goes
    // away, the computer node is selected and told.
    void FolderSelected(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    bool viewportEvent(QEvent* event) override;

private:
    void FitColumn(const QModelIndex& index);  // as wide as the view and the row of index
    void OnSelectionChanged();
    void RestoreHeld();  // selects the held folder again once the model lists it

    TComputerModel* m_model;
    TShellItemMenu* m_itemMenu;
    QPersistentModelIndex m_menuIndex;
    QString m_lastPath;                    // what FolderSelected last told
    QString m_holdPath;                    // selected folder whose node left although it still exists
    QPair<QString, QString> m_lastRename;  // old and new path of the last folder renamed
};

// The names of a list's entries in displayed order, and the same names in
// UTF-8, packed one after the other: a run reads every selected name on its
// own thread, and the model's strings lie scattered over the heap, a cache
// miss each, where the packed ones are read in order.
struct TEntryNames {
    std::vector<QString> Names;
    std::string Utf8;
    std::vector<std::size_t> Utf8Ends;  // where each name ends in Utf8

    void Append(const QString& name);
    std::size_t Count() const { return Names.size(); }
    std::string_view Utf8Name(std::size_t row) const
    {
        const std::size_t begin = row == 0 ? 0 : Utf8Ends[row - 1];
        return std::string_view(Utf8).substr(begin, Utf8Ends[row] - begin);
    }
};

// SourceFiles: the folders and files (no hidden ones) of one folder, folders
// first, in a details view sorted by name, several entries selectable; a
// folder opens in the list. Entry access is
// O(1) per call whatever the selection looks like, so the job's walk over
// 20,000 entries stays linear. After DeselectEntry, selectionModel() catches
// up when the list next handles an event, paints or changes its selection;
// IsEntrySelected is always current.
class TShellListView : public QTreeView {
    Q_OBJECT
public:
    explicit TShellListView(QWidget* parent = nullptr);
    ~TShellListView() override;

    // Shows the files of path with nothing selected; empty shows nothing
    // (the computer node). The folder already shown is kept as it is.
    void SetFolder(const QString& path);
    QString Folder() const;

    // Reads the folder again (F5), keeping the selection, the current entry
    // and the scroll position by name where the entries still exist.
    void Reload();

    // True once the files of the folder have all been read.
    bool IsLoaded() const { return m_loaded; }

    // Entries in the list's displayed (sorted) order; an index out of range
    // is not selected, has the empty path and is ignored by DeselectEntry.
    int EntryCount() const;
    bool IsEntrySelected(int index) const;
    QString EntryPath(int index) const;  // full path of the entry at index
    void DeselectEntry(int index);       // the entry stays in the list
    // Deselects the entry whose full path is path, wherever it stands now;
    // nothing when the list does not show it (any more).
    void DeselectPath(const QString& path);
    // Changes whenever the entries' rows may have changed (another folder,
    // rows inserted, removed, moved or sorted, a rename): an index taken at
    // one value names the same entry for as long as the value stays.
    std::uint64_t RowsVersion() const { return m_rowsVersion; }
    // The entries' names and selected flags in displayed order, as they are
    // now. The names stay as they are for their holder when the list changes.
    std::shared_ptr<const TEntryNames> EntryNames() const;
    std::vector<char> EntrySelection() const;
    void SelectAllEntries();  // keeps order, scroll position and current entry

    // The menu a context-menu request opens when no entry is selected. The
    // list adds its own "Neuer Ordner" to it, at its end.
    void SetEmptyMenu(QMenu* menu);
    TShellItemMenu* ItemMenu() const { return m_itemMenu; }
    QAction* NewFolderAction() const { return m_newFolder; }

    // "Neuer Ordner" in folder (the folder shown). Where the list shows
    // folders, it selects the new one and opens its name for editing;
    // otherwise it hands the folder on through FolderCreated.
    void NewFolderIn(const QString& folder);

signals:
    // The list moved to another folder by itself (Backspace to the parent, a
    // folder opened);
    // empty for the computer node.
    void FolderChanged(const QString& path);
    // "Neuer Ordner" made path, which this list does not show.
    void FolderCreated(const QString& path);
    // All files of the folder shown have been read (after SetFolder or Reload).
    void FolderLoaded();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TRestore {
        bool Pending = false;
        QStringList Selected;
        QString Current;
        int Scroll = 0;
    };

    void ShowFolder(const QString& folder, int sortColumn, Qt::SortOrder sortOrder);
    void OnDirectoryLoaded(const QString& path);
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void EnsureFlags() const;
    void EnsureNames() const;
    void RowsChanged(bool flags);  // flags: whether the selected flags must be read again too
    void ScheduleFlush();
    void Flush();
    int FirstSelectedEntry() const;
    QString PathOf(const QModelIndex& index) const;
    void OpenEntry(const QModelIndex& index);
    void FitColumns();  // the columns share the list's width, the date uncut

    // Made with the first folder shown; the destructor deletes the models before it.
    std::unique_ptr<TShellIconProvider> m_icons;
    TShellFsModel* m_model = nullptr;  // null while no folder is shown
    QPersistentModelIndex m_root;
    QString m_folder;
    bool m_loaded = true;
    TRestore m_restore;
    QMenu* m_emptyMenu = nullptr;
    TShellItemMenu* m_itemMenu = nullptr;
    QAction* m_newFolder = nullptr;
    QAction* m_newFolderGap = nullptr;  // the separator before it in the empty menu
    QPersistentModelIndex m_menuIndex;

    // Per-row selected flags in displayed order. They are the truth for the
    // job's walk; the selection model is brought in line with them in one go
    // (Flush) before the view next handles an event or paints, because
    // QItemSelectionModel scans its ranges on every single change.
    mutable std::vector<char> m_flags;
    mutable bool m_flagsDirty = true;  // rebuild from the selection model
    // The entries' names in displayed order, read again after the rows change.
    mutable std::shared_ptr<const TEntryNames> m_names = std::make_shared<const TEntryNames>();
    mutable bool m_namesDirty = true;
    // Row of each name, made from m_names when an entry is first looked up by path.
    mutable QHash<QString, int> m_rows;
    mutable bool m_rowsDirty = true;
    std::uint64_t m_rowsVersion = 0;
    bool m_stale = false;  // the selection model lags behind m_flags
    bool m_flushing = false;
    bool m_flushScheduled = false;
    bool m_fittingColumns = false;
    bool m_columnsByUser = false;  // the user resized a column
};

// SourceDirs hands its selected folder to SourceFiles, and SourceFiles'
// own moves select the folder in SourceDirs; a folder the list makes but does
// not show is selected for its name in SourceDirs.
void BindShellViews(TShellTreeView* tree, TShellListView* list);
