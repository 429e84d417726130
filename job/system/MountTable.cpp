#include "system/MountTable.h"

#include <sstream>

namespace {

// The table writes a blank, tab, newline and backslash of a path as "\040",
// "\011", "\012" and "\134".
std::string Unescaped(const std::string& field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

}  // namespace

std::vector<TMount> ParseMountTable(const std::string& table)
{
    std::vector<TMount> mounts;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string field; words >> field;)
            fields.push_back(field);
        std::size_t dash = 0;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash >= 6 && dash + 2 < fields.size()) {
            // id parent major:minor root point options [optional fields...] - type source options
            mounts.push_back(TMount{fields[2], Unescaped(fields[3]), Unescaped(fields[4]), fields[dash + 1],
                                    Unescaped(fields[dash + 2])});
        } else if (dash == fields.size() && fields.size() >= 3) {
            // source point type options dump pass
            mounts.push_back(TMount{{}, {}, Unescaped(fields[1]), fields[2], Unescaped(fields[0])});
        }
    }
    return mounts;
}
