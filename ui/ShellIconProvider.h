#pragma once
// Icons and type texts of the shell views. The icons are the program's own
// (res/), never the desktop's icon theme: a theme look-up probes the disk for
// every icon name, size and fallback, and with a user icon folder that has no
// cache that made tens of thousands of failing calls at every start. Type
// texts are looked up by file-name suffix: Qt's provider asks the MIME
// database per file, and for a suffix that several types claim (".bin", no
// suffix at all) that reads the file's first bytes, on the UI thread for the
// "Typ" column, which made a folder of 100,000 files slow to list and hung
// the window on a medium that stalls.

#include <QFileIconProvider>
#include <QHash>
#include <QMutex>

#include <array>
#include <memory>

#include "VantrelResources.h"

class TShellIconProvider : public QFileIconProvider {
public:
    TShellIconProvider();  // on the GUI thread, as every pixmap is made

    // Computer, drive, folder or plain file; the others as the nearest of these.
    QIcon icon(IconType type) const override;
    // Folders: the folder icon ("/" the drive icon); files: the icon of their
    // kind (audio, image, text, ...), by suffix.
    QIcon icon(const QFileInfo& info) const override;
    // Files: the system's type name of the name (ShellFileType), else the type
    // text of the suffix's MIME type; from the name alone.
    QString type(const QFileInfo& info) const override;

    QIcon Icon(TShellIconKind kind) const;

    // The kind of the MIME type a file name's suffix gives (the file is not read).
    static TShellIconKind KindOfFileName(const QString& fileName);

private:
    struct TSuffix {
        TShellIconKind Kind = TShellIconKind::File;
        QString Type;
    };
    // What the suffix of info gives, computed outside the lock the first time.
    TSuffix SuffixOf(const QFileInfo& info) const;

    using TIcons = std::array<QIcon, static_cast<std::size_t>(TShellIconKind::Program) + 1>;
    static std::shared_ptr<const TIcons> SharedIcons();

    // Shared by all providers alive, made on the GUI thread with the first of
    // them; the models' threads only copy them.
    std::shared_ptr<const TIcons> m_icons;
    // The models call in from their threads; no lock is held during a look-up.
    mutable QMutex m_mutex;
    mutable QHash<QString, TSuffix> m_suffixes;
};
