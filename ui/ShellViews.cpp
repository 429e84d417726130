#include "ShellViews.h"

#include "ComputerModel.h"
#include "MountWatcher.h"
#include "NewFolder.h"
#include "ShellDialogs.h"
#include "ShellFormat.h"
#include "ShellFsModel.h"
#include "ShellViewLook.h"
#include "WindowPaths.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStringEncoder>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

QString CleanFolder(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
}

// Where a context menu opens that the keyboard asked for: at the item, or at
// the view's corner when there is none.
QPoint KeyboardMenuPosition(const QAbstractItemView* view, const QModelIndex& index)
{
    const QRect rect = index.isValid() ? view->visualRect(index) : QRect();
    const QPoint local = rect.isValid() ? rect.center() : QPoint(4, 4);
    return view->viewport()->mapToGlobal(local);
}

// The list's selection model: before anyone changes the selection, the list
// brings it in line with its own flags (see TShellListView::Flush), so the
// change applies to what the user sees and its reported delta is exact.
class TEntrySelectionModel : public QItemSelectionModel {
public:
    TEntrySelectionModel(QAbstractItemModel* model, QObject* parent, std::function<void()> catchUp)
        : QItemSelectionModel(model, parent),
          m_catchUp(std::move(catchUp))
    {}

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        m_catchUp();
        // Clearing and selecting in one call compares the old ranges with the
        // new ones pairwise, which takes seconds when both are fragmented (a
        // list after the job has deselected thousands of entries). Clearing
        // first and then selecting ends in the same state in linear time.
        if ((command & Clear) && (command & (Select | Deselect | Toggle)) && hasSelection()) {
            QItemSelectionModel::select(QItemSelection(), Clear);
            command &= ~SelectionFlags(Clear);
        }
        QItemSelectionModel::select(selection, command);
    }

private:
    std::function<void()> m_catchUp;
};

}  // namespace

// ---------------------------------------------------------------- the tree

TShellTreeView::TShellTreeView(QWidget* parent)
    : QTreeView(parent),
      m_model(new TComputerModel(ComputerPlaces(), this)),
      m_itemMenu(new TShellItemMenu(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    // The column is as wide as the view and as the row of the folder
    // scrolled to (scrollTo), so the tree scrolls sideways instead of showing
    // a deep folder as a blank row. Measured from that row alone: sizing to
    // every row's contents would ask the model of rows on a medium that may
    // not answer.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setIndentation(19);
    setRootIsDecorated(false);  // the computer node stands alone, without expander
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 or the context menu renames; a slow second click on the selected
    // folder is too easily made by accident.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    FollowShellViewLook(this);

    const QModelIndex computer = m_model->ComputerIndex();
    expand(computer);
    // The tree selects its first row when it first gets the focus; a current
    // index of our own keeps the computer node selected.
    setCurrentIndex(computer);
    m_lastPath = ComputerName;

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TShellTreeView::OnSelectionChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this]() {
        if (!m_holdPath.isEmpty())
            QMetaObject::invokeMethod(this, &TShellTreeView::RestoreHeld, Qt::QueuedConnection);
    });
    connect(m_model, &TComputerModel::RenameFailed, this,
            [this](const QString& newName, const QString& reason) { ReportRenameFailed(this, newName, reason); });
    // Renaming the selected folder (or one above it) moves the folder shown.
    connect(m_model, &TComputerModel::FolderRenamed, this, &TShellTreeView::OnSelectionChanged, Qt::QueuedConnection);
    // A re-sort that loses the selected node (exfat-fuse after a rename
    // right below a drive) must not lose the user's choice while the folder
    // still exists.
    connect(m_model, &TComputerModel::FolderRenamed, this, [this](const QString& oldPath, const QString& newPath) {
        m_lastRename = {oldPath, newPath};
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this]() {
        if (!selectionModel()->selectedIndexes().isEmpty() || !m_holdPath.isEmpty() || m_lastPath.isEmpty()
            || m_lastPath == ComputerName) {
            return;
        }
        // The folder told last, under its new name when it was renamed since.
        QString path = m_lastPath;
        const auto& [from, to] = m_lastRename;
        if (!from.isEmpty() && (path == from || path.startsWith(from + u'/')))
            path = to + path.mid(from.size());
        if (!QFileInfo(path).isDir())
            return;
        m_holdPath = path;
        QMetaObject::invokeMethod(this, &TShellTreeView::RestoreHeld, Qt::QueuedConnection);
    });
    connect(m_itemMenu, &TShellItemMenu::RenameRequested, this, [this]() {
        if (m_menuIndex.isValid())
            edit(m_menuIndex);
    });
    connect(m_itemMenu, &TShellItemMenu::NewFolderRequested, this, &TShellTreeView::NewFolderIn);

    // Volumes mounted or removed while the window is up come and go below
    // the computer node.
    auto* mounts = new TMountWatcher(this);
    connect(mounts, &TMountWatcher::Changed, this, [this]() { m_model->SetPlaces(ComputerPlaces()); });
}

