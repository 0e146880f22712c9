// Linked into every test binary labelled gui (see vantor_add_gtest).
//
// Each editor test process gets an X server of its own. ctest runs test cases side by
// side, and windows of different processes on one display take the input focus from
// each other, which closes open menus. A private Xvfb keeps every case's window alone.
// Without Xvfb on the machine the tests use whatever DISPLAY they were given.
//
// Without a window manager some X properties a window asks for do not exist. A host or
// the standalone shell installs an X error handler that lets that pass; Xlib's default
// one ends the process, so the test process installs the same kind of handler.
#include "GuiTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class PrivateDisplay : public testing::Environment
{
public:
    void SetUp() override
    {
        startServer();
        vantor::test::tolerateXErrors();
    }

private:
    void startServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;

        server = fork();
        if (server == 0)
        {
            // The server goes with this process, after the framework has closed its windows.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            // -displayfd: the server picks a free display and writes its number to fd.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                   "-terminate", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (server < 0)
        {
            close(fds[0]);
            return;
        }

        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        char c = 0;
        while (poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);

        if (number.empty())
        {
            // No Xvfb here: keep the display we were given.
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = -1;
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    pid_t server = -1;
};

[[maybe_unused]] const auto* registered = testing::AddGlobalTestEnvironment(new PrivateDisplay);
} // namespace
