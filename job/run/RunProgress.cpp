/*
 * Turns the counts of a run into what the user sees: the progress line, a steadied time left, the
 * bar and the closing result. TTimeLeft::Update yields seconds, or -1 for not known yet, and
 * ProgressText and CheckText take either. TRunMeter expects Gathered first, then Plan, then
 * Copied, Flushed and ReadBack, and Finished last. Each of them turns its count into a fraction of
 * the bar, and MoveTo alone passes a position on to the host.
 */
#include "run/RunProgress.h"

#include <algorithm>
#include <cmath>

#include "CopyJob.h"

namespace {

// Integer division drops the rest, so step - 1 goes in first: 61 with step 60 gives 120 / 60 * 60
// = 120, while 60 stays 60.
std::int64_t RoundUp(std::int64_t value, std::int64_t step)
{
    return (value + step - 1) / step * step;
}

// The rounding step for a time left of seconds.
std::int64_t StepOf(std::int64_t seconds)
{
    if (seconds < 60)
        return 10;
    if (seconds < 3600)
        return 60;
    return 300;
}

}  // namespace

// Adding half a megabyte before the division rounds to the nearest: 524288 bytes read as 1 MB,
// 524287 as 0 MB. A negative count reads as 0 MB.
std::string Megabytes(std::int64_t bytes)
{
    constexpr std::int64_t kMB = 1048576;
    return std::to_string((std::max<std::int64_t>(bytes, 0) + kMB / 2) / kMB) + " MB";
}

std::int64_t TTimeLeft::Update(double elapsedSeconds, std::int64_t bytesDone, std::int64_t bytesAll)
{
    // With no byte done there is no rate, and the division below would be by zero; the last value
    // shown stays.
    if (elapsedSeconds < kQuietSeconds || bytesDone <= 0)
        return m_shown;
    // Bytes left divided by the rate so far: 100 of 400 bytes after 10 s leave 300 * 10 / 100 = 30
    // s.
    const double left = double(std::max<std::int64_t>(bytesAll - bytesDone, 0)) * elapsedSeconds / double(bytesDone);
    const auto raw = std::llround(left);
    // At least 1 goes in, so the value never falls to 0: with all bytes done it is still 10 s. The
    // step is that of the unrounded value, so 59 s becomes 60 and 61 s becomes 120.
    const std::int64_t rounded = RoundUp(std::max<std::int64_t>(raw, 1), StepOf(raw));
    // With 120 shown, whose step is 60, a new 180 is ignored, 240 is taken, and 60 is taken at
    // once. The first estimate is taken whatever it is, as -1 stands for none.
    if (m_shown < 0 || rounded < m_shown || rounded > m_shown + StepOf(m_shown))
        m_shown = rounded;
    return m_shown;
}

TJobText TimeLeftText(std::int64_t seconds)
{
    if (seconds < 0)
        return {};
    if (seconds < 60)
        return TJobText::Words("noch %1 s", {TJobText::Number(seconds)});
    if (seconds < 3600)
        return TJobText::Words("noch %1 min", {TJobText::Number(seconds / 60)});
    // Less than a minute beyond the full hour is left out: 7200 gives "noch 2 h", 3900 gives "noch
    // 1 h 5 min".
    if (seconds % 3600 < 60)
        return TJobText::Words("noch %1 h", {TJobText::Number(seconds / 3600)});
    return TJobText::Words("noch %1 h %2 min",
                           {TJobText::Number(seconds / 3600), TJobText::Number(seconds % 3600 / 60)});
}

TJobText ProgressText(std::int32_t filesDone, std::int32_t filesAll, std::int64_t bytesDone, std::int64_t bytesAll,
                      std::int64_t secondsLeft)
{
    constexpr std::int64_t kMB = 1048576;
    // Rounded as Megabytes does it, but kept a bare number, since the unit follows only the total;
    // with all bytes done both numbers agree.
    const std::int64_t megabytesDone = (std::max<std::int64_t>(bytesDone, 0) + kMB / 2) / kMB;
    TJobText text = TJobText::Words("%1/%2 Files, %3/%4",
                                    {TJobText::Number(filesDone), TJobText::Number(filesAll),
                                     TJobText::Number(megabytesDone), TJobText::Verbatim(Megabytes(bytesAll))});
    if (secondsLeft >= 0)
        text += TJobText::Verbatim(", ") + TimeLeftText(secondsLeft);
    return text;
}

TJobText CheckText(std::int32_t filesDone, std::int32_t filesAll, std::int64_t bytesDone, std::int64_t bytesAll,
                   std::int64_t secondsLeft)
{
    return TJobText::Words("Prüfe %1", {ProgressText(filesDone, filesAll, bytesDone, bytesAll, secondsLeft)});
}

