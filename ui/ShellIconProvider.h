#pragma once
// Icons and type texts of the shell views, by file-name suffix as the shell
// gives them. Qt's provider asks the MIME database per file, and for a suffix
// that several types claim (".bin", no suffix at all) that reads the file's
// first bytes: on the UI thread for the "Typ" column, which made a folder of
// 100,000 files slow to list and hung the window on a medium that stalls.

#include <QFileIconProvider>
#include <QHash>
#include <QMutex>

class TShellIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    // Files: one icon per suffix, found by the first file that has it (on a
    // model's own thread). Folders and everything else: as Qt gives them.
    QIcon icon(const QFileInfo& info) const override;
    // Files: the type text of the suffix's MIME type, from the name alone.
    QString type(const QFileInfo& info) const override;

private:
    // The value cached for suffix, computed outside the lock when missing.
    template <typename T, typename Compute>
    T Cached(QHash<QString, T>& cache, const QString& suffix, Compute compute) const;

    // The models call in from their threads; no lock is held while a file is read.
    mutable QMutex m_mutex;
    mutable QHash<QString, QIcon> m_icons;
    mutable QHash<QString, QString> m_types;
};
