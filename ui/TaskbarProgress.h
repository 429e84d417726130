#pragma once
// A run's percentage on the window's task-bar entry, where the desktop shows
// one: on Linux the launcher entry's progress (Plasma, Dock extensions),
// signalled over the session bus; on Windows the task-bar button
// (ITaskbarList3). Where neither is there it costs nothing.

class QWidget;

class TTaskbarProgress {
public:
    explicit TTaskbarProgress(QWidget* window) : m_window(window) {}
    ~TTaskbarProgress();
    TTaskbarProgress(const TTaskbarProgress&) = delete;
    TTaskbarProgress& operator=(const TTaskbarProgress&) = delete;

    void Show(int percent);  // 0 to 100
    void Clear();            // no progress shown any more

private:
    QWidget* m_window;
    void* m_taskbar = nullptr;   // Windows: the ITaskbarList3, made at the first Show
    bool m_unavailable = false;  // nothing to show it on; not asked again
    bool m_shown = false;
};
