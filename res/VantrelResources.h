#pragma once
// The images that the program carries, under :/vantrel/ (linking vantrel_res
// registers them; no Q_INIT_RESOURCE needed):
//   disc-16.png, disc-32.png, disc-48.png   the disc icon, 32-bit with alpha
//   medium-disc.png, medium-flash.png       the 16 x 16 images of Medien

#include <QIcon>

// The disc icon in its three sizes, for the window and the application.
QIcon VantrelDiscIcon();
