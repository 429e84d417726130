#pragma once
// vantrel-drive as the user runs it, in a process of its own whose output
// (standard output and errors) the test reads line by line: for the tests
// that signal the driver at a chosen moment of its run.

#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

class TDriverProcess {
public:
    // Starts the driver at drive with arguments; Started() says whether it ran.
    TDriverProcess(const std::string& drive, const std::vector<std::string>& arguments);
    ~TDriverProcess();
    TDriverProcess(const TDriverProcess&) = delete;
    TDriverProcess& operator=(const TDriverProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // Reads the output until the line that (with its line end) or until the
    // output ends; what came before it is kept in Output().
    void ReadUntil(const std::string& line);
    void Signal(int signal) const;
    // Reads the rest of the output and waits for the end; the wait status.
    int Finish();
    const std::string& Output() const { return m_output; }

private:
    pid_t m_pid = -1;
    std::FILE* m_out = nullptr;
    std::string m_output;
};
