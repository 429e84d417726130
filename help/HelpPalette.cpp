#include "HelpPalette.h"

#include "Colours.h"

namespace {

// The file's heading blue (help.css), kept wherever it reads well.
const QColor kHeadingBlue(0x2b, 0x57, 0x97);
constexpr double kMinimumContrast = 4.5;

// colour, moved towards text in small steps until it stands out from ground.
QColor Readable(const QColor& colour, const QColor& text, const QColor& ground)
{
    for (int step = 0; step <= 10; ++step) {
        const QColor candidate = MixColours(colour, text, step / 10.0);
        if (ContrastRatio(candidate, ground) >= kMinimumContrast)
            return candidate;
    }
    return text;
}

}  // namespace

QColor TableHeadGround(const QPalette& palette)
{
    // A tint of the selection colour over the page's ground: light blue on a
    // light page, as the file has it, and a dark blue-grey on a dark one.
    return MixColours(palette.color(QPalette::Base), palette.color(QPalette::Highlight), 0.18);
}

QString PaletteStyleSheet(const QPalette& palette)
{
    const QColor ground = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor headGround = TableHeadGround(palette);
    const QColor heading = Readable(kHeadingBlue, text, ground);
    const QColor link = Readable(palette.color(QPalette::Link), text, ground);
    return QStringLiteral(
               "\n/* the window's palette */\n"
               "body { color: %1; }\n"
               "h1, h2 { color: %2; }\n"
               "th { color: %1; background-color: %3; }\n"
               "a { color: %4; }\n")
        .arg(text.name(), heading.name(), headGround.name(), link.name());
}
