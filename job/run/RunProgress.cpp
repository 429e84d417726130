#include "run/RunProgress.h"

#include <algorithm>
#include <cmath>

#include "CopyJob.h"

namespace {

std::string Counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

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

std::string Megabytes(std::int64_t bytes)
{
    constexpr std::int64_t kMB = 1048576;
    return std::to_string((std::max<std::int64_t>(bytes, 0) + kMB / 2) / kMB) + " MB";
}

std::int64_t TTimeLeft::Update(double elapsedSeconds, std::int64_t bytesDone, std::int64_t bytesAll)
{
    if (elapsedSeconds < kQuietSeconds || bytesDone <= 0)
        return m_shown;
    const double left = double(std::max<std::int64_t>(bytesAll - bytesDone, 0)) * elapsedSeconds / double(bytesDone);
    const auto raw = std::llround(left);
    const std::int64_t rounded = RoundUp(std::max<std::int64_t>(raw, 1), StepOf(raw));
    if (m_shown < 0 || rounded < m_shown || rounded > m_shown + StepOf(m_shown))
        m_shown = rounded;
    return m_shown;
}

std::string TimeLeftText(std::int64_t seconds)
{
    if (seconds < 0)
        return {};
    if (seconds < 60)
        return "noch " + std::to_string(seconds) + " s";
    if (seconds < 3600)
        return "noch " + std::to_string(seconds / 60) + " min";
    std::string text = "noch " + std::to_string(seconds / 3600) + " h";
    if (seconds % 3600 >= 60)
        text += " " + std::to_string(seconds % 3600 / 60) + " min";
    return text;
}

std::string ProgressText(std::int32_t filesDone, std::int32_t filesAll, std::int64_t bytesDone, std::int64_t bytesAll,
                         std::int64_t secondsLeft)
{
    constexpr std::int64_t kMB = 1048576;
    std::string text = std::to_string(filesDone) + "/" + std::to_string(filesAll) + " Files, "
        + std::to_string((std::max<std::int64_t>(bytesDone, 0) + kMB / 2) / kMB) + "/" + Megabytes(bytesAll);
    if (secondsLeft >= 0)
        text += ", " + TimeLeftText(secondsLeft);
    return text;
}

std::string CheckText(std::int32_t filesDone, std::int32_t filesAll, std::int64_t bytesDone, std::int64_t bytesAll,
                      std::int64_t secondsLeft)
{
    return "Prüfe " + ProgressText(filesDone, filesAll, bytesDone, bytesAll, secondsLeft);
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

void TRunMeter::Gathered(std::int64_t done, std::int64_t all)
{
    if (all > 0)
        MoveTo(kGatheringShare * double(std::min(done, all)) / double(all));
}

void TRunMeter::Plan(std::int64_t copyBytes, bool readBack)
{
    m_copyBytes = std::max<std::int64_t>(copyBytes, 0);
    m_flushBytes = m_copyBytes / kFlushPart;
    m_readBytes = readBack ? m_copyBytes : 0;
    MoveTo(kGatheringShare);
}

void TRunMeter::Copied(std::int64_t bytes)
{
    MoveToWork(double(std::min(bytes, m_copyBytes)));
}

void TRunMeter::Flushed()
{
    MoveToWork(double(m_copyBytes + m_flushBytes));
}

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
    const auto position = static_cast<std::int32_t>(std::clamp(fraction, 0.0, 1.0) * kSteps);
    if (position <= m_position)
        return;
    m_position = position;
    m_host.SetProgressPosition(position);
}

std::string ResultText(const TRunResult& result)
{
    std::string text = Counted(result.Files, "File", "Files") + ", " + Counted(result.Disks, "Disk", "Disks");
    if (result.Albums > 0)
        text += ", " + Counted(result.Albums, "Album", "Alben");
    text += ", " + Megabytes(result.Bytes) + " kopiert";
    if (result.Failed > 0)
        text += ", " + std::to_string(result.Failed) + " nicht";
    if (result.NotFitting > 0)
        text += ", " + std::to_string(result.NotFitting) + " passen nicht";
    if (result.FreeBytes >= 0)
        text += "; " + Megabytes(result.FreeBytes) + " frei";
    if (result.NotMusic > 0)
        text += "; " + NotMusicText(result.NotMusic);
    if (result.ComparedWithCache)
        text += "; verglichen mit dem Zwischenspeicher des Systems, nicht vom Medium gelesen";
    return text;
}

std::string NotMusicText(std::int32_t files)
{
    return Counted(files, "anderes File", "andere Files") + " übergangen";
}
