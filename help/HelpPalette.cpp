#include "HelpPalette.h"

#include <cmath>

namespace {

// The file's heading blue (help.css), kept wherever it reads well.
const QColor kHeadingBlue(0x2b, 0x57, 0x97);
constexpr double kMinimumContrast = 4.5;

double Luminance(const QColor& colour)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// colour, moved towards text in small steps until it stands out from ground.
QColor Readable(const QColor& colour, const QColor& text, const QColor& ground)
{
    for (int step = 0; step <= 10; ++step) {
        const QColor candidate = Mix(colour, text, step / 10.0);
        if (ContrastRatio(candidate, ground) >= kMinimumContrast)
            return candidate;
    }
    return text;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TableHeadGround(const QPalette& palette)
{
    // A tint of the selection colour over the page's ground: light blue on a
    // light page, as the file has it, and a dark blue-grey on a dark one.
    return Mix(palette.color(QPalette::Base), palette.color(QPalette::Highlight), 0.18);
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