namespace {

// The gathering reads names and sizes, which costs little beside the
// bytes of the copies.
constexpr double kGatheringShare = 0.02;
// The final flush writes what the write-behind has not written yet: on a
// medium that takes the copies as they come, a few seconds' worth.
constexpr std::int64_t kFlushPart = 50;

}  // namespace

TRunMeter::TRunMeter(TJobHost& host) : m_host(host)
{
    m_host.SetProgressMax(kSteps);
}

// The fraction can fall when all grows faster than done; MoveTo then leaves the bar where it is.
void TRunMeter::Gathered(std::int64_t done, std::int64_t all)
{
    if (all > 0)
        MoveTo(kGatheringShare * double(std::min(done, all)) / double(all));
}

// Sets the weights that MoveToWork divides by. Until it is called they are all 0, and Copied could
// not get the bar beyond the gathering's share.
void TRunMeter::Plan(std::int64_t copyBytes, bool readBack)
{
    m_copyBytes = std::max<std::int64_t>(copyBytes, 0);
    m_flushBytes = m_copyBytes / kFlushPart;
    m_readBytes = readBack ? m_copyBytes : 0;
    MoveTo(kGatheringShare);
}

void TRunMeter::Copied(std::int64_t bytes)
{
    // Bytes beyond the plan are cut off, so copying cannot run into the share of the flush.
    MoveToWork(double(std::min(bytes, m_copyBytes)));
}

void TRunMeter::Flushed()
{
    MoveToWork(double(m_copyBytes + m_flushBytes));
}

// Progress is scaled to the planned read-back share, because all need not equal the planned bytes:
// half of all read is half of that share.
void TRunMeter::ReadBack(std::int64_t bytes, std::int64_t all)
{
    if (all > 0)
        MoveToWork(double(m_copyBytes + m_flushBytes)
                   + double(m_readBytes) * double(std::min(bytes, all)) / double(all));
}

void TRunMeter::Finished()
{
    MoveTo(1.0);
}

void TRunMeter::MoveToWork(double bytes)
{
    const std::int64_t work = WorkBytes();
    MoveTo(kGatheringShare + (work > 0 ? (1.0 - kGatheringShare) * bytes / double(work) : 0.0));
}

void TRunMeter::MoveTo(double fraction)
{
    // The cast truncates, so the host hears of a position only when a whole step is reached,
    // however often the run reports.
    const auto position = static_cast<std::int32_t>(std::clamp(fraction, 0.0, 1.0) * kSteps);
    if (position <= m_position)
        return;
    m_position = position;
    m_host.SetProgressPosition(position);
}

// Commas join what was made and what was not, semicolons set off remarks about the medium and the
// sources. Counts of 0 are left out from the albums on, but FreeBytes is tested against -1, so a
// full medium still reads "0 MB frei".
TJobText ResultText(const TRunResult& result)
{
    // Each count as words of its own, one or many, so a catalogue may say
    // each as its language does; the separators are the same in every one.
    const TJobText comma = TJobText::Verbatim(", ");
    const TJobText semicolon = TJobText::Verbatim("; ");
    const TJobText files = TJobText::Number(result.Files);
    const TJobText disks = TJobText::Number(result.Disks);
    TJobText text = (result.Files == 1 ? TJobText::Words("%1 File", {files}) : TJobText::Words("%1 Files", {files}))
        + comma + (result.Disks == 1 ? TJobText::Words("%1 Disk", {disks}) : TJobText::Words("%1 Disks", {disks}));
    if (result.Albums > 0) {
        const TJobText albums = TJobText::Number(result.Albums);
        text += comma
            + (result.Albums == 1 ? TJobText::Words("%1 Album", {albums}) : TJobText::Words("%1 Alben", {albums}));
    }
    text += comma + TJobText::Words("%1 kopiert", {TJobText::Verbatim(Megabytes(result.Bytes))});
    if (result.Failed > 0)
        text += comma + TJobText::Words("%1 nicht", {TJobText::Number(result.Failed)});
    if (result.NotFitting > 0)
        text += comma + TJobText::Words("%1 passen nicht", {TJobText::Number(result.NotFitting)});
    if (result.FreeBytes >= 0)
        text += semicolon + TJobText::Words("%1 frei", {TJobText::Verbatim(Megabytes(result.FreeBytes))});
    if (result.NotMusic > 0)
        text += semicolon + NotMusicText(result.NotMusic);
    if (result.ComparedWithCache)
        text +=
            semicolon + TJobText::Words("verglichen mit dem Zwischenspeicher des Systems, nicht vom Medium gelesen");
    return text;
}

TJobText NotMusicText(std::int32_t files)
{
    const TJobText count = TJobText::Number(files);
    return files == 1 ? TJobText::Words("%1 anderes File übergangen", {count})
                      : TJobText::Words("%1 andere Files übergangen", {count});
}
