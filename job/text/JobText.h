#pragma once
// What the job says to the user, kept so that a host can say it in its
// user's language. A text is a row of pieces: the job's own words (German,
// as the design has them, and a few reasons of the file layer's), in which
// %1, %2, ... stand for parts that are texts again, or a piece shown as it
// is in every language (a path, a number, the system's reason). The
// window's catalogues find the words under the context "TJobText": lupdate
// reads TJobText::Words as tr (l10n/CMakeLists.txt), so words are written
// as a literal at the call, never passed in a variable. Text() is the job's
// own words with the parts filled in: what the driver prints, what the
// tests compare and what a host without a catalogue shows.

#include <cstdint>
#include <string>
#include <vector>

class TJobText {
public:
    // One piece: words with their parts, or (Words null) a verbatim text.
    struct TPiece {
        const char* Words = nullptr;
        std::vector<TJobText> Parts;
        std::string Verbatim;
    };

    TJobText() = default;  // says nothing

    // The job's own words; words is a literal, %1 is parts[0] and so on.
    static TJobText Words(const char* words, std::vector<TJobText> parts = {});
    // Shown as it is in every language.
    static TJobText Verbatim(std::string text);
    static TJobText Number(std::int64_t number) { return Verbatim(std::to_string(number)); }

    // This text, then next.
    TJobText& operator+=(const TJobText& next);
    friend TJobText operator+(TJobText text, const TJobText& next) { return text += next; }

    bool Empty() const { return m_pieces.empty(); }
    std::string Text() const;
    const std::vector<TPiece>& Pieces() const { return m_pieces; }

private:
    std::vector<TPiece> m_pieces;
};

// pattern with %1, %2, ... filled in from parts, in one pass (a part's own
// "%2" stays as it is, and so does a number with no part): for the job's
// words and for a host's translation of them alike. UTF-8.
std::string FillParts(const std::string& pattern, const std::vector<std::string>& parts);
