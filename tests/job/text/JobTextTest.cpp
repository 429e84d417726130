#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/JobText.h"

namespace {

using T = TJobText;

// The job's own words with their parts filled in: what the driver prints and
// a window without a catalogue shows.
TEST(JobTextTest, TextFillsThePartsIntoTheWords)
{
    struct Case {
        const char* name;
        TJobText text;
        std::string expected;
    };
    const Case cases[] = {
        {"words alone", T::Words("Fertig"), "Fertig"},
        {"a number", T::Words("Kopiere Files Disk %1", {T::Number(12)}), "Kopiere Files Disk 12"},
        {"parts in their places, not in their order", T::Words("%2 vor %1", {T::Verbatim("eins"), T::Verbatim("zwei")}),
         "zwei vor eins"},
        {"a part that is words with parts",
         T::Words("Prüfe %1", {T::Words("%1/%2 Files", {T::Number(1), T::Number(3)})}), "Prüfe 1/3 Files"},
        {"a part's own %2 stays", T::Words("%1: %2", {T::Verbatim("/media/%2"), T::Verbatim("leer")}),
         "/media/%2: leer"},
        {"a number without a part stays", T::Words("%1 und %3 %", {T::Verbatim("a")}), "a und %3 %"},
        {"two digits", T::Words("%10", {T::Verbatim("a")}), "%10"},
        {"pieces one after the other", T::Words("Zumindest ein File auswählen!") + T::Verbatim("\n") + T::Words("leer"),
         "Zumindest ein File auswählen!\nleer"},
        {"nothing", T(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.Text(), c.expected) << c.name;
}

// A host translates the words piece by piece: what it finds is the words as
// written, not filled in, and the verbatim text apart.
TEST(JobTextTest, PiecesKeepTheWordsAsWritten)
{
    const TJobText text = T::Words("%1 Files", {T::Number(2)}) + T::Verbatim(", ");
    ASSERT_EQ(text.Pieces().size(), 2u);
    EXPECT_STREQ(text.Pieces()[0].Words, "%1 Files");
    ASSERT_EQ(text.Pieces()[0].Parts.size(), 1u);
    EXPECT_EQ(text.Pieces()[0].Parts[0].Text(), "2");
    EXPECT_EQ(text.Pieces()[1].Words, nullptr);
    EXPECT_EQ(text.Pieces()[1].Verbatim, ", ");
    EXPECT_TRUE(T().Empty());
    EXPECT_FALSE(T::Verbatim("").Empty());
}

}  // namespace
