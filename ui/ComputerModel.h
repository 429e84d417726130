#pragma once
// The "Computer" node and what hangs below it: one top row for the computer,
// its children the places a person calls drives here, and below each place
// its folders. Each place has a QFileSystemModel of its own, so the rows of
// one place's folders map one-to-one onto this model's rows.

#include <QAbstractItemModel>
#include "ShellIconProvider.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>
#include <vector>

#include "system/MountTable.h"

class TShellFsModel;

// One child of the computer node.
struct TComputerPlace {
    QString Path;  // absolute and clean
    QString Name;  // what the tree shows
    bool IsHome = false;
    TShellIconKind Icon = TShellIconKind::Drive;  // the home folder has its own
};

// Mount points of real file systems, in the order of the mount table.
// Pseudo and in-memory file systems, container layers, and mounts in the
// system's own locations (/proc, /sys, /dev, /run, /boot, /usr, /var, ...)
// are left out; removable media under /run/media stay.
QStringList RealMountPoints(const std::vector<TMount>& mounts);

class TComputerModel;

// The system's part, in ComputerModelLinux.cpp and ComputerModelWin.cpp.
// The places of this machine. Linux: the home folder, "/" (always, whatever
// file system it is) and the other mounted real file systems that are
// folders; a mount point that does not answer within a second (a share that
// stopped answering) is left out, and listed again when it answers at a
// later call. Windows: its drives, without their labels.
QList<TComputerPlace> ComputerPlaces();
// Names the model's places once their labels are read, where labels may take
// long to come: Windows' drives, and on Linux the removable volumes the disk
// service names (UDisks.h) when it answers.
void ReadPlaceLabelsLater(TComputerModel& model);

class TComputerModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TComputerModel(const QList<TComputerPlace>& places, QObject* parent = nullptr);
    ~TComputerModel() override;

    QModelIndex ComputerIndex() const;
    bool IsComputer(const QModelIndex& index) const;
    bool IsPlace(const QModelIndex& index) const;
    const QList<TComputerPlace>& Places() const { return m_places; }

    // Full path of a place or folder; empty for the computer node.
    QString FilePath(const QModelIndex& index) const;

    // Makes the computer node list these places (the machine's mounts have
    // changed). Places that stay keep their rows' contents, expansion and
    // selection: only the places that left are removed, with everything
    // below them, and the new ones are inserted where the list has them.
    void SetPlaces(const QList<TComputerPlace>& places);
    // Names the place of path anew (a drive whose label has come in).
    void SetPlaceName(const QString& path, const QString& name);
    // Names the place of path anew and gives it icon (a volume the disk
    // service knows as removable).
    void SetPlaceLook(const QString& path, const QString& name, TShellIconKind icon);

    // The node of an existing folder below one of the places (the place with
    // the longest matching path); the computer node for an empty path; an
    // invalid index for anything else. Builds the nodes along the way.
    QModelIndex IndexOf(const QString& path);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void RenameFailed(const QString& newName, const QString& reason);
    void FolderRenamed(const QString& oldPath, const QString& newPath);
    void DirectoryLoaded(const QString& path);

private:
    struct TPlaceModel;
    // Stands for one parent below a place: every index of ours below a place
    // carries the Parent of its source parent as internal pointer. Place is
    // null once its place has left the computer node.
    struct TParent {
        TPlaceModel* Place = nullptr;
        QPersistentModelIndex Source;
    };
    // One place's folders. Held by pointer, so the indexes below a place stay
    // whole while places come and go above it.
    struct TPlaceModel {
        TShellFsModel* Model = nullptr;  // none until ListPlaces
        QPersistentModelIndex Root;
        std::vector<bool> OpenChanges;  // begin/end pairs of forwarded row changes
        QList<QPair<QModelIndex, QPersistentModelIndex>> SavedLayout;
    };

    const TParent* ParentFor(TPlaceModel* place, const QModelIndex& sourceParent) const;
    TPlaceModel* PlaceOf(const QModelIndex& index) const;  // null for the computer node
    int RowOf(const TPlaceModel* place) const;             // -1 once it has left
    QModelIndex ToSource(const QModelIndex& index) const;
    QModelIndex FromSource(TPlaceModel* place, const QModelIndex& source) const;
    QModelIndex FromTrustedSource(TPlaceModel* place, const QModelIndex& source) const;
    bool IsBelowPlace(const TPlaceModel* place, QModelIndex source) const;
    void ListPlaces();
    void StartPlace(int row);
    void InsertPlace(int row, const TComputerPlace& place);
    void RemovePlace(int row);
    void Connect(TPlaceModel* place);
    TShellIconProvider* Icons() const;

    QList<TComputerPlace> m_places;
    std::vector<std::unique_ptr<TPlaceModel>> m_models;  // one per place, in the same order
    bool m_listed = false;                               // ListPlaces has run
    mutable std::unique_ptr<TShellIconProvider> m_icons;
    TParent m_placeLevel;  // the parent of every place: the computer node
    mutable std::vector<std::unique_ptr<TParent>> m_parents;
    mutable QHash<QPair<const TPlaceModel*, const void*>, TParent*> m_parentOf;
};