void TShellTreeView::NewFolderIn(const QString& folder)
{
    const TNewFolder made = MakeNewFolder(folder);
    if (made.Path.isEmpty()) {
        ReportNewFolderFailed(this, folder, made.Reason);
        return;
    }
    EditNewFolder(made.Path);
}

void TShellTreeView::EditNewFolder(const QString& path)
{
    SelectPath(path);
    const QModelIndex index = currentIndex();
    if (!index.isValid() || m_model->FilePath(index) != QDir::cleanPath(path))
        return;
    setFocus(Qt::OtherFocusReason);
    scrollTo(index);
    edit(index);
}

QString TShellTreeView::SelectedPath() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    if (m_model->IsComputer(selected.first()))
        return ComputerName;
    return m_model->FilePath(selected.first());
}

void TShellTreeView::SelectPath(const QString& path)
{
    const QModelIndex index = m_model->IndexOf(path);
    if (!index.isValid())
        return;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        expand(above);
    setCurrentIndex(index);
    scrollTo(index);
}

void TShellTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (m_model->IsComputer(parent)) {
        // A volume went away. When it held the selected folder, the tree
        // goes back to the computer node, as after start; the folder's path
        // may still exist as the empty mount point, which is not what the
        // user chose.
        for (int row = start; row <= end; ++row) {
            const QString gone = m_model->FilePath(m_model->index(row, 0, parent));
            const QString below = gone.endsWith(u'/') ? gone : gone + u'/';
            if (!m_holdPath.isEmpty() && (m_holdPath == gone || m_holdPath.startsWith(below)))
                m_holdPath.clear();
        }
        const QModelIndex selected = selectionModel()->selectedIndexes().value(0);
        QModelIndex above = selected;
        while (above.isValid() && above.parent() != parent)
            above = above.parent();
        if (above.isValid() && above.row() >= start && above.row() <= end)
            setCurrentIndex(m_model->ComputerIndex());
        QTreeView::rowsAboutToBeRemoved(parent, start, end);
        return;
    }
    // A folder listing that was read before a rename can arrive after it and
    // drop the renamed node for a moment. The view would then select a
    // neighbour and move the file list; keep the folder selected instead
    // when it still exists.
    const QModelIndex selected = selectionModel()->selectedIndexes().value(0);
    for (QModelIndex above = selected; above.isValid(); above = above.parent()) {
        if (above.parent() == parent && above.row() >= start && above.row() <= end) {
            // The node's own path, not the one last told: a rename has already
            // given the node its new name, while the handler that tells it
            // may still be queued behind this listing.
            const QString path = m_model->FilePath(selected);
            if (m_holdPath.isEmpty() && !m_model->IsComputer(selected) && !path.isEmpty() && QFileInfo(path).isDir()) {
                m_holdPath = path;
                QMetaObject::invokeMethod(this, &TShellTreeView::RestoreHeld, Qt::QueuedConnection);
            }
            break;
        }
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void TShellTreeView::RestoreHeld()
{
    if (m_holdPath.isEmpty())
        return;
    // The model may not list the folder again yet; it does once the listing
    // that dropped the node has been followed by a fresh one (rowsInserted
    // comes back here).
    if (!m_model->IndexOf(m_holdPath).isValid() && QFileInfo(m_holdPath).isDir())
        return;
    const QString path = std::exchange(m_holdPath, QString());
    SelectPath(path);
    OnSelectionChanged();  // tells if the folder could not be found
}

void TShellTreeView::OnSelectionChanged()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !m_holdPath.isEmpty())
        return;  // nothing to tell, or the selected folder comes back at once
    const QModelIndex index = selected.first();
    // A folder is watched once it has been read.
    if (m_model->canFetchMore(index))
        m_model->fetchMore(index);
    const QString path = SelectedPath();
    if (path == m_lastPath)
        return;
    m_lastPath = path;
    emit FolderSelected(m_model->IsComputer(index) ? QString() : path);
}

