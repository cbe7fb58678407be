// The local stand-in for the Kestrelhub service: the web app, its API, the
// content server and the help site on one loopback port, for running and
// testing the client without the real service.

#include "routes.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <sys/socket.h>
#include <string>
#include <thread>

namespace
{

constexpr char Host[] = "127.0.0.1";
constexpr char PortLinePrefix[] = "KESTRELHUB_DEVSERVICE_PORT=";
// Browsers keep several idle connections open and each holds a worker, so
// the pool is larger than the library's default.
constexpr std::size_t WorkerThreads = 48;
constexpr time_t KeepAliveSeconds = 2;

struct Options {
    int port = -1;
    std::string www = KH_DEVSERVICE_WWW;
};

void printUsage(std::FILE *to)
{
    std::fprintf(to,
                 "Usage: kestrelhub-devservice --port <N> [--www <dir>]\n"
                 "  --port 0 picks a free port; the port in use is printed as %s<port>.\n"
                 "  --www defaults to %s\n",
                 PortLinePrefix, KH_DEVSERVICE_WWW);
}

bool parseArguments(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--port" && hasValue) {
            char *end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || port < 0 || port > 65535)
                return false;
            options.port = int(port);
        } else if (argument == "--www" && hasValue) {
            options.www = argv[++i];
        } else {
            return false;
        }
    }
    return options.port >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        return 0;
    }
    if (!parseArguments(argc, argv, options)) {
        printUsage(stderr);
        return 2;
    }
    if (!std::ifstream(options.www + "/projects.html")) {
        std::fprintf(stderr, "kestrelhub-devservice: %s does not hold the web app (projects.html)\n",
                     options.www.c_str());
        return 2;
    }

    // Termination signals go to one waiting thread rather than interrupting
    // whichever worker happens to run; blocked before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Routes routes(options.www);
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(WorkerThreads); };
    server.set_keep_alive_timeout(KeepAliveSeconds);
    // The library's default adds SO_REUSEPORT, which would let a second
    // service share a port that is already taken instead of failing.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    routes.install(server);

    int port = options.port;
    if (port == 0)
        port = server.bind_to_any_port(Host);
    else if (!server.bind_to_port(Host, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "kestrelhub-devservice: cannot listen on %s:%d\n", Host, options.port);
        return 1;
    }

    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        routes.stop();
        server.stop();
    });

    std::printf("%s%d\n", PortLinePrefix, port);
    std::fflush(stdout);
    const bool ok = server.listen_after_bind();

    // Wakes the waiter if the server ended on its own.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return ok ? 0 : 1;
}
