#include "SleepInhibit.h"

#include <windows.h>

// The execution state is the calling thread's and lasts until it is set
// again: Take and Release run on the UI thread, which lives as long as the
// window.
struct TSleepInhibit::THold {
    bool held = false;
};

TSleepInhibit::TSleepInhibit(QObject* parent) : QObject(parent), m_hold(std::make_unique<THold>())
{}

TSleepInhibit::~TSleepInhibit()
{
    Release();
}

bool TSleepInhibit::Held() const
{
    return m_hold->held;
}

void TSleepInhibit::Take(const QString&)
{
    // The display may go dark; the system stays awake.
    m_hold->held = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
}

void TSleepInhibit::Release()
{
    if (m_hold->held)
        SetThreadExecutionState(ES_CONTINUOUS);
    m_hold->held = false;
}
