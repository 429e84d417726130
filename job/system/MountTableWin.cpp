#include "system/MountTable.h"

TMountWatch::TMountWatch() : m_handle(0)
{}

TMountWatch::~TMountWatch() = default;

bool TMountWatch::Changed()
{
    return false;
}
