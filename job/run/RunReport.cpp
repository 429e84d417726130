/*
 * Builds what the user is told at the end of a run, from a TRunSummary shared with the run's
 * phases and a TEnd that says how the copying stopped. The phases count into the summary and
 * report reasons through NoteFailure while they work. Show then composes the warning first,
 * because whether it is empty decides the last status and whether the summary is marked finished.
 * MadeResult carries the counts over to the bar's text, and Show adds what is known only at the
 * end.
 */
#include "run/RunReport.h"

#include <cstdio>

#include "run/Destination.h"

namespace {

TJobText NewLine()
{
    return TJobText::Verbatim("\n");
}

TJobText NotCopiedLine(std::int32_t files)
{
    return TJobText::Words("%1 File(s) nicht kopiert.", {TJobText::Number(files)});
}

}  // namespace

// An empty m_firstFailure means nothing has failed yet. Code that raises Summary().Failed should
// call this too, since Warning prints the stored reason below that count.
void TRunReport::NoteFailure(const std::string& what, const TJobText& reason)
{
    if (m_firstFailure.Empty())
        m_firstFailure = TJobText::Verbatim(what + ": ") + reason;
}

TJobText TRunReport::Warning(const TJobSettings& settings, const TEnd& end) const
{
    const TJobText destination = TJobText::Verbatim(settings.DestinationPath);
    TJobText report;
    // A lost destination goes before a full medium: when both are set, only the loss is named, and
    // the candidates left are counted once.
    if (end.Lost) {
        report = TJobText::Words("Das Ziel ist nicht mehr erreichbar: %1: %2", {destination, end.LostReason});
        if (end.NotCopied > 0)
            report += NewLine() + NotCopiedLine(end.NotCopied);
    } else if (end.Full) {
        // Every later disk folder would be on the same full medium.
        report =
            TJobText::Words("Das Medium ist voll: %1", {end.FullReason}) + NewLine() + NotCopiedLine(end.NotCopied);
    }
    // Failures of single copies are added to the loss or full message, not put in its place; the
    // line break goes in only when something stands above.
    if (m_summary.Failed > 0) {
        if (!report.Empty())
            report += NewLine();
        report += TJobText::Words("%1 File(s) konnten nicht kopiert werden.", {TJobText::Number(m_summary.Failed)})
            + NewLine() + m_firstFailure;
    }
    if (m_summary.DataLostAfter >= 0)
        report += NewLine() + MediumHoldsLessLine(m_summary.DataLostAfter);
    // A failed final flush is enough for a warning, even when every copy seemed to succeed.
    if (!end.Flushed.ok) {
        if (!report.Empty())
            report += NewLine();
        report +=
            TJobText::Words("Schreiben auf das Medium fehlgeschlagen: %1: %2", {destination, end.Flushed.Reason()});
    }
    return report;
}

void TRunReport::Show(TJobHost& host, const TJobSettings& settings, const TEnd& end, const TJobText& information) const
{
    const TJobText warning = Warning(settings, end);
    TRunResult result = MadeResult(m_summary);
    // Changes only the local result: with 3 failed and 5 left on a full medium the bar says "8
    // nicht", while the warning lists the two numbers separately.
    result.Failed += end.Full ? end.NotCopied : 0;
    result.NotFitting = end.NotFitting;
    // What is left free now that the copies are written.
    if (FillsFreeSpace(settings) && !end.Lost)
        result.FreeBytes = FreeSpaceOf(settings.DestinationPath).FreeBytes;
    host.ShowResult(ResultText(result));
    if (!warning.Empty()) {
        host.ShowStatus(end.Lost ? TJobText::Words("Ziel verloren") : TJobText::Words("Fertig mit Fehlern"));
    } else {
        // Possible in a const method because m_summary is a reference; the caller's summary is
        // what changes.
        m_summary.Finished = true;
        host.ShowStatus(TJobText::Words("Fertig"));
    }
    if (!information.Empty())
        host.ShowInformation(information);
    if (!warning.Empty())
        host.ShowWarning(warning);
    host.ShowPhase(TRunPhase::Done);
    host.EnableCopy(true);
}

// NotFitting and FreeBytes keep their defaults, 0 and -1, as the summary is not asked for them
// here; Show fills them in.
TRunResult MadeResult(const TRunSummary& summary)
{
    TRunResult result;
    result.Files = summary.Copied;
    result.Failed = summary.Failed;
    result.Disks = summary.Disks;
    result.Albums = summary.Albums;
    result.Bytes = summary.BytesCopied;
    result.NotMusic = summary.NotMusic;
    result.ComparedWithCache = summary.ComparedWithCache;
    return result;
}

TJobText MediumHoldsLessLine(std::int64_t bytes)
{
    // In the units of the medium list, with one decimal: its comma is the
    // words' own, so a catalogue gives the point of its language.
    constexpr double kMega = 1024.0 * 1024.0;
    // The unit is chosen before rounding: 1610612736 bytes give "1,5 GB", while one byte less than
    // 1 GB still reads "1024,0 MB".
    const bool megabytes = static_cast<double>(bytes) < 1024 * kMega;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.1f", static_cast<double>(bytes) / (megabytes ? kMega : 1024 * kMega));
    const std::string digits = amount;
    // Splits "1.5" into "1" and "5", the two arguments of the words below.
    const std::size_t point = digits.find('.');
    const std::vector<TJobText> parts = {TJobText::Verbatim(digits.substr(0, point)),
                                         TJobText::Verbatim(digits.substr(point + 1))};
    const TJobText size = megabytes ? TJobText::Words("%1,%2 MB", parts) : TJobText::Words("%1,%2 GB", parts);
    return TJobText::Words(
        "Das Medium fasst vermutlich weniger, als es angibt: nach etwa %1 dieses Laufs hat es keine Daten mehr "
        "behalten.",
        {size});
}
