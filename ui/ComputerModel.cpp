/*
 * Joins several file system models into one folder tree: a computer row at the top, the places
 * below it, and each place's folders below that. Calls from a view are translated to the place's
 * own model with ToSource, and that model's signals come back through FromSource and are sent on
 * as this model's own. An index tells its level by its internal pointer: null for the computer,
 * the address of m_placeLevel for a place, a TParent for a folder. m_places and m_models run in
 * parallel, one entry per row, and must change together. The place models are started late, by
 * ListPlaces, so until then a place has a name and an icon but no rows.
 */
#include "ComputerModel.h"

#include "ShellFsModel.h"
#include "ShellViews.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <vector>

namespace {

// File systems that hold no files of the user's: kernel views, in-memory
// mounts, container layers and packaged read-only images.
const QSet<QString>& PseudoFileSystems()
{
    static const QSet<QString> types = {
        QStringLiteral("autofs"),      QStringLiteral("binfmt_misc"),
        QStringLiteral("bpf"),         QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),     QStringLiteral("devpts"),
        QStringLiteral("devtmpfs"),    QStringLiteral("efivarfs"),
        QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),      QStringLiteral("nsfs"),
        QStringLiteral("overlay"),     QStringLiteral("proc"),
        QStringLiteral("pstore"),      QStringLiteral("ramfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"),   QStringLiteral("squashfs"),
        QStringLiteral("sysfs"),       QStringLiteral("tmpfs"),
        QStringLiteral("tracefs"),     QStringLiteral("nfsd"),
        QStringLiteral("fuse.portal"), QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.lxcfs"),
    };
    return types;
}

// The separator is added before comparing so that only whole path parts match: "/variant" is not
// below "/var", while "/var/lib" is. The folder itself counts as inside.
bool IsAtOrBelow(const QString& path, const QString& folder)
{
    // A drive's folder ("C:/") ends in the separator already.
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// The system's own mount locations, which hold no drives of the user's.
bool IsSystemLocation(const QString& mountPoint)
{
    // Must come before the list, which contains "/run": "/run/media/user/STICK" is kept here,
    // while "/run/user/1000" falls through and is found to be a system location.
    if (IsAtOrBelow(mountPoint, QStringLiteral("/run/media")))
        return false;
    static const QStringList below = {
        QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"), QStringLiteral("/run"),
        QStringLiteral("/boot"), QStringLiteral("/snap"), QStringLiteral("/usr"), QStringLiteral("/var"),
        QStringLiteral("/tmp"),  QStringLiteral("/etc"),  QStringLiteral("/opt"), QStringLiteral("/srv"),
        QStringLiteral("/bin"),  QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/lib64"),
    };
    for (const QString& folder : below) {
        if (IsAtOrBelow(mountPoint, folder))
            return true;
    }
    return false;
}

}  // namespace

// Filters the mount table down to the mounts worth showing, in table order. The bytes of a mount
// point are decoded as a file name and cleaned first, so that the comparisons that follow see one
// spelling of each path.
QStringList RealMountPoints(const std::vector<TMount>& mounts)
{
    QStringList points;
    for (const TMount& mount : mounts) {
        const QString path = QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(mount.MountPoint)));
        if (!path.startsWith(u'/') || PseudoFileSystems().contains(QString::fromStdString(mount.Type))
            || IsSystemLocation(path)) {
            continue;
        }
        // The path moves to the end of the list: "/mnt/a", "/home", "/mnt/a" gives "/home",
        // "/mnt/a".
        points.removeAll(path);  // a later mount on the same point hides the earlier
        points.append(path);
    }
    return points;
}

