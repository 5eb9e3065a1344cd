// Servers on 127.0.0.1 for the download tests: Python's http.server serving
// a folder, and a tiny server of the test's own that misbehaves on purpose.
// Both listen on a free port and stop when the test ends; the tiny one also
// stops by itself after a minute, so a test can never hang on it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport {

inline int listenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

inline bool canConnect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// python3 -m http.server on 127.0.0.1, a free port, serving `folder`.
struct PythonHttpServer {
    pid_t pid = -1;
    int port = 0;

    explicit PythonHttpServer(const std::filesystem::path& folder) {
        const int probe = listenOnLoopback(port);
        close(probe);  // the port is free now; the server takes it next
        pid = fork();
        if (pid == 0) {
            const std::string portText = std::to_string(port);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1", "--directory",
                   folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Up to ten seconds for it to listen.
        for (int k = 0; k < 200 && !canConnect(port); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool running() const { return pid > 0 && canConnect(port); }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~PythonHttpServer() { stop(); }
    std::string url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }
};

enum class Misbehaviour {
    NeverAnswers,     // accepts, reads, says nothing
    DripsAByte,       // a header, then one byte a second
    Huge,             // 50 MB announced and sent
    HugeUnannounced,  // 50 MB without a length
    RedirectLoop,     // every answer sends the client back to itself
    RedirectToFile,   // sends the client to a file:// address
    NotFound,         // 404 with an HTML page
    HtmlPage,         // 200 with an HTML error page
};

struct TinyHttpServer {
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;

    explicit TinyHttpServer(Misbehaviour mode) {
        listener = listenOnLoopback(port);
        thread = std::thread([this, mode] { serve(mode); });
    }
    ~TinyHttpServer() {
        stopping = true;
        thread.join();
        close(listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/kp.json"; }

    bool sendAll(int fd, const std::string& text) {
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Waits up to `ms` for the stop, true when stopping.
    bool pause(int ms) {
        for (int k = 0; k < ms / 10; ++k) {
            if (stopping) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return stopping;
    }

    void answer(int fd, Misbehaviour mode) {
        char request[4096];
        recv(fd, request, sizeof request, 0);
        const std::string html = "<!DOCTYPE html><html><body><h1>Error</h1></body></html>\n";
        switch (mode) {
        case Misbehaviour::NeverAnswers:
            while (!pause(100)) {}
            break;
        case Misbehaviour::DripsAByte:
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n")) break;
            while (!pause(1000) && sendAll(fd, "[")) {}
            break;
        case Misbehaviour::Huge:
        case Misbehaviour::HugeUnannounced: {
            const std::size_t total = 50u << 20;
            if (!sendAll(fd, mode == Misbehaviour::Huge ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) +
                                                              "\r\nConnection: close\r\n\r\n"
                                                        : std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")))
                break;
            const std::string block(64 * 1024, ' ');
            for (std::size_t sent = 0; sent < total && !stopping; sent += block.size()) {
                if (!sendAll(fd, block)) break;
            }
            break;
        }
        case Misbehaviour::RedirectLoop:
            sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + url() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        case Misbehaviour::RedirectToFile:
            sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        case Misbehaviour::NotFound:
            sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                            std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
            break;
        case Misbehaviour::HtmlPage:
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(html.size()) +
                            "\r\nConnection: close\r\n\r\n" + html);
            break;
        }
    }

    void serve(Misbehaviour mode) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // the watchdog
        while (!stopping && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{listener, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) continue;
            answer(fd, mode);
            close(fd);
        }
    }
};

}  // namespace testsupport
