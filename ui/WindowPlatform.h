#pragma once
// What the main window does its own way on each system
// (WindowPlatformLinux.cpp, WindowPlatformWin.cpp).

#include <QFont>

#include <functional>

class QObject;

// The dialog font the window's fixed layout was made for.
QFont DialogFont();

// Calls end, while context lives, when the desktop session ends; where the
// session's end reaches the program otherwise, nothing.
void OnSessionEnd(QObject* context, std::function<void()> end);
