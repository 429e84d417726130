#pragma once
// The file-system model under every shell view: QFileSystemModel with the
// shell's column titles and a report of failed in-place renames.
// Names sort in natural order by QFileSystemModel's own QCollator (numeric
// mode) in the default locale; the C locale has no numeric mode and sorts by
// character codes.

#include <QFileSystemModel>

// "Name", "Größe", "Typ", "Geändert" in the language shown: the titles of
// the file list's columns, with or without a folder shown.
QStringList ShellColumnTitles();

class TShellFsModel : public QFileSystemModel {
    Q_OBJECT
public:
    explicit TShellFsModel(QObject* parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A file's size as the system's file manager writes it (ShellListSize).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Renames on disk. An empty name keeps the old one without a word; any
    // other refusal is reported through RenameFailed, with the system's reason.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void RenameFailed(const QString& newName, const QString& reason);
};