bool TShellTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        FitColumn(currentIndex());
    return QTreeView::viewportEvent(event);
}

void TShellTreeView::FitColumn(const QModelIndex& index)
{
    int width = viewport()->width();
    if (index.isValid()) {
        // From the column's start: the row's indentation, its icon and name.
        const int start = visualRect(index).left() + horizontalOffset() - header()->sectionPosition(0);
        const int name = fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString());
        const int icon = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize);
        width = std::max(width, start + icon + name + 3 * indentation() / 2);
    }
    if (header()->sectionSize(0) != width)
        header()->resizeSection(0, width);
}

void TShellTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    FitColumn(index);
    QTreeView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // The name's start, one indentation to its left included, in view.
    const int left = visualRect(index).left() - indentation();
    const int room = viewport()->width() - 3 * indentation();
    if (left < 0 || left > room)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
}

void TShellTreeView::mousePressEvent(QMouseEvent* event)
{
    // A right click acts on the node under the pointer without selecting it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TShellTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index;
    if (event->reason() == QContextMenuEvent::Mouse)
        index = indexAt(event->pos());
    if (!index.isValid())
        index = selectionModel()->selectedIndexes().value(0);
    event->accept();
    if (!index.isValid() || m_model->IsComputer(index))
        return;  // the computer is no file-system item
    m_menuIndex = index;
    const QPoint at =
        event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : KeyboardMenuPosition(this, index);
    const QString path = m_model->FilePath(index);
    m_itemMenu->Popup(path, bool(m_model->flags(index) & Qt::ItemIsEditable), at, path);
}

// ---------------------------------------------------------------- the list

void TEntryNames::Append(const QString& name)
{
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const std::size_t begin = Utf8.size();
    Utf8.resize(begin + std::size_t(utf8.requiredSpace(name.size())));
    const char* end = utf8.appendToBuffer(Utf8.data() + begin, name);
    Utf8.resize(std::size_t(end - Utf8.data()));
    Utf8Ends.push_back(Utf8.size());
    Names.push_back(name);
}

TShellListView::TShellListView(QWidget* parent) : QTreeView(parent)
{
    // Made here, not among the member initialisers: a child sends the view an
    // event, and event() reads members that are initialised only after it.
    m_itemMenu = new TShellItemMenu(this);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // F2 or the context menu renames; a slow second click on a selected file
    // is too easily made by accident.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setSortingEnabled(true);
    ShowFolder(QString(), 0, Qt::AscendingOrder);
    FollowShellViewLook(this);
    // Columns the user drags keep their widths; until then they fit the list.
    // The last column stretches to the list's edge by itself.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fittingColumns && column != header()->count() - 1)
            m_columnsByUser = true;
    });

    connect(this, &QAbstractItemView::activated, this, &TShellListView::OpenEntry);
    connect(m_itemMenu, &TShellItemMenu::RenameRequested, this, [this]() {
        if (m_menuIndex.isValid())
            edit(m_menuIndex);
    });
    connect(m_itemMenu, &TShellItemMenu::NewFolderRequested, this, &TShellListView::NewFolderIn);
    // The same entry in the menu of the empty list (see SetEmptyMenu).
    m_newFolder = new QAction(m_itemMenu->NewFolderAction()->text(), this);
    m_newFolder->setObjectName(QStringLiteral("NewFolder"));
    m_newFolderGap = new QAction(this);
    m_newFolderGap->setSeparator(true);
    connect(m_newFolder, &QAction::triggered, this, [this]() { NewFolderIn(m_folder); });
}

