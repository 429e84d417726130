#pragma once
// The images that the program carries, under :/vantrel/ (linking vantrel_res
// registers them; no Q_INIT_RESOURCE needed):
//   disc-16.png, disc-32.png, disc-48.png   the disc icon, 32-bit with alpha
//   medium-disc.png, medium-flash.png       the 16 x 16 images of Medien
//   shell/<name>-16.png, -32.png            the shell views' icons (below)

#include <QIcon>

// The disc icon in its three sizes, for the window and the application.
QIcon VantrelDiscIcon();

// An icon of one of the images above, e.g. ":/vantrel/medium-disc.png".
QIcon VantrelImageIcon(const QString& path);

// The shell views' own icons. They stand in for the desktop's icon theme,
// whose look-ups search the disk icon by icon and size by size. Their images
// are read when first drawn, on the GUI thread.
enum class TShellIconKind {
    Computer,
    Home,
    Drive,
    RemovableDrive,
    NetworkDrive,
    OpticalDrive,  // the trees' nodes
    Folder,
    File,
    Text,
    Document,
    Audio,
    Image,
    Video,
    Archive,
    Program,  // files, by kind
};
QIcon VantrelShellIcon(TShellIconKind kind);
