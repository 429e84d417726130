#pragma once
// Windows only: COM on the calling thread for the shell's calls, which ask
// for it. The threads that call them (the models' own, the drive readers)
// have none, so the first call on a thread starts it there (thread_local),
// and the thread's end closes it. A thread that has COM already keeps it as
// it is.

#include <objbase.h>

class TThreadCom {
public:
    TThreadCom() : m_started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~TThreadCom()
    {
        if (m_started)
            CoUninitialize();
    }
    TThreadCom(const TThreadCom&) = delete;
    TThreadCom& operator=(const TThreadCom&) = delete;

private:
    bool m_started;
};

// Makes sure the calling thread has COM until it ends.
inline void UseThreadCom()
{
    thread_local const TThreadCom com;
}
