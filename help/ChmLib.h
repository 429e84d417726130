#pragma once
// The few chmlib types and entry points the help viewer uses, declared here so
// that nothing of chmlib is needed at build time. The layout follows chmlib's
// public ABI (libchm.so.1).

#include <cstdint>

extern "C" {
struct chmFile;

enum { kChmMaxPathLen = 512 };

struct chmUnitInfo {
    std::uint64_t start;
    std::uint64_t length;
    int space;
    int flags;
    char path[kChmMaxPathLen + 1];
};

using TChmEnumerator = int (*)(chmFile* h, chmUnitInfo* ui, void* context);
}

constexpr int kChmResolveSuccess = 0;

struct TChmLib {
    chmFile* (*open)(const char* filename);
    void (*close)(chmFile* h);
    int (*resolve)(chmFile* h, const char* objPath, chmUnitInfo* ui);
    std::int64_t (*retrieve)(chmFile* h, chmUnitInfo* ui, unsigned char* buf, std::uint64_t addr, std::int64_t len);
    int (*enumerate)(chmFile* h, int what, TChmEnumerator e, void* context);
};

// The entry points of the loaded library; nullptr when the control is not installed.
const TChmLib* LoadedChmLib();
