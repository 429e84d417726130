#pragma once
// The help pages' colours on Linux follow the window's palette: the style
// sheet in the file is written for a light page (hhctrl on Windows shows it
// so), and on a dark desktop its dark text would stand on a dark ground.

#include "Colours.h"

#include <QColor>
#include <QPalette>
#include <QString>

// Rules appended after the file's style sheet: text in the palette's text
// colour, headings in the file's blue or, where that is too dark for the
// ground, a lighter one, and table heads on a ground of the palette's own.
// Every colour keeps a contrast ratio of at least 4.5 with its ground.
QString PaletteStyleSheet(const QPalette& palette);

// The ground colour of the table heads (th) under PaletteStyleSheet.
QColor TableHeadGround(const QPalette& palette);
