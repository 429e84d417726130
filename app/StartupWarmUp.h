#pragma once
// Work the start-up of the window waits for, begun early on a thread of its
// own so it runs beside the building of the window instead of inside it.

#include <thread>

// Runs work on a thread of its own; the destructor waits for it. Each work
// below finishes long before the program ends.
class TWarmUp {
public:
    explicit TWarmUp(void (*work)());
    ~TWarmUp();
    TWarmUp(const TWarmUp&) = delete;
    TWarmUp& operator=(const TWarmUp&) = delete;

private:
    std::thread m_thread;
};

// Reads the font configuration (fontconfig), which the window's first text
// needs and which takes milliseconds of XML and cache files. To be begun
// early in main, after setlocale and before the application object.
void ReadFontConfiguration();

// Fills Qt's font database (Qt documents it as thread-safe) from that
// configuration; the window's first text waits for it. To be begun right
// after the application object and waited for before that object goes.
void FillFontDatabase();

// Connects to the session bus, which Qt's accessibility bridge asks for,
// blocking, when the first control is built. To be begun right after the
// application object.
void ConnectSessionBus();