void TShellListView::NewFolderIn(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const TNewFolder made = MakeNewFolder(folder);
    if (made.Path.isEmpty()) {
        ReportNewFolderFailed(this, folder, made.Reason);
        return;
    }
    const bool showsFolders = m_model && folder == m_folder && (m_model->filter() & (QDir::Dirs | QDir::AllDirs));
    if (!showsFolders) {
        emit FolderCreated(made.Path);
        return;
    }
    // The list does not watch its folder: asking the model for the path
    // adds its entry at once.
    Flush();
    const QModelIndex index = m_model->index(made.Path);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setFocus(Qt::OtherFocusReason);
    scrollTo(index);
    edit(index);
}

TShellListView::~TShellListView()
{
    // The models read icons through m_icons on their own threads: they go
    // first, before the provider.
    setModel(nullptr);
    qDeleteAll(findChildren<TShellFsModel*>(Qt::FindDirectChildrenOnly));
}

void TShellListView::SetFolder(const QString& path)
{
    const QString folder = CleanFolder(path);
    if (folder == m_folder)
        return;
    ShowFolder(folder, 0, Qt::AscendingOrder);
}

QString TShellListView::Folder() const
{
    return m_folder;
}

void TShellListView::Reload()
{
    if (m_folder.isEmpty())
        return;
    TRestore restore;
    restore.Pending = true;
    for (int row = 0; row < EntryCount(); ++row) {
        if (IsEntrySelected(row))
            restore.Selected.append(m_model->fileName(m_model->index(row, 0, m_root)));
    }
    if (currentIndex().isValid())
        restore.Current = m_model->fileName(currentIndex().siblingAtColumn(0));
    restore.Scroll = verticalScrollBar()->value();
    ShowFolder(m_folder, header()->sortIndicatorSection(), header()->sortIndicatorOrder());
    m_restore = restore;
}

void TShellListView::ShowFolder(const QString& folder, int sortColumn, Qt::SortOrder sortOrder)
{
    QList<int> widths;
    if (model()) {
        for (int column = 0; column < header()->count(); ++column)
            widths.append(header()->sectionSize(column));
    }

    QAbstractItemModel* shown = nullptr;
    TShellFsModel* model = nullptr;
    QModelIndex root;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        if (!m_icons)
            m_icons = std::make_unique<TShellIconProvider>();
        model = new TShellFsModel(this);
        model->setIconProvider(m_icons.get());
        model->setOption(QFileSystemModel::DontWatchForChanges);  // F5 reloads instead
        // Folders too (before the files, as the model sorts them): a selected
        // folder stands for the files below it. No QDir::Hidden: hidden stay out.
        model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);

        // Connected before the view and its selection model connect theirs, so
        // a lagging selection model is brought in line before it sees the change.
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this]() { Flush(); });
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this]() { Flush(); });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this]() { Flush(); });
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, [this]() { Flush(); });
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { Flush(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this]() { RowsChanged(true); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this]() { RowsChanged(true); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this]() { RowsChanged(true); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this]() { RowsChanged(true); });
        connect(model, &QAbstractItemModel::modelReset, this, [this]() { RowsChanged(true); });
        connect(model, &QFileSystemModel::fileRenamed, this, [this]() { RowsChanged(false); });
        connect(model, &QFileSystemModel::directoryLoaded, this, &TShellListView::OnDirectoryLoaded);
        connect(model, &TShellFsModel::RenameFailed, this,
                [this](const QString& newName, const QString& reason) { ReportRenameFailed(this, newName, reason); });
        root = model->setRootPath(folder);
        shown = model;
    } else {
        // The computer node (or a folder that is gone): the columns, no rows.
        // A file-system model would show "/" here as soon as it sorts.
        auto* empty = new QStandardItemModel(0, 4, this);
        empty->setHorizontalHeaderLabels(ShellColumnTitles());
        shown = empty;
    }

    QAbstractItemModel* oldShown = this->model();
    QItemSelectionModel* oldSelection = selectionModel();
    m_model = model;
    m_folder = folder;
    m_root = root;
    m_loaded = !root.isValid();
    m_restore = TRestore();
    m_flags.clear();
    m_flagsDirty = true;
    m_names = std::make_shared<const TEntryNames>();
    m_namesDirty = true;
    m_rowsDirty = true;
    ++m_rowsVersion;
    m_stale = false;

    m_fittingColumns = true;
    setModel(shown);
    m_fittingColumns = false;
    QItemSelectionModel* plain = selectionModel();
    setSelectionModel(new TEntrySelectionModel(shown, this, [this]() { Flush(); }));
    delete plain;
    // The column titles get a selection of their own, always empty: sharing
    // the list's, every title repaint asks whether its column is selected,
    // which walks every selected row (20,000 look-ups a repaint while a
    // run deselects a large selection). The titles show no selection anyway.
    header()->setSelectionModel(new QItemSelectionModel(shown, shown));
    setRootIndex(root);
    sortByColumn(sortColumn, sortOrder);  // setSortingEnabled alone would start descending
    m_fittingColumns = true;
    for (int column = 0; column < widths.size() && column < header()->count(); ++column)
        header()->resizeSection(column, widths[column]);
    if (widths.isEmpty())
        header()->resizeSection(0, 200);
    m_fittingColumns = false;
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TShellListView::OnSelectionChanged);

    delete oldSelection;
    if (oldShown && oldShown->parent() == this)
        oldShown->deleteLater();
    if (m_loaded)
        emit FolderLoaded();
}

