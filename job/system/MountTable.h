#pragma once
// Tells cheaply whether mounts have come or gone since the last look, so a
// look at a path need be taken only then. On Linux the mount table says so;
// elsewhere it never does, and a look is taken now and then.

#include <cstdint>

class TMountWatch {
public:
    TMountWatch();
    ~TMountWatch();
    TMountWatch(const TMountWatch&) = delete;
    TMountWatch& operator=(const TMountWatch&) = delete;
    bool Changed();

private:
    std::intptr_t m_handle;
};