TComputerModel::TComputerModel(const QList<TComputerPlace>& places, QObject* parent)
    : QAbstractItemModel(parent),
      m_places(places)
{
    // One empty entry per place keeps m_models in step with m_places from the start. Its Root
    // stays invalid until StartPlace, which makes ToSource return an invalid index and the place
    // look childless.
    for (qsizetype i = 0; i < places.size(); ++i)
        m_models.push_back(std::make_unique<TPlaceModel>());
    // The places' folders are read once the event loop runs: a window shows
    // up first, and its tree fills in right after. Asking for a folder
    // (IndexOf) reads them at once.
    QMetaObject::invokeMethod(this, &TComputerModel::ListPlaces, Qt::QueuedConnection);
}

// Reached from the queued call of the constructor and from IndexOf, whichever comes first; the
// flag makes the later call do nothing, so that a place never gets a second model.
void TComputerModel::ListPlaces()
{
    if (m_listed)
        return;
    m_listed = true;
    for (int row = 0; row < int(m_places.size()); ++row)
        StartPlace(row);
    ReadPlaceLabelsLater(*this);
}

// Gives the entry at row its own file system model. The row must already be in both lists, since
// the path comes from m_places and the entry from m_models.
void TComputerModel::StartPlace(int row)
{
    TPlaceModel& entry = *m_models[std::size_t(row)];
    entry.Model = new TShellFsModel(this);
    entry.Model->setIconProvider(Icons());
    // Folders only; without QDir::Hidden the hidden ones stay out.
    entry.Model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    // The order matters: the root path starts the reading, Root is then the index that marks where
    // the place begins, and the signals are connected last because their handlers need Root to
    // tell what lies inside the place.
    entry.Model->setRootPath(m_places[row].Path);
    entry.Root = entry.Model->index(m_places[row].Path);
    Connect(&entry);
}

// Changes the name alone by passing the place's present icon along. A path that is no longer among
// the places is ignored, so a label that arrives late does no harm.
void TComputerModel::SetPlaceName(const QString& path, const QString& name)
{
    for (const TComputerPlace& place : std::as_const(m_places)) {
        if (place.Path == path)
            SetPlaceLook(path, name, place.Icon);
    }
}

void TComputerModel::SetPlaceLook(const QString& path, const QString& name, TShellIconKind icon)
{
    for (int place = 0; place < m_places.size(); ++place) {
        // An entry that already looks as asked is skipped, which spares the views a repaint.
        if (m_places[place].Path != path || (m_places[place].Name == name && m_places[place].Icon == icon))
            continue;
        m_places[place].Name = name;
        m_places[place].Icon = icon;
        const QModelIndex row = index(place, 0, ComputerIndex());
        emit dataChanged(row, row, {Qt::DisplayRole, Qt::EditRole, Qt::DecorationRole});
    }
}

TComputerModel::~TComputerModel()
{
    // The place models go first, while the icon provider they use still lives.
    for (const auto& entry : m_models)
        delete entry->Model;
}

// Brings the rows to the new list with single removals and insertions instead of a reset, so views
// keep their expanded folders and selection in the places that stay. Places are matched by path.
// With A, B, C becoming A, C, D: B is removed, A and C are kept, and D is inserted at row 2.
void TComputerModel::SetPlaces(const QList<TComputerPlace>& places)
{
    QStringList wanted;
    for (const TComputerPlace& place : places)
        wanted.append(place.Path);
    // The places that left go first, from the bottom up.
    for (int row = int(m_places.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(m_places[row].Path))
            RemovePlace(row);
    }
    // Then, in the new order: a place that stays keeps its row and only takes
    // a new name; a new one is inserted; one that stays but moved in the
    // order (a rare change of name) is moved by removing and inserting it.
    for (int row = 0; row < int(places.size()); ++row) {
        const TComputerPlace& place = places[row];
        if (row < m_places.size() && m_places[row].Path == place.Path) {
            TComputerPlace& kept = m_places[row];
            if (kept.Name != place.Name || kept.IsHome != place.IsHome || kept.Icon != place.Icon) {
                kept = place;
                const QModelIndex changed = createIndex(row, 0, &m_placeLevel);
                emit dataChanged(changed, changed);
            }
            continue;
        }
        // The place may still sit further down. Taking it out there before inserting it here keeps
        // it from showing twice; its model is made anew, so its folders are read again.
        for (int later = row + 1; later < int(m_places.size()); ++later) {
            if (m_places[later].Path == place.Path) {
                RemovePlace(later);
                break;
            }
        }
        InsertPlace(row, place);
    }
    // The places come without their labels, which may take long to read.
    if (m_listed)
        ReadPlaceLabelsLater(*this);
}

