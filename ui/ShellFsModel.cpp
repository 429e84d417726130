#include "ShellFsModel.h"

#include "NewFolder.h"
#include "ShellFormat.h"
#include "ShellTexts.h"

QStringList ShellColumnTitles()
{
    return {TShellTexts::tr("Name"), TShellTexts::tr("Größe"), TShellTexts::tr("Typ"), TShellTexts::tr("Geändert")};
}

TShellFsModel::TShellFsModel(QObject* parent) : QFileSystemModel(parent)
{
    setReadOnly(false);  // in-place renaming; nothing else writes through the model
}

QVariant TShellFsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QStringList titles = ShellColumnTitles();
        if (section >= 0 && section < titles.size())
            return titles[section];
    }
    return QFileSystemModel::headerData(section, orientation, role);
}

QVariant TShellFsModel::data(const QModelIndex& index, int role) const
{
    QVariant shown = QFileSystemModel::data(index, role);
    // The model writes a folder's size as nothing and a file's from what its
    // own thread gathered. isDir() would ask the disk on this thread for an
    // entry not gathered yet, and a medium that hangs would hold the window.
    if (role == Qt::DisplayRole && index.column() == 1 && !shown.toString().isEmpty())
        return ShellListSize(size(index));
    return shown;
}

bool TShellFsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 0 || !(flags(index) & Qt::ItemIsEditable))
        return QFileSystemModel::setData(index, value, role);
    const QString newName = value.toString();
    // A cleared name field means "changed my mind", as in every file manager.
    if (newName.isEmpty())
        return false;
    if (QFileSystemModel::setData(index, value, role)) {
        // The model keeps a renamed entry at its old row until something else
        // forces a sort; toggling this setting (which does nothing without
        // name filters) is the public way to force one.
        const bool disables = nameFilterDisables();
        setNameFilterDisables(!disables);
        setNameFilterDisables(disables);
        return true;
    }
    // Qt keeps the system's reason to itself; asking the file system again
    // gives it, and changes nothing where the name is refused.
    emit RenameFailed(newName, RenameRefusal(filePath(index), newName));
    return false;
}
