#include "run/RunProgress.h"

#include <algorithm>
#include <cmath>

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

std::string ResultText(const TRunResult& result)
{
    std::string text = Counted(result.Files, "File", "Files") + ", " + Counted(result.Disks, "Disk", "Disks");
    if (result.Albums > 0)
        text += ", " + Counted(result.Albums, "Album", "Alben");
    text += ", " + Megabytes(result.Bytes) + " kopiert";
    if (result.Failed > 0)
        text += ", " + std::to_string(result.Failed) + " nicht";
    if (result.FreeBytes >= 0)
        text += "; " + Megabytes(result.FreeBytes) + " frei";
    if (result.NotMusic > 0)
        text += "; " + NotMusicText(result.NotMusic);
    return text;
}

std::string NotMusicText(std::int32_t files)
{
    return Counted(files, "anderes File", "andere Files") + " übergangen";
}