// Both lists grow between the begin and end calls, so a view that asks in answer to the insertion
// finds them in step. Before ListPlaces has run no model is started here, as ListPlaces will start
// every row itself.
void TComputerModel::InsertPlace(int row, const TComputerPlace& place)
{
    beginInsertRows(ComputerIndex(), row, row);
    m_places.insert(row, place);
    m_models.insert(m_models.begin() + row, std::make_unique<TPlaceModel>());
    endInsertRows();
    if (m_listed)
        StartPlace(row);
}

void TComputerModel::RemovePlace(int row)
{
    beginRemoveRows(ComputerIndex(), row, row);
    // The entry is held until the end of the method: the clean-up below compares against its
    // address, and the handlers made in Connect keep a plain pointer to it. Its model is therefore
    // deleted first, which ends those connections, and the entry goes after it.
    std::unique_ptr<TPlaceModel> gone = std::move(m_models[std::size_t(row)]);
    m_models.erase(m_models.begin() + row);
    m_places.removeAt(row);
    endRemoveRows();
    // Indexes handed out below the place may live on in a view for a moment:
    // their parents lead nowhere from now on, and a later place never takes
    // them over.
    for (auto found = m_parentOf.begin(); found != m_parentOf.end();) {
        if (found.key().first == gone.get())
            found = m_parentOf.erase(found);
        else
            ++found;
    }
    for (const auto& parent : m_parents) {
        if (parent->Place == gone.get())
            parent->Place = nullptr;
    }
    delete gone->Model;
}

// Made on first use, on the GUI thread: the computer and its places show
// their icons before ListPlaces has run.
TShellIconProvider* TComputerModel::Icons() const
{
    if (!m_icons)
        m_icons = std::make_unique<TShellIconProvider>();
    return m_icons.get();
}

