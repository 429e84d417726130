// Draws the pictures of Vantrel's help file and writes them into res/help/.
// Run by hand after changing a drawing; the PNGs are committed and the help
// build only reads them:
//
//     cmake --build <build> --target vantrel_help_images
//     QT_QPA_PLATFORM=offscreen <build>/help/vantrel_help_images res/help
//
// Writes window.png (the main window with numbered controls) and folders.png
// (the folders and names a Copy makes).

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kFace(0xF0, 0xF0, 0xF0);
const QColor kShadow(0xA0, 0xA0, 0xA0);
const QColor kText(0x20, 0x20, 0x20);
// Shared by the numbered circles of the window picture and the notes of the folder picture.
const QColor kCallout(0xC8, 0x2A, 0x2A);
const QColor kFolder(0xE8, 0xB8, 0x4A);
const QColor kSelection(0x33, 0x66, 0xCC);

// Sized in pixels, not points, so the text keeps its size against the fixed pixel coordinates
// below whatever the resolution.
QFont Font(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A framed box for lists, fields and the progress bar. It leaves the pen at kShadow and the brush
// at fill, so callers set the pen again before they write text.
void Sunken(QPainter& p, const QRect& r, const QColor& fill = Qt::white)
{
    p.setPen(kShadow);
    p.setBrush(fill);
    // A one pixel pen draws the outline one pixel beyond the rectangle's width and height; the
    // adjustment keeps it inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// A group box whose caption interrupts its top edge. The frame starts 6 pixels below r.top(), and
// a 13 pixel high patch in the face colour wipes out the stretch behind the caption. The frame
// must therefore be drawn before the patch, and the patch before the text.
void Group(QPainter& p, const QRect& r, const QString& caption)
{
    p.setPen(kShadow);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 6, -1, -1));
    p.setFont(Font(11));
    const int width = p.fontMetrics().horizontalAdvance(caption);
    p.fillRect(QRect(r.left() + 8, r.top(), width + 2, 13), kFace);
    p.setPen(kText);
    p.drawText(QPoint(r.left() + 9, r.top() + 11), caption);
}

// Draws lines as list rows of 17 pixels, the one at index selected (from 0) in the selection
// colours. Tree levels are just leading spaces in the strings.
void Lines(QPainter& p, const QRect& r, const QStringList& lines, int selected)
{
    p.setFont(Font(11));
    for (int i = 0; i < lines.size(); ++i) {
        const QRect row(r.left() + 2, r.top() + 3 + i * 17, r.width() - 4, 17);
        // Rows that would not fit whole are dropped. A list 185 pixels high takes ten: row 9 ends
        // 172 pixels below the top, row 10 would end at 189, past the last pixel at 184.
        if (row.bottom() > r.bottom())
            break;
        if (i == selected) {
            p.fillRect(row, kSelection);
            p.setPen(Qt::white);
        } else {
            p.setPen(kText);
        }
        p.drawText(row.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, lines[i]);
    }
}

// A numbered circle centred on at. The text square has the circle's diameter, 22, so the digit is
// centred too. Pen, brush and font are left changed.
void Callout(QPainter& p, QPoint at, int number)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kCallout);
    p.drawEllipse(at, 11, 11);
    p.setPen(Qt::white);
    p.setFont(Font(13, true));
    p.drawText(QRect(at.x() - 11, at.y() - 11, 22, 22), Qt::AlignCenter, QString::number(number));
}

