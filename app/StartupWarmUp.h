#pragma once
// Work the start-up of the window waits for, begun early on threads of their
// own so it runs beside the building of the window instead of inside it.
// Each destructor waits for its thread; both finish long before the program ends.

#include <thread>

// Reads the font configuration (fontconfig), which the window's first text
// needs and which takes milliseconds of XML and cache files. Make it early
// in main, after setlocale and before the application object.
class TFontConfigWarmUp {
public:
    TFontConfigWarmUp();
    ~TFontConfigWarmUp();
    TFontConfigWarmUp(const TFontConfigWarmUp&) = delete;
    TFontConfigWarmUp& operator=(const TFontConfigWarmUp&) = delete;

private:
    std::thread m_thread;
};

// Fills Qt's font database (Qt documents it as thread-safe) from that
// configuration, and connects to the D-Bus session bus: Qt's accessibility
// bridge asks for the bus when the first control of the window is made, and
// waits for it there; without a session bus (a remote X display, Xvfb) that
// wait includes trying to start one. Make it right after the application
// object, and destroy it before that object.
class TApplicationWarmUp {
public:
    TApplicationWarmUp();
    ~TApplicationWarmUp();
    TApplicationWarmUp(const TApplicationWarmUp&) = delete;
    TApplicationWarmUp& operator=(const TApplicationWarmUp&) = delete;

private:
    std::thread m_thread;
};
