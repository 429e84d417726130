/*
 * Builds texts as rows of pieces and turns them into one string. Text() works depth first: each
 * part becomes a string before FillParts sets it into its pattern.
 */
#include "text/JobText.h"

TJobText TJobText::Words(const char* words, std::vector<TJobText> parts)
{
    TJobText text;
    text.m_pieces.push_back(TPiece{words, std::move(parts), {}});
    return text;
}

TJobText TJobText::Verbatim(std::string text)
{
    TJobText verbatim;
    verbatim.m_pieces.push_back(TPiece{nullptr, {}, std::move(text)});
    return verbatim;
}

TJobText& TJobText::operator+=(const TJobText& next)
{
    m_pieces.insert(m_pieces.end(), next.m_pieces.begin(), next.m_pieces.end());
    return *this;
}

std::string TJobText::Text() const
{
    std::string text;
    for (const TPiece& piece : m_pieces) {
        // A null Words marks a verbatim piece, whose percent signs are never read as placeholders.
        if (!piece.Words) {
            text += piece.Verbatim;
            continue;
        }
        std::vector<std::string> parts;
        parts.reserve(piece.Parts.size());
        for (const TJobText& part : piece.Parts)
            parts.push_back(part.Text());
        text += FillParts(piece.Words, parts);
    }
    return text;
}

std::string FillParts(const std::string& pattern, const std::vector<std::string>& parts)
{
    std::string filled;
    filled.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        std::size_t end = i + 1;
        std::size_t number = 0;
        while (pattern[i] == '%' && end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9')
            number = number * 10 + std::size_t(pattern[end++] - '0');
        // All digits after the % form one number: with three parts "%12" is 12, not %1 and a "2".
        // Having no part, its % is copied here and its digits by the next rounds.
        if (end > i + 1 && number >= 1 && number <= parts.size()) {
            filled += parts[number - 1];
            // The loop's ++i then lands on the first character after the number.
            i = end - 1;
        } else {
            filled += pattern[i];
        }
    }
    return filled;
}
