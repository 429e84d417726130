/*
 * Runs a program in a child process with both its output streams joined in one pipe, and collects
 * what it prints. ReadUntil blocks on that pipe, so once it returns at a line the caller can
 * signal the child at a known point of its run. The destructor kills and reaps a child that Finish
 * has not yet waited for.
 */
#include "DriverProcess.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

TDriverProcess::TDriverProcess(const std::string& drive, const std::vector<std::string>& arguments)
{
    int out[2];
    if (::pipe(out) != 0)
        return;
    std::vector<const char*> argv{"vantrel-drive"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::execv(drive.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(out[1]);
    if (m_pid < 0)
        ::close(out[0]);
    else
        m_out = ::fdopen(out[0], "r");
}

TDriverProcess::~TDriverProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Finish();
    }
    if (m_out)
        std::fclose(m_out);
}

void TDriverProcess::ReadUntil(const std::string& line)
{
    char read[512];
    // fgets keeps the line end, so line must carry one too; the matching line itself is not added
    // to m_output.
    while (m_out && std::fgets(read, sizeof read, m_out) && line != read)
        m_output += read;
}

void TDriverProcess::Signal(int signal) const
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

int TDriverProcess::Finish()
{
    // The pipe is drained before the wait: a child blocked on a full pipe would never end, and
    // waitpid would hang.
    ReadUntil({});
    int status = 0;
    // Once reaped, the pid may go to another process; -1 keeps Signal and the destructor from
    // using it.
    if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid)
        m_pid = -1;
    return status;
}
