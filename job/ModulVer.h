#pragma once
#include <cstdint>
#include <string>

// Size of the file at path in bytes, or -1 when it cannot be opened read-only
// or measured. Reads no content and changes nothing.
std::int64_t FileSizeByName(const std::string& path);