// Relays the signals of a place's model as signals of this one. The model also holds the folders
// above the place, because its tree starts at the file system's root; changes there map to an
// invalid index and are dropped.
void TComputerModel::Connect(TPlaceModel* place)
{
    TShellFsModel* model = place->Model;
    // Whether a change was passed on is decided at its "about to" signal and remembered on a
    // stack, so that the closing signal makes the same choice. A row inserted above the place
    // pushes false, and rowsInserted pops it without calling endInsertRows, which would have no
    // begin to match.
    auto open = [place](bool forwarded) { place->OpenChanges.push_back(forwarded); };
    auto close = [place]() {
        std::vector<bool>& stack = place->OpenChanges;
        const bool forwarded = !stack.empty() && stack.back();
        if (!stack.empty())
            stack.pop_back();
        return forwarded;
    };

    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, place, open](const QModelIndex& sourceParent, int first, int last) {
                const QModelIndex ours = FromSource(place, sourceParent);
                open(ours.isValid());
                if (ours.isValid())
                    beginInsertRows(ours, first, last);
            });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this, close]() {
        if (close())
            endInsertRows();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, place, open](const QModelIndex& sourceParent, int first, int last) {
                const QModelIndex ours = FromSource(place, sourceParent);
                open(ours.isValid());
                if (ours.isValid())
                    beginRemoveRows(ours, first, last);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this, close]() {
        if (close())
            endRemoveRows();
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, place](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // The source has more columns than the one shown here, so both corners are moved
                // to column 0. A change of columns 1 to 3 in row 4 is reported as a change of row
                // 4.
                const QModelIndex top = FromSource(place, topLeft.siblingAtColumn(0));
                const QModelIndex bottom = FromSource(place, bottomRight.siblingAtColumn(0));
                if (top.isValid() && bottom.isValid() && top.parent() == bottom.parent())
                    emit dataChanged(top, bottom, roles);
            });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this, place](const QList<QPersistentModelIndex>&, QAbstractItemModel::LayoutChangeHint hint) {
                // Sent before the list is taken, because a listener may make persistent indexes in
                // answer to it and those have to be saved too.
                emit layoutAboutToBeChanged({}, hint);
                place->SavedLayout.clear();
                // Each persistent index of this place's folders is paired with a persistent index
                // of the source, which the source model keeps up to date while it sorts. Place
                // rows are left out: their position comes from m_places, not from the sort.
                for (const QModelIndex& ours : persistentIndexList()) {
                    if (PlaceOf(ours) == place && !IsPlace(ours))
                        place->SavedLayout.append({ours, QPersistentModelIndex(ToSource(ours))});
                }
            });
    connect(model, &QAbstractItemModel::layoutChanged, this,
            [this, place](const QList<QPersistentModelIndex>&, QAbstractItemModel::LayoutChangeHint hint) {
                // On exfat-fuse a rename right below a place can leave the
                // place's own folder hidden in its model after the sort that
                // follows; asking for the path shows it again.
                const int row = RowOf(place);
                if (!place->Root.isValid() && row >= 0)
                    place->Root = place->Model->index(m_places[row].Path);
                // Every saved pair was below the place before the sort, so the walk up to the root
                // is skipped. A source index that has become invalid makes ours invalid as well.
                for (const auto& [ours, source] : std::as_const(place->SavedLayout))
                    changePersistentIndex(ours, FromTrustedSource(place, source));
                place->SavedLayout.clear();
                emit layoutChanged({}, hint);
            });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { beginResetModel(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this]() {
        // The cached parents describe the tree before the reset. They are dropped before
        // endResetModel, because the views start asking for new indexes during that call.
        m_parentOf.clear();
        endResetModel();
    });
    connect(model, &TShellFsModel::RenameFailed, this, &TComputerModel::RenameFailed);
    connect(model, &QFileSystemModel::fileRenamed, this,
            [this](const QString& folder, const QString& oldName, const QString& newName) {
                // The root folder and a drive's folder end in the separator already; without this
                // test "/" and "Music" would give "//Music".
                const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
                emit FolderRenamed(base + oldName, base + newName);
            });
    connect(model, &QFileSystemModel::directoryLoaded, this, &TComputerModel::DirectoryLoaded);
}

// Returns the record that folder indexes below sourceParent carry as internal pointer. Qt compares
// that pointer when it compares indexes, so two requests for the same folder must get the same
// record, hence the cache.
const TComputerModel::TParent* TComputerModel::ParentFor(TPlaceModel* place, const QModelIndex& sourceParent) const
{
    const QPair<const TPlaceModel*, const void*> key(place, sourceParent.internalPointer());
    const auto found = m_parentOf.constFind(key);
    // The address in the key can be used again for another folder once the first is gone. A hit
    // therefore counts only if its persistent index is still valid and still means sourceParent;
    // otherwise a new record replaces it in the cache.
    if (found != m_parentOf.constEnd() && (*found)->Source.isValid() && (*found)->Source == sourceParent) {
        return *found;
    }
    // Parents of removed folders stay allocated: an index handed out earlier
    // may still point at them until the views drop it.
    m_parents.push_back(std::make_unique<TParent>(TParent{place, QPersistentModelIndex(sourceParent)}));
    m_parentOf.insert(key, m_parents.back().get());
    return m_parents.back().get();
}

QModelIndex TComputerModel::ComputerIndex() const
{
    return createIndex(0, 0, nullptr);
}

bool TComputerModel::IsComputer(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.internalPointer() == nullptr;
}

bool TComputerModel::IsPlace(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.internalPointer() == &m_placeLevel;
}

