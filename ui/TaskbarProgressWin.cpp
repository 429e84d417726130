#include "TaskbarProgress.h"

#include <QWidget>

#include <windows.h>
#include <shobjidl.h>

// The button shows the run's progress as Explorer's copies do. The COM
// object is made at the first Show: a window that never copies needs none.

TTaskbarProgress::~TTaskbarProgress()
{
    if (m_taskbar)
        static_cast<ITaskbarList3*>(m_taskbar)->Release();
}

void TTaskbarProgress::Show(int percent)
{
    if (!m_taskbar && !m_unavailable) {
        ITaskbarList3* taskbar = nullptr;
        // Qt has started COM on the UI thread.
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                       reinterpret_cast<void**>(&taskbar)))
            && SUCCEEDED(taskbar->HrInit())) {
            m_taskbar = taskbar;
        } else {
            if (taskbar)
                taskbar->Release();
            m_unavailable = true;
        }
    }
    if (!m_taskbar)
        return;
    auto* taskbar = static_cast<ITaskbarList3*>(m_taskbar);
    const auto window = reinterpret_cast<HWND>(m_window->winId());
    if (!m_shown)
        taskbar->SetProgressState(window, TBPF_NORMAL);
    m_shown = true;
    taskbar->SetProgressValue(window, ULONGLONG(percent), 100);
}

void TTaskbarProgress::Clear()
{
    if (!m_shown || !m_taskbar)
        return;
    m_shown = false;
    static_cast<ITaskbarList3*>(m_taskbar)->SetProgressState(reinterpret_cast<HWND>(m_window->winId()),
                                                             TBPF_NOPROGRESS);
}