QImage DrawWindow()
{
    // The client area is 727 x 439; a title bar of 26 pixels sits above it.
    const int title = 26;
    // 729 x 466 pixels: the client area and title bar plus one pixel of face colour at the left,
    // right and bottom.
    QImage image(727 + 2, 439 + title + 1, QImage::Format_ARGB32);
    image.fill(kFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.fillRect(QRect(0, 0, image.width(), title), QColor(0x2B, 0x57, 0x97));
    p.setPen(Qt::white);
    p.setFont(Font(13, true));
    p.drawText(QRect(30, 0, 300, title), Qt::AlignVCenter, QStringLiteral("Vantrel"));
    p.setBrush(QColor(0xE4, 0xE0, 0xF0));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawEllipse(QPoint(15, title / 2), 8, 8);
    p.setBrush(QColor(0xF2, 0xB8, 0xC8));
    p.drawEllipse(QPoint(15, title / 2), 3, 3);
    p.setPen(Qt::white);
    p.drawText(QRect(image.width() - 52, 0, 20, title), Qt::AlignCenter, QStringLiteral("_"));
    p.drawText(QRect(image.width() - 26, 0, 20, title), Qt::AlignCenter, QStringLiteral("x"));

    // From here on coordinates count from the client area's corner, not the image's. Antialiasing
    // goes off so the one pixel frames stay sharp, and comes back only for round shapes.
    p.translate(1, title);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Source
    Group(p, QRect(8, 8, 713, 209), QStringLiteral(" Source "));
    const QRect sourceDirs(16, 24, 169, 185);
    const QRect sourceFiles(200, 24, 513, 185);
    Sunken(p, sourceDirs);
    Lines(p, sourceDirs,
          {QStringLiteral("Computer"), QStringLiteral("   Home"), QStringLiteral("      Music"),
           QStringLiteral("         Live"), QStringLiteral("         Studio"), QStringLiteral("      Pictures")},
          4);
    Sunken(p, sourceFiles);
    // The column header covers 18 pixels inside the frame; the file rows start at 20, just below
    // it.
    p.fillRect(QRect(sourceFiles.left() + 1, sourceFiles.top() + 1, sourceFiles.width() - 2, 18), kFace);
    p.setPen(kText);
    p.setFont(Font(11));
    p.drawText(QPoint(sourceFiles.left() + 6, sourceFiles.top() + 14), QStringLiteral("Name"));
    p.drawText(QPoint(sourceFiles.left() + 260, sourceFiles.top() + 14), QStringLiteral("Size"));
    const QStringList files = {
        QStringLiteral("Anthem.mp3"),     QStringLiteral("Blue Hour.mp3"),      QStringLiteral("Coastline.mp3"),
        QStringLiteral("Driftwood.mp3"),  QStringLiteral("Ember.mp3"),          QStringLiteral("Fjord.mp3"),
        QStringLiteral("Glasshouse.mp3"), QStringLiteral("Harbour Lights.mp3"), QStringLiteral("Islands.mp3")};
    // Paired with files by index, so both lists need the same length.
    const QStringList sizes = {QStringLiteral("5.2 MB"), QStringLiteral("4.8 MB"), QStringLiteral("6.1 MB"),
                               QStringLiteral("3.9 MB"), QStringLiteral("7.3 MB"), QStringLiteral("5.5 MB"),
                               QStringLiteral("4.4 MB"), QStringLiteral("6.7 MB"), QStringLiteral("5.0 MB")};
    for (int i = 0; i < files.size(); ++i) {
        const QRect row(sourceFiles.left() + 2, sourceFiles.top() + 20 + i * 17, sourceFiles.width() - 4, 17);
        // Driftwood and Glasshouse stay unselected, which shows that a selection may have gaps.
        // The seven others are the very names that DrawFolders shows as copied, so a change here
        // needs one there too.
        const bool selected = i != 3 && i != 6;
        if (selected)
            p.fillRect(row, kSelection);
        p.setPen(selected ? Qt::white : kText);
        p.drawText(row.adjusted(4, 0, 0, 0), Qt::AlignVCenter, files[i]);
        p.drawText(row.adjusted(258, 0, 0, 0), Qt::AlignVCenter, sizes[i]);
    }

    // Destination
    Group(p, QRect(8, 224, 713, 209), QStringLiteral(" Destination "));
    const QRect destDirs(16, 240, 169, 185);
    Sunken(p, destDirs);
    // Index 2 selects "CD Images", the folder at the root of the tree in DrawFolders.
    Lines(p, destDirs,
          {QStringLiteral("Computer"), QStringLiteral("   Home"), QStringLiteral("      CD Images"),
           QStringLiteral("      Documents")},
          2);
    const QRect size(200, 240, 145, 22);
    Sunken(p, size);
    p.setPen(kText);
    p.setBrush(QColor(0xE4, 0xE0, 0xF0));
    p.setRenderHint(QPainter::Antialiasing);
    p.drawEllipse(QPoint(size.left() + 11, size.center().y()), 7, 7);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawText(size.adjusted(24, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("74 min / 650 MB"));
    p.drawText(QRect(size.right() - 16, size.top(), 14, size.height()), Qt::AlignCenter, QStringLiteral("v"));
    const QRect go(376, 240, 75, 25);
    p.setPen(kShadow);
    p.setBrush(QColor(0xE1, 0xE1, 0xE1));
    p.drawRect(go.adjusted(0, 0, -1, -1));
    p.setPen(kText);
    p.drawText(go, Qt::AlignCenter, QStringLiteral("Copy"));
    // Underlines the first letter of "Copy". The offsets are measured by hand from the button's
    // centre, so another caption or font needs new ones.
    p.drawLine(go.center().x() - 14, go.center().y() + 7, go.center().x() - 7, go.center().y() + 7);
    const QRect status(200, 272, 249, 21);
    Sunken(p, status, kFace);
    p.setPen(kText);
    p.drawText(status.adjusted(4, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Kopiere Files Disk 2"));
    const QRect done(200, 304, 249, 17);
    Sunken(p, done);
    // The bar fills 150 of the 245 pixels inside the frame, about 61 percent.
    p.fillRect(QRect(done.left() + 2, done.top() + 2, 150, done.height() - 4), QColor(0x3C, 0xA0, 0x3C));
    const QRect check(200, 330, 13, 13);
    Sunken(p, check);
    // The tick is two strokes that meet at (5, 9) in the box; the pen of width 2 is replaced
    // before the next text.
    p.setPen(QPen(kText, 2));
    p.drawLine(check.left() + 3, check.top() + 6, check.left() + 5, check.top() + 9);
    p.drawLine(check.left() + 5, check.top() + 9, check.left() + 10, check.top() + 3);
    p.setPen(kText);
    // One pixel smaller than the other labels: the caption has the 103 pixels from 217 to the
    // number field at 320.
    p.setFont(Font(10));
    p.drawText(QPoint(217, 341), QStringLiteral("Make Albums every "));
    p.setFont(Font(11));
    const QRect tracks(320, 325, 41, 22);
    Sunken(p, tracks);
    p.setPen(kText);
    p.drawText(tracks.adjusted(4, 0, -14, 0), Qt::AlignVCenter, QStringLiteral("5"));
    p.drawText(QPoint(368, 341), QStringLiteral("Tracks."));

    // The callouts come last so that nothing covers them. Those of the lists sit inside the lower
    // right corner; 4 to 7 are centred 16 pixels past their control's right edge, which with a
    // radius of 11 leaves a gap of about 5. Number 8 has a fixed place after "Tracks.".
    p.setRenderHint(QPainter::Antialiasing);
    Callout(p, {sourceDirs.right() - 14, sourceDirs.bottom() - 14}, 1);
    Callout(p, {sourceFiles.right() - 14, sourceFiles.bottom() - 14}, 2);
    Callout(p, {destDirs.right() - 14, destDirs.bottom() - 14}, 3);
    Callout(p, {size.right() + 16, size.center().y()}, 4);
    Callout(p, {go.right() + 16, go.center().y()}, 5);
    Callout(p, {status.right() + 16, status.center().y()}, 6);
    Callout(p, {done.right() + 16, done.center().y()}, 7);
    Callout(p, {430, 336}, 8);
    return image;
}

// A folder with a tab, 16 pixels wide, with at as the top left corner of its cell. The outline
// starts 3 pixels down, and closing the path draws the left edge.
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

// A sheet with two lines of text, centred in a 16 pixel wide cell like FolderIcon's, so both line
// up in the tree.
void FileIcon(QPainter& p, QPoint at)
{
    p.setPen(kShadow);
    p.setBrush(Qt::white);
    p.drawRect(QRect(at.x() + 3, at.y() + 2, 10, 13));
    p.drawLine(at.x() + 5, at.y() + 7, at.x() + 11, at.y() + 7);
    p.drawLine(at.x() + 5, at.y() + 10, at.x() + 11, at.y() + 10);
}

// Draws the table below as a tree, one row per entry from top to bottom. A row must come after its
// parent, because its connector starts from the last row seen one level up.
QImage DrawFolders()
{
    struct TRow {
        int depth;
        bool folder;
        const char* name;
        const char* note;
    };
    // The names follow the window picture: five tracks to an album, numbers running on from 005 to
    // 006 in the next album, and both numberings starting again on the next disk. An empty note
    // draws nothing.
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
    // Fifteen rows of 22 pixels plus a margin of 8 above and below make 346.
    QImage image(560, count * rowHeight + 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Font(12));
    // The top of the latest row at each depth. Depths 0 to 3 fit; a deeper row in the table needs
    // a larger array.
    int lastAt[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const TRow& row = rows[i];
        const int x = 12 + row.depth * 22;
        const int y = 8 + i * rowHeight;
        if (row.depth > 0) {
            p.setPen(QPen(kShadow, 1, Qt::DotLine));
            // The middle of the parent's 16 pixel icon. For the first Album001 (row 2, depth 2) x
            // is 56 and y is 52, parentX is 42 and Disk001 lies at 30: the line runs down from 48
            // to 62, then across to 54.
            const int parentX = 12 + (row.depth - 1) * 22 + 8;
            // Each child draws the whole way down from its parent, over the lines of its earlier
            // siblings, so Disk002 is joined to "CD Images" past everything under Disk001.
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
            // The notes share one column at 290, whatever the depth of their row.
            p.drawText(QPoint(290, y + 15), QString::fromUtf8(row.note));
        }
        // Entries of deeper levels may now be out of date, but a new parent row replaces its own
        // before a child reads it.
        lastAt[row.depth] = y;
    }
    return image;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Fonts and text painting need the application object, even for images that are never shown.
    // It also takes Qt's own options, such as -platform, out of argc, so the check below counts
    // only what is left.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel_help_images <res/help folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The suffix .png selects the format, and the folder must exist, as save does not create it.
    // If window.png fails, the second picture is not drawn; if only folders.png fails, the new
    // window.png stays.
    const bool ok = DrawWindow().save(out.filePath(QStringLiteral("window.png")))
        && DrawFolders().save(out.filePath(QStringLiteral("folders.png")));
    if (!ok) {
        std::fprintf(stderr, "vantrel_help_images: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