// Gives null for the computer, for a place row beyond the end, and for a folder whose place has
// been removed. An index kept by a view can be in either of the last two states.
TComputerModel::TPlaceModel* TComputerModel::PlaceOf(const QModelIndex& index) const
{
    if (!index.isValid() || IsComputer(index))
        return nullptr;
    if (IsPlace(index))
        return index.row() < int(m_models.size()) ? m_models[std::size_t(index.row())].get() : nullptr;
    return static_cast<const TParent*>(index.internalPointer())->Place;
}

// Searched for each time because insertions and removals shift the rows; -1 means the place is no
// longer in the model.
int TComputerModel::RowOf(const TPlaceModel* place) const
{
    for (std::size_t row = 0; row < m_models.size(); ++row) {
        if (m_models[row].get() == place)
            return int(row);
    }
    return -1;
}

// An invalid result covers the computer, a place not yet started and anything removed. The other
// methods test it before they touch the place's model, and that test is what protects them from a
// null place or a model not yet made.
QModelIndex TComputerModel::ToSource(const QModelIndex& index) const
{
    if (!index.isValid() || IsComputer(index))
        return {};
    if (IsPlace(index)) {
        const TPlaceModel* place = PlaceOf(index);
        return place ? QModelIndex(place->Root) : QModelIndex();
    }
    const TParent* parent = static_cast<const TParent*>(index.internalPointer());
    if (!parent->Place || !parent->Source.isValid())
        return {};
    return parent->Place->Model->index(index.row(), 0, parent->Source);
}

// Walks up from source until it meets the place's root, which counts as inside. With an invalid
// root nothing is inside, so no signals about rows are passed on.
bool TComputerModel::IsBelowPlace(const TPlaceModel* place, QModelIndex source) const
{
    const QModelIndex root = place->Root;
    if (!root.isValid())
        return false;
    for (; source.isValid(); source = source.parent()) {
        if (source == root)
            return true;
    }
    return false;
}

QModelIndex TComputerModel::FromSource(TPlaceModel* place, const QModelIndex& source) const
{
    if (!source.isValid() || !IsBelowPlace(place, source))
        return {};
    return FromTrustedSource(place, source);
}

// source is the root of place or lies below it.
QModelIndex TComputerModel::FromTrustedSource(TPlaceModel* place, const QModelIndex& source) const
{
    if (!source.isValid())
        return {};
    // The root stands for the place's row, not for its row in the source: for a place "/home/user"
    // the folder "user" maps to the place itself, and "user/Music" to a folder whose parent record
    // holds "user".
    if (source == place->Root) {
        const int row = RowOf(place);
        return row >= 0 ? createIndex(row, 0, &m_placeLevel) : QModelIndex();
    }
    return createIndex(source.row(), 0, ParentFor(place, source.parent()));
}

QString TComputerModel::FilePath(const QModelIndex& index) const
{
    if (!index.isValid() || IsComputer(index))
        return {};
    if (IsPlace(index))
        return index.row() < m_places.size() ? m_places[index.row()].Path : QString();
    const QModelIndex source = ToSource(index);
    return source.isValid() ? PlaceOf(index)->Model->filePath(source) : QString();
}

// Finds the index for a path: the computer for an empty one, an invalid index if no place contains
// it or it is not an existing folder.
QModelIndex TComputerModel::IndexOf(const QString& path)
{
    if (path.isEmpty())
        return ComputerIndex();
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    int best = -1;
    for (int place = 0; place < m_places.size(); ++place) {
        const QString& placePath = m_places[place].Path;
        const bool inside = placePath == QStringLiteral("/") || IsAtOrBelow(clean, placePath);
        // The deepest place wins. With places "/" and "/home/user", the path "/home/user/Music"
        // lies in both, and the second is taken because its path is longer.
        if (inside && (best < 0 || placePath.size() > m_places[best].Path.size()))
            best = place;
    }
    if (best < 0)
        return {};
    // A place's own row needs no model, so selecting a place at start-up does not force the
    // folders to be read.
    if (clean == m_places[best].Path)
        return createIndex(best, 0, &m_placeLevel);
    ListPlaces();
    if (!QFileInfo(clean).isDir())
        return {};
    TPlaceModel* place = m_models[std::size_t(best)].get();
    return FromSource(place, place->Model->index(clean));
}

