#pragma once
// Keeps the user's input away from one window's controls while it is
// installed, without disabling (and greying) them: the window still moves,
// minimises, repaints and answers the window system, and other windows (a
// message box, a help window) take input as usual.

#include <QObject>

#include <functional>

class QWidget;

class TInputBlock : public QObject {
    Q_OBJECT
public:
    // Blocks input to window and its controls from now until destroyed.
    explicit TInputBlock(QWidget* window);
    ~TInputBlock() override;

    // Escape pressed in the window is the one key that still counts: it is
    // swallowed like the others, and onEscape runs from the event loop.
    void SetEscapeHandler(std::function<void()> onEscape) { m_onEscape = std::move(onEscape); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_onEscape;
};
