// Draws the pictures of Vantrel's help file and writes them into res/help/.
// Run by hand after changing a drawing; the PNGs are committed and the help
// build only reads them:
//
//     cmake --build <build> --target vantrel_help_images
//     QT_QPA_PLATFORM=offscreen <build>/help/vantrel_help_images res/help
//
// Writes folders.png (the folders and names a Copy makes). The picture of the
// window is the real window's (WindowPicture.cpp), made with every build.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Paints a sample folder tree from a table of rows into an image in memory and saves it as a PNG
// in the folder named by the one argument. The application object has to exist first, because
// drawing text needs its fonts. Rows are drawn top to bottom with one shared painter, and the icon
// helpers leave their pen and brush set on it, so each step sets the pen it needs before drawing.
const QColor kShadow(0xA0, 0xA0, 0xA0);
const QColor kText(0x20, 0x20, 0x20);
const QColor kCallout(0xC8, 0x2A, 0x2A);
const QColor kFolder(0xE8, 0xB8, 0x4A);

QFont Font(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels, not points, so the text fits the fixed row height whatever the screen's resolution.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void FolderIcon(QPainter& p, QPoint at)
{
    QPainterPath path;
    path.moveTo(at.x(), at.y() + 3);
    path.lineTo(at.x() + 6, at.y() + 3);
    path.lineTo(at.x() + 8, at.y() + 5);
    path.lineTo(at.x() + 16, at.y() + 5);
    path.lineTo(at.x() + 16, at.y() + 15);
    path.lineTo(at.x(), at.y() + 15);
    path.closeSubpath();
    p.setPen(kFolder.darker(140));
    p.setBrush(kFolder);
    p.drawPath(path);
}

// The bottom edge falls at at.y() + 15, level with the folder's, so both icons line up in a row.
void FileIcon(QPainter& p, QPoint at)
{
    p.setPen(kShadow);
    p.setBrush(Qt::white);
    p.drawRect(QRect(at.x() + 3, at.y() + 2, 10, 13));
    p.drawLine(at.x() + 5, at.y() + 7, at.x() + 11, at.y() + 7);
    p.drawLine(at.x() + 5, at.y() + 10, at.x() + 11, at.y() + 10);
}

QImage DrawFolders()
{
    struct TRow {
        int depth;
        bool folder;
        const char* name;
        const char* note;
    };
    // A row's parent is the nearest row above it that is one level less deep, so order matters.
    // Depths must stay within 0 to 3, the size of lastAt; an empty note draws nothing.
    const TRow rows[] = {
        {0, true, "CD Images", "the destination folder you chose"},
        {1, true, "Disk001", "first medium"},
        {2, true, "Album001", "5 tracks each (Make Albums every 5 Tracks.)"},
        {3, false, "001_Islands.mp3", "random order, numbered"},
        {3, false, "002_Anthem.mp3", ""},
        {3, false, "003_Fjord.mp3", ""},
        {3, false, "004_Coastline.mp3", ""},
        {3, false, "005_Ember.mp3", ""},
        {2, true, "Album002", ""},
        {3, false, "006_Blue Hour.mp3", "numbers run on across albums"},
        {3, false, "...", ""},
        {1, true, "Disk002", "next medium"},
        {2, true, "Album001", "album numbers start again"},
        {3, false, "001_Harbour Lights.mp3", "copy numbers start again"},
        {3, false, "...", ""},
    };
    const int rowHeight = 22;
    const int count = int(sizeof rows / sizeof rows[0]);
    // 15 rows give 15 * 22 + 16 = 346 pixels, with 8 spare above and below.
    QImage image(560, count * rowHeight + 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Font(12));
    int lastAt[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const TRow& row = rows[i];
        const int x = 12 + row.depth * 22;
        const int y = 8 + i * rowHeight;
        if (row.depth > 0) {
            p.setPen(QPen(kShadow, 1, Qt::DotLine));
            // The middle of the parent's 16-pixel icon: at depth 3, 12 + 44 + 8 = 64, while the
            // row's own icon starts at 78.
            const int parentX = 12 + (row.depth - 1) * 22 + 8;
            // Starts just under the parent's icon, which ends at its y + 16.
            p.drawLine(parentX, lastAt[row.depth - 1] + 18, parentX, y + 10);
            p.drawLine(parentX, y + 10, x - 2, y + 10);
        }
        if (row.folder)
            FolderIcon(p, {x, y + 1});
        else
            FileIcon(p, {x, y + 1});
        p.setPen(kText);
        p.setFont(Font(12, row.folder));
        p.drawText(QPoint(x + 22, y + 15), QString::fromUtf8(row.name));
        if (*row.note) {
            p.setPen(kCallout);
            p.setFont(Font(11));
            p.drawText(QPoint(290, y + 15), QString::fromUtf8(row.note));
        }
        // Replaces the earlier row of this depth, so files after Album002 hang from it and not
        // from Album001.
        lastAt[row.depth] = y;
    }
    return image;
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    // Checked after the application has taken Qt's own options, such as -platform, out of argc.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel_help_images <res/help folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // save does not create the folder; if it is absent, the result is false and the exit status 1.
    const bool ok = DrawFolders().save(out.filePath(QStringLiteral("folders.png")));
    if (!ok) {
        std::fprintf(stderr, "vantrel_help_images: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