QModelIndex TComputerModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? ComputerIndex() : QModelIndex();
    if (IsComputer(parent))
        return row < m_places.size() ? createIndex(row, 0, &m_placeLevel) : QModelIndex();
    TPlaceModel* place = PlaceOf(parent);
    const QModelIndex sourceParent = ToSource(parent);
    // A removed place gives a null pointer above but also an invalid source parent, so the first
    // half of this test has to stay in front.
    if (!sourceParent.isValid() || row >= place->Model->rowCount(sourceParent))
        return {};
    return createIndex(row, 0, ParentFor(place, sourceParent));
}

QModelIndex TComputerModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || IsComputer(child))
        return {};
    if (IsPlace(child))
        return ComputerIndex();
    const TParent* parent = static_cast<const TParent*>(child.internalPointer());
    // The record's source is the parent folder itself; if it is the place's root, the result is
    // the place's row.
    return parent->Place ? FromTrustedSource(parent->Place, parent->Source) : QModelIndex();
}

int TComputerModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() > 0)
        return 0;
    if (IsComputer(parent))
        return int(m_places.size());
    const QModelIndex source = ToSource(parent);
    return source.isValid() ? PlaceOf(parent)->Model->rowCount(source) : 0;
}

int TComputerModel::columnCount(const QModelIndex&) const
{
    return 1;
}

// Asks the place's model instead of counting rows: a folder that has not been read yet has no rows
// but must still offer to expand.
bool TComputerModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return true;
    if (IsComputer(parent))
        return !m_places.isEmpty();
    const QModelIndex source = ToSource(parent);
    return source.isValid() && PlaceOf(parent)->Model->hasChildren(source);
}

bool TComputerModel::canFetchMore(const QModelIndex& parent) const
{
    const QModelIndex source = ToSource(parent);
    return source.isValid() && PlaceOf(parent)->Model->canFetchMore(source);
}

// The rows are not added here. They arrive later through the insertion signals relayed in Connect.
void TComputerModel::fetchMore(const QModelIndex& parent)
{
    const QModelIndex source = ToSource(parent);
    if (source.isValid())
        PlaceOf(parent)->Model->fetchMore(source);
}

QVariant TComputerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsComputer(index)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return ComputerName;
        case Qt::DecorationRole: return Icons()->Icon(TShellIconKind::Computer);
        default: return {};
        }
    }
    // Places answer from m_places alone, so their names, paths and icons are there before their
    // models are. The home place shows the home icon whatever its Icon says.
    if (IsPlace(index)) {
        if (index.row() >= m_places.size())
            return {};
        const TComputerPlace& place = m_places[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return place.Name;
        case Qt::ToolTipRole:
        case QFileSystemModel::FilePathRole: return place.Path;
        case Qt::DecorationRole: return Icons()->Icon(place.IsHome ? TShellIconKind::Home : place.Icon);
        default: return {};
        }
    }
    const QModelIndex source = ToSource(index);
    return source.isValid() ? source.data(role) : QVariant();
}

// Only folders below a place can be edited; the edit goes to the place's model, and a rename that
// fails is reported through RenameFailed.
bool TComputerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || IsComputer(index) || IsPlace(index))
        return false;
    const QModelIndex source = ToSource(index);
    return source.isValid() && PlaceOf(index)->Model->setData(source, value, role);
}

Qt::ItemFlags TComputerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (IsComputer(index) || IsPlace(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex source = ToSource(index);
    if (!source.isValid())
        return Qt::NoItemFlags;
    // The mask drops what else the source allows, such as dragging and dropping, so folders can be
    // selected and renamed but not moved from the tree.
    return source.flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

QVariant TComputerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tree has one column, so it takes the first of the shared titles.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ShellColumnTitles().constFirst();
    return {};
}
