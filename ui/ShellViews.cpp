#include "ShellViews.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

// First version: plain QFileSystemModel views; the computer node follows.

TShellTreeView::TShellTreeView(QWidget* parent) : QTreeView(parent)
{
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    model->setRootPath(QString());
    setModel(model);
    for (int column = 1; column < model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setIndentation(19);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { emit FolderSelected(SelectedPath()); });
}

QString TShellTreeView::SelectedPath() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return ComputerName;
    return static_cast<QFileSystemModel*>(model())->filePath(index);
}

void TShellTreeView::SelectPath(const QString& path)
{
    auto* fsModel = static_cast<QFileSystemModel*>(model());
    setCurrentIndex(path.isEmpty() ? QModelIndex() : fsModel->index(path));
}

TShellListView::TShellListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TShellListView::SetFolder(const QString& path)
{
    QAbstractItemModel* old = model();
    auto* fsModel = new QFileSystemModel(this);
    fsModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_folder = path;
    if (!path.isEmpty()) {
        fsModel->setRootPath(path);
        setModel(fsModel);
        setRootIndex(fsModel->index(path));
    } else {
        setModel(fsModel);
        setRootIndex(fsModel->index(QStringLiteral("/nonexistent-vantrel-folder")));
    }
    delete old;
}

QString TShellListView::Folder() const { return m_folder; }

int TShellListView::EntryCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

bool TShellListView::IsEntrySelected(int index) const
{
    return selectionModel()->isRowSelected(index, rootIndex());
}

QString TShellListView::EntryPath(int index) const
{
    auto* fsModel = static_cast<QFileSystemModel*>(model());
    return fsModel->filePath(fsModel->index(index, 0, rootIndex()));
}

void TShellListView::DeselectEntry(int index)
{
    selectionModel()->select(model()->index(index, 0, rootIndex()),
                             QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void TShellListView::SelectAllEntries() { selectAll(); }

void TShellListView::SetEmptyMenu(QMenu* menu) { m_emptyMenu = menu; }

void BindShellViews(TShellTreeView* tree, TShellListView* list)
{
    QObject::connect(tree, &TShellTreeView::FolderSelected, list, &TShellListView::SetFolder);
    QObject::connect(list, &TShellListView::FolderChanged, tree, &TShellTreeView::SelectPath);
}
