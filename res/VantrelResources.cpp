#include "VantrelResources.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <iterator>

namespace {

// Our images are PNG and are read as PNG. Left to guess, Qt first asks every
// image plug-in whether it reads the file, which loads each plug-in and its
// library (JPEG, GIF, ...) before the first icon of the window is shown.
QPixmap ReadPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// An icon of square images that reads them when first drawn, not when made.
// Views ask their icons for a size while the window is laid out, before it
// is mapped; that needs no image. Drawing happens on the GUI thread only.
class TLazyIconEngine : public QIconEngine {
public:
    TLazyIconEngine(QStringList files, QList<QSize> sizes) : m_files(std::move(files)), m_sizes(std::move(sizes)) {}

    QIconEngine* clone() const override { return new TLazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("VantrelLazy"); }
    bool isNull() override { return m_files.isEmpty(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }

    // What Qt's own engine answers for square images: the size asked for,
    // never larger than the largest image.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        int largest = 0;
        for (const QSize& available : std::as_const(m_sizes))
            largest = std::max(largest, available.width());
        const int side = std::min({size.width(), size.height(), largest});
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Loaded().pixmap(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon& Loaded()
    {
        if (m_loaded.isNull()) {
            for (const QString& file : std::as_const(m_files))
                m_loaded.addPixmap(ReadPng(file));
        }
        return m_loaded;
    }

    QStringList m_files;
    QList<QSize> m_sizes;
    QIcon m_loaded;
};

}  // namespace

QIcon VantrelDiscIcon()
{
    QIcon icon;
    for (const char* name : {":/vantrel/disc-16.png", ":/vantrel/disc-32.png", ":/vantrel/disc-48.png"})
        icon.addPixmap(ReadPng(QString::fromLatin1(name)));
    return icon;
}

QIcon VantrelImageIcon(const QString& path)
{
    return QIcon(ReadPng(path));
}

QIcon VantrelShellIcon(TShellIconKind kind)
{
    static const char* const kNames[] = {"computer", "home",   "drive", "removable", "network",
                                         "optical",  "folder", "file",  "text",      "document",
                                         "audio",    "image",  "video", "archive",   "program"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(TShellIconKind::Program) + 1);
    const QString base = QStringLiteral(":/vantrel/shell/") + QLatin1String(kNames[static_cast<int>(kind)]);
    return QIcon(new TLazyIconEngine({base + QStringLiteral("-16.png"), base + QStringLiteral("-32.png")},
                                     {QSize(16, 16), QSize(32, 32)}));
}