void TShellListView::OnDirectoryLoaded(const QString& path)
{
    if (sender() != m_model || CleanFolder(path) != m_folder || m_loaded)
        return;
    // Settle the order now rather than on the model's next timer, so the
    // entries keep their places from here on.
    m_model->sort(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
    m_loaded = true;
    EnsureNames();  // now, with the listing, rather than when Copy is pressed
    if (m_restore.Pending) {
        const QSet<QString> names(m_restore.Selected.cbegin(), m_restore.Selected.cend());
        QItemSelection selection;
        const int count = EntryCount();
        const int lastColumn = m_model->columnCount(m_root) - 1;
        QModelIndex current;
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = m_model->index(row, 0, m_root);
            const QString name = m_model->fileName(index);
            if (names.contains(name))
                selection.select(index, index.siblingAtColumn(lastColumn));
            if (name == m_restore.Current)
                current = index;
        }
        if (current.isValid())
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        verticalScrollBar()->setValue(m_restore.Scroll);
        m_restore = TRestore();
    }
    emit FolderLoaded();
}

void TShellListView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    if (!m_columnsByUser)
        FitColumns();
}

void TShellListView::FitColumns()
{
    // Size, type and date get what their texts need, the name the rest. Room
    // for a vertical scroll bar is kept, so the date is not cut when one appears.
    if (header()->count() < 4)
        return;
    const QFontMetrics metrics = fontMetrics();
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
    // The file-system model writes dates in the system's locale; the sizes
    // are ShellListSize's.
    int date = metrics.horizontalAdvance(model()->headerData(3, Qt::Horizontal).toString());
    int size = metrics.horizontalAdvance(model()->headerData(1, Qt::Horizontal).toString());
    const qint64 widestSize = 1023LL * 1024 * 1024 + 1023LL * 1024;  // "1023.99 MiB"
    for (const QLocale& locale : {QLocale::system(), QLocale()}) {
        for (int month = 1; month <= 12; ++month) {
            const QDateTime sample(QDate(2026, month, 28), QTime(23, 58, 58));
            date = std::max(date, metrics.horizontalAdvance(locale.toString(sample, QLocale::ShortFormat)));
        }
    }
    size = std::max(size, metrics.horizontalAdvance(ShellListSize(widestSize)));
    const int type = metrics.averageCharWidth() * 14;
    int room = viewport()->width();
    if (!verticalScrollBar()->isVisible())
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int name = std::max(room - (size + type + date + 3 * padding), 120);
    m_fittingColumns = true;
    header()->resizeSection(0, name);
    header()->resizeSection(1, size + padding);
    header()->resizeSection(2, type + padding);
    header()->resizeSection(3, date + padding);
    m_fittingColumns = false;
}

int TShellListView::EntryCount() const
{
    return m_root.isValid() ? m_model->rowCount(m_root) : 0;
}

