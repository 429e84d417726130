/*
 * Indexes a journal of device writes and replays any stretch of it onto an image. Load keeps the
 * whole journal in memory and notes for each write where its bytes lie in it, so Apply copies
 * straight from there. CountBefore turns a journal size noted earlier into an index that can bound
 * the range given to Apply.
 */
#include "DeviceJournal.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kHeader = 12;  // offset (8 bytes) and length (4), little-endian

// Starts at the last byte, the highest: the bytes 01 02 give 0x0201.
std::uint64_t Little(const std::string& bytes, std::size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = count; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

bool TDeviceJournal::Load(const std::string& journal, std::string& why)
{
    std::ifstream in(journal, std::ios::binary);
    if (!in) {
        why = "cannot read " + journal;
        return false;
    }
    m_journal.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    m_writes.clear();
    // Only whole records are indexed: in a journal of 20 bytes whose first header says 10, the
    // record would end at 22, so no write is listed and Load still succeeds.
    for (std::size_t at = 0; at + kHeader <= m_journal.size();) {
        TWrite write;
        write.Offset = Little(m_journal, at, 8);
        write.Length = static_cast<std::uint32_t>(Little(m_journal, at + 8, 4));
        write.Bytes = at + kHeader;
        if (write.Bytes + write.Length > m_journal.size())
            break;  // still being appended
        m_writes.push_back(write);
        at = write.Bytes + write.Length;
    }
    return true;
}

std::size_t TDeviceJournal::CountBefore(std::int64_t mark) const
{
    // Record ends grow along m_writes, which the binary search needs. Writes of 4 and 8 bytes end
    // at 16 and 36, so a mark of 35 counts one.
    return static_cast<std::size_t>(
        std::partition_point(
            m_writes.begin(), m_writes.end(),
            [mark](const TWrite& write) { return static_cast<std::int64_t>(write.Bytes + write.Length) <= mark; })
        - m_writes.begin());
}

void TDeviceJournal::Apply(std::string& image, std::size_t from, std::size_t to) const
{
    for (std::size_t i = from; i < to && i < m_writes.size(); ++i) {
        const TWrite& write = m_writes[i];
        // Growing fills with zeros, so a gap before the write reads like an unwritten part of the
        // device.
        if (image.size() < write.Offset + write.Length)
            image.resize(write.Offset + write.Length);
        std::copy_n(m_journal.begin() + static_cast<std::ptrdiff_t>(write.Bytes), write.Length,
                    image.begin() + static_cast<std::ptrdiff_t>(write.Offset));
    }
}
