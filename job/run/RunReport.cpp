#include "run/RunReport.h"

#include <algorithm>
#include <cstdio>

#include "run/Destination.h"

void TRunReport::NoteFailure(const std::string& what, const std::string& reason)
{
    if (m_firstFailure.empty())
        m_firstFailure = what + ": " + reason;
}

std::string TRunReport::Warning(const TJobSettings& settings, const TEnd& end) const
{
    std::string report;
    if (end.Lost) {
        report = "Das Ziel ist nicht mehr erreichbar: " + settings.DestinationPath + ": " + end.LostReason;
        if (end.NotCopied > 0)
            report += "\n" + std::to_string(end.NotCopied) + " File(s) nicht kopiert.";
    } else if (end.Full) {
        // Every later disk folder would be on the same full medium.
        report =
            "Das Medium ist voll: " + end.FullReason + "\n" + std::to_string(end.NotCopied) + " File(s) nicht kopiert.";
    }
    if (m_summary.Failed > 0) {
        if (!report.empty())
            report += "\n";
        report += std::to_string(m_summary.Failed) + " File(s) konnten nicht kopiert werden.\n" + m_firstFailure;
    }
    if (m_summary.DataLostAfter >= 0)
        report += "\n" + MediumHoldsLessLine(m_summary.DataLostAfter);
    if (!end.Flushed.ok) {
        if (!report.empty())
            report += "\n";
        report += "Schreiben auf das Medium fehlgeschlagen: " + settings.DestinationPath + ": " + end.Flushed.error;
    }
    return report;
}

void TRunReport::Show(TJobHost& host, const TJobSettings& settings, const TEnd& end,
                      const std::string& information) const
{
    const std::string warning = Warning(settings, end);
    TRunResult result = MadeResult(m_summary);
    result.Failed += end.Full ? end.NotCopied : 0;
    result.NotFitting = end.NotFitting;
    // What is left free now that the copies are written.
    if (FillsFreeSpace(settings) && !end.Lost)
        result.FreeBytes = FreeSpaceOf(settings.DestinationPath).FreeBytes;
    host.ShowResult(ResultText(result));
    if (!warning.empty()) {
        host.ShowStatus(end.Lost ? "Ziel verloren" : "Fertig mit Fehlern");
    } else {
        m_summary.Finished = true;
        host.ShowStatus("Fertig");
    }
    if (!information.empty())
        host.ShowInformation(information);
    if (!warning.empty())
        host.ShowWarning(warning);
    host.ShowPhase(TRunPhase::Done);
    host.EnableCopy(true);
}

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

std::string MediumHoldsLessLine(std::int64_t bytes)
{
    // In the units of the medium list, with a decimal comma.
    constexpr double kMega = 1024.0 * 1024.0;
    char amount[32];
    if (static_cast<double>(bytes) < 1024 * kMega)
        std::snprintf(amount, sizeof amount, "%.1f MB", static_cast<double>(bytes) / kMega);
    else
        std::snprintf(amount, sizeof amount, "%.1f GB", static_cast<double>(bytes) / (1024 * kMega));
    std::string text = amount;
    std::replace(text.begin(), text.end(), '.', ',');
    return "Das Medium fasst vermutlich weniger, als es angibt: nach etwa " + text
        + " dieses Laufs hat es keine Daten mehr behalten.";
}
