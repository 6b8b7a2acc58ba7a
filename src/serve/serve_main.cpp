#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <regex>
#include <thread>

#include "batch/batch.h"
#include "core/msg.h"
#include "serve/api.h"
#include "serve/serve.h"

namespace {

// Requests one connection may carry before the server closes it, and the
// most threads that serve connections.
constexpr size_t KEEP_ALIVE_REQUESTS = 1000;
constexpr size_t MAX_THREADS = 2048;
constexpr int LISTEN_QUEUE = 1024;

// A line of the access log in the common format. A session id is what
// lets a client into its consultation, so the log keeps only its start.
void access_log(const httplib::Request& req, const httplib::Response& res) {
    static const std::regex id("[0-9a-f]{32}");
    std::string path = req.path;
    for (std::smatch m; std::regex_search(path, m, id);)
        path.replace(size_t(m.position(0)), 32, m.str(0).substr(0, 6) + "...");
    char when[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%d/%b/%Y:%H:%M:%S %z", &local);
    std::fprintf(stderr, "%s - - [%s] \"%s %s %s\" %d %zu\n", req.remote_addr.c_str(), when,
                 req.method.c_str(), path.c_str(), req.version.c_str(), res.status,
                 res.body.size());
}

// SIGTERM and SIGINT are taken by a thread of their own, which stops the
// server; the other threads never see them.
void block_stop_signals(sigset_t* set) {
    sigemptyset(set);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGINT);
    pthread_sigmask(SIG_BLOCK, set, nullptr);
}

} // namespace

bool serve_requested(const std::vector<std::string>& arguments) {
    return !arguments.empty() && arguments[0] == "serve";
}

bool serve_print_information(const std::vector<std::string>& arguments) {
    if (!serve_requested(arguments)) return false;
    for (const std::string& a : arguments)
        if (a == "--help") {
            std::fputs(serve_help().c_str(), stdout);
            return true;
        }
    return false;
}

int serve_main(const std::vector<std::string>& all) {
    const std::vector<std::string> arguments(all.begin() + 1, all.end());
    ServeSettings settings;
    // Sessions run this very program, whatever path started it.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        batch_error(msg(Msg::serve_consultation_failed));
        return BATCH_OUTPUT;
    }
    settings.program.assign(self, size_t(n));
    int status = 0;
    if (!serve_settings_read(arguments, &settings, &status)) return status;

    sigset_t stop_signals;
    block_stop_signals(&stop_signals);
    // A session whose process went away must not end the server with it.
    signal(SIGPIPE, SIG_IGN);

    ServeState state{&settings, {}};
    httplib::Server server;
    server.set_payload_max_length(settings.max_body);
    server.set_read_timeout(30, 0);
    server.set_write_timeout(30, 0);
    server.set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    // A connection holds its thread while it is kept alive, so there are
    // threads for every session a browser may hold a connection for.
    const size_t threads = std::min<size_t>(settings.max_sessions * 2 + 8, MAX_THREADS);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_pre_routing_handler(
        [&settings](const httplib::Request& req, httplib::Response& res) {
            security_headers(&res);
            if (req.body.size() > settings.max_body) {
                error_reply(&res, HTTP_TOO_LARGE,
                            msg(Msg::serve_body_too_long, int(settings.max_body)));
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    // Whatever the library answers by itself (no route, a body too large)
    // is a JSON error too.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        security_headers(&res);
        error_reply(&res, res.status,
                    res.status == HTTP_TOO_LARGE   ? msg(Msg::serve_request_too_large)
                    : res.status == HTTP_NOT_FOUND ? msg(Msg::serve_not_found)
                                                   : msg(Msg::serve_status_failed, res.status));
    });
    server.set_logger(access_log);
    api_install(&server, &state);
    page_install(&server);

    // The library listens with a queue of five connections, which a crowd
    // of browsers overflows (each overflow costs its client a second): the
    // socket is listened on again with a queue of its own size.
    int listening = -1;
    server.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    // Port 0 takes any free port, which the line below names (tests use it).
    const int port =
        settings.port
            ? (server.bind_to_port(settings.address.c_str(), settings.port) ? settings.port : -1)
            : server.bind_to_any_port(settings.address.c_str());
    if (port < 0) {
        batch_error(msg(Msg::serve_cannot_listen, settings.address, settings.port));
        return BATCH_OUTPUT;
    }
    settings.port = port;
    if (listening >= 0) ::listen(listening, LISTEN_QUEUE);
    std::fprintf(stderr, "%s\n",
                 msg(Msg::serve_listening, settings.address, settings.port).c_str());
    std::fflush(stderr);

    std::atomic<bool> stopping{false};
    std::mutex wake_lock;
    std::condition_variable wake;
    std::thread signals([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        stopping = true;
        wake.notify_all();
        server.stop();
    });
    // Idle sessions end within a few seconds of their time.
    std::thread sweeper([&] {
        std::unique_lock<std::mutex> hold(wake_lock);
        while (!stopping) {
            wake.wait_for(hold, std::chrono::seconds(1));
            table_sweep(&state.sessions, settings.idle_seconds);
        }
    });
    const bool listened = server.listen_after_bind();
    if (!stopping) {
        // The server ended by itself: the signal thread still waits.
        stopping = true;
        pthread_kill(signals.native_handle(), SIGTERM);
    }
    signals.join();
    wake.notify_all();
    sweeper.join();
    table_end_all(&state.sessions);
    return listened || stopping ? 0 : BATCH_OUTPUT;
}