void TShellListView::EnsureFlags() const
{
    if (!m_flagsDirty)
        return;
    const int count = EntryCount();
    m_flags.assign(std::size_t(count), 0);
    if (selectionModel() && m_root.isValid()) {
        const QItemSelection selection = selectionModel()->selection();
        for (const QItemSelectionRange& range : selection) {
            if (range.parent() != m_root || range.left() > 0)
                continue;
            const int last = std::min(range.bottom(), count - 1);
            for (int row = std::max(range.top(), 0); row <= last; ++row)
                m_flags[std::size_t(row)] = 1;
        }
    }
    m_flagsDirty = false;
}

void TShellListView::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_flushing || m_flagsDirty)
        return;  // the flags already agree, or are rebuilt on the next read
    const int count = int(m_flags.size());
    auto apply = [this, count](const QItemSelection& ranges, char value) {
        for (const QItemSelectionRange& range : ranges) {
            if (range.parent() != m_root || range.left() > 0)
                continue;
            const int last = std::min(range.bottom(), count - 1);
            for (int row = std::max(range.top(), 0); row <= last; ++row)
                m_flags[std::size_t(row)] = value;
        }
    };
    apply(deselected, 0);
    apply(selected, 1);
}

bool TShellListView::IsEntrySelected(int index) const
{
    EnsureFlags();
    return index >= 0 && std::size_t(index) < m_flags.size() && m_flags[std::size_t(index)];
}

QString TShellListView::EntryPath(int index) const
{
    if (index < 0 || index >= EntryCount())
        return {};
    EnsureNames();
    return JoinPath(m_folder, m_names->Names[std::size_t(index)]);
}

void TShellListView::RowsChanged(bool flags)
{
    m_flagsDirty = m_flagsDirty || flags;
    m_namesDirty = true;
    ++m_rowsVersion;
}

void TShellListView::EnsureNames() const
{
    // The model finds an entry's name through a hash look-up by name; a run
    // asks for every selected entry, so the names are read once per listing.
    if (!m_namesDirty && int(m_names->Count()) == EntryCount())
        return;
    // New names, not the old ones changed: a run may still read the old ones.
    const int count = EntryCount();
    auto names = std::make_shared<TEntryNames>();
    names->Names.reserve(std::size_t(count));
    names->Utf8Ends.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row)
        names->Append(m_model->index(row, 0, m_root).data(QFileSystemModel::FileNameRole).toString());
    m_names = std::move(names);
    m_namesDirty = false;
    m_rowsDirty = true;
}

QString TShellListView::PathOf(const QModelIndex& index) const
{
    // The folder plus the name: QFileSystemModel::filePath walks up the tree.
    return JoinPath(m_folder, index.siblingAtColumn(0).data(QFileSystemModel::FileNameRole).toString());
}

void TShellListView::DeselectEntry(int index)
{
    EnsureFlags();
    if (index < 0 || std::size_t(index) >= m_flags.size() || !m_flags[std::size_t(index)])
        return;
    m_flags[std::size_t(index)] = 0;
    m_stale = true;
    ScheduleFlush();
}

void TShellListView::DeselectPath(const QString& path)
{
    if (m_folder.isEmpty() || !path.startsWith(m_folder))
        return;
    QString name = path.mid(m_folder.size());
    if (name.startsWith(u'/') && !m_folder.endsWith(u'/'))
        name.remove(0, 1);
    if (name.isEmpty() || name.contains(u'/') || JoinPath(m_folder, name) != path)
        return;
    // A list still being read again selects by name once it is loaded.
    if (m_restore.Pending)
        m_restore.Selected.removeAll(name);
    EnsureNames();
    if (m_rowsDirty) {
        m_rows.clear();
        m_rows.reserve(qsizetype(m_names->Count()));
        for (std::size_t row = 0; row < m_names->Count(); ++row)
            m_rows.insert(m_names->Names[row], int(row));
        m_rowsDirty = false;
    }
    const auto row = m_rows.constFind(name);
    if (row != m_rows.cend())
        DeselectEntry(*row);
}

std::shared_ptr<const TEntryNames> TShellListView::EntryNames() const
{
    EnsureNames();
    return m_names;
}

std::vector<char> TShellListView::EntrySelection() const
{
    EnsureFlags();
    return m_flags;
}

