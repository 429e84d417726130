#pragma once
// Colour arithmetic shared by the help pages' palette (Linux) and the shell
// views' look (both systems), so the two blend and judge colours alike.

#include <QColor>

// from moved towards to by share (0: from, 1: to), channel by channel.
QColor MixColours(const QColor& from, const QColor& to, double share);

// WCAG contrast ratio of two colours, 1 (same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
