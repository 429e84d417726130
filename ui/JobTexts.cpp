/*
 * Turns the job's texts into the shown language, recursing through nested parts before filling
 * them into the translated words.
 */
#include "JobTexts.h"

#include <QCoreApplication>

namespace {

const char* const kContext = "TJobText";

}  // namespace

QString ShownText(const TJobText& text)
{
    QString shown;
    for (const TJobText::TPiece& piece : text.Pieces()) {
        if (!piece.Words) {
            shown += QString::fromStdString(piece.Verbatim);
            continue;
        }
        std::vector<std::string> parts;
        parts.reserve(piece.Parts.size());
        for (const TJobText& part : piece.Parts)
            parts.push_back(ShownText(part).toStdString());
        // The lookup needs the unfilled words as its key; text already filled in would match no
        // catalogue entry.
        const QString words = QCoreApplication::translate(kContext, piece.Words);
        shown += QString::fromStdString(FillParts(words.toStdString(), parts));
    }
    return shown;
}

QString ShownJobString(const std::string& text)
{
    // Without a matching entry, translate returns its source text.
    return QCoreApplication::translate(kContext, text.c_str());
}