void TShellListView::SelectAllEntries()
{
    const int count = EntryCount();
    if (count == 0)
        return;
    const QItemSelection all(m_model->index(0, 0, m_root),
                             m_model->index(count - 1, m_model->columnCount(m_root) - 1, m_root));
    m_flushing = true;
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
    m_flushing = false;
    m_flags.assign(std::size_t(count), 1);
    m_flagsDirty = false;
    m_stale = false;
}

void TShellListView::ScheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_flushScheduled = false;
            Flush();
        },
        Qt::QueuedConnection);
}

// Rebuilds the selection model from the flags: linear in the entries, once
// per batch of DeselectEntry calls instead of a range scan per call.
void TShellListView::Flush()
{
    if (!m_stale || m_flushing)
        return;
    m_stale = false;
    if (!m_model)
        return;
    EnsureFlags();
    QItemSelection selection;
    const int count = int(m_flags.size());
    const int lastColumn = m_model->columnCount(m_root) - 1;
    for (int row = 0; row < count;) {
        if (!m_flags[std::size_t(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && m_flags[std::size_t(row)])
            ++row;
        selection.append(
            QItemSelectionRange(m_model->index(first, 0, m_root), m_model->index(row - 1, lastColumn, m_root)));
    }
    m_flushing = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_flushing = false;
}

int TShellListView::FirstSelectedEntry() const
{
    EnsureFlags();
    const auto found = std::find(m_flags.cbegin(), m_flags.cend(), 1);
    return found == m_flags.cend() ? -1 : int(found - m_flags.cbegin());
}

void TShellListView::SetEmptyMenu(QMenu* menu)
{
    if (m_emptyMenu) {
        m_emptyMenu->removeAction(m_newFolderGap);
        m_emptyMenu->removeAction(m_newFolder);
    }
    m_emptyMenu = menu;
    if (menu)
        menu->addActions({m_newFolderGap, m_newFolder});
}

bool TShellListView::event(QEvent* event)
{
    Flush();
    return QTreeView::event(event);
}

bool TShellListView::viewportEvent(QEvent* event)
{
    Flush();
    return QTreeView::viewportEvent(event);
}

void TShellListView::OpenEntry(const QModelIndex& index)
{
    if (!index.isValid() || !m_root.isValid())
        return;
    const QString path = PathOf(index);
    // A folder opens in the list itself, as in a file manager.
    if (m_model->isDir(index.siblingAtColumn(0))) {
        SetFolder(path);
        emit FolderChanged(path);
        return;
    }
    OpenShellItem(path);
}

void TShellListView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (state() != QAbstractItemView::EditingState) {
        if (enter && modifiers == Qt::AltModifier) {
            QModelIndex index = currentIndex();
            if (!index.isValid() || !IsEntrySelected(index.row())) {
                const int first = FirstSelectedEntry();
                index = first >= 0 ? m_model->index(first, 0, m_root) : QModelIndex();
            }
            if (index.isValid())
                ShowShellProperties(PathOf(index), this);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier) {
            if (!m_folder.isEmpty()) {
                // Up from "/" is the computer node, as up from a drive is.
                const QString up = QDir(m_folder).isRoot() ? QString() : QFileInfo(m_folder).path();
                SetFolder(up);
                emit FolderChanged(up);
            }
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_F5 && modifiers == Qt::NoModifier) {
            Reload();
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TShellListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    const int first = FirstSelectedEntry();
    if (first >= 0) {
        const QModelIndex index = m_model->index(first, 0, m_root);
        m_menuIndex = index;
        const QPoint at =
            event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : KeyboardMenuPosition(this, index);
        m_itemMenu->Popup(PathOf(index), bool(m_model->flags(index) & Qt::ItemIsEditable), at, m_folder);
    } else if (m_emptyMenu) {
        m_newFolder->setEnabled(!m_folder.isEmpty());
        m_emptyMenu->popup(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                       : KeyboardMenuPosition(this, QModelIndex()));
    }
}

void BindShellViews(TShellTreeView* tree, TShellListView* list)
{
    QObject::connect(tree, &TShellTreeView::FolderSelected, list, &TShellListView::SetFolder);
    QObject::connect(list, &TShellListView::FolderChanged, tree, &TShellTreeView::SelectPath);
    QObject::connect(list, &TShellListView::FolderCreated, tree, &TShellTreeView::EditNewFolder);
}
