#pragma once
// The writes that reached a stick's raw device (faulty_medium.py --device
// --journal), in the order it took them: the stick as a pull (or a power
// loss) after any of them leaves it is a device of zeros with the writes up
// to there.

#include <cstdint>
#include <string>
#include <vector>

class TDeviceJournal {
public:
    // Reads the journal as it stands; false with why when it cannot.
    bool Load(const std::string& journal, std::string& why);
    std::size_t Count() const { return m_writes.size(); }
    // The writes taken before a moment's mark: the journal's size then.
    std::size_t CountBefore(std::int64_t mark) const;
    // Applies the writes from..to-1 to image, in order.
    void Apply(std::string& image, std::size_t from, std::size_t to) const;

private:
    struct TWrite {
        std::uint64_t Offset = 0;  // on the device
        std::size_t Bytes = 0;     // where its bytes start in m_journal
        std::uint32_t Length = 0;
    };
    std::string m_journal;
    std::vector<TWrite> m_writes;
};
