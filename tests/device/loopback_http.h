#pragma once
// Loopback stand-ins for the connectivity check: a tiny HTTP server on 127.0.0.1 at a port the
// system picks, and a loopback port that refuses connections. Nothing leaves the machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace vb::testing {

inline int bound_loopback_socket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        port = 0;
        return fd;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Answers every request with `status` and a two-byte body until it goes away. `requests`
// counts the requests it read.
class loopback_http_server {
public:
    explicit loopback_http_server(int status = 200) : status_(status) {
        fd_ = bound_loopback_socket(port_);
        if (fd_ >= 0 && port_ != 0 && ::listen(fd_, 8) == 0) thread_ = std::thread([this] { serve(); });
    }
    ~loopback_http_server() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    loopback_http_server(const loopback_http_server&) = delete;
    loopback_http_server& operator=(const loopback_http_server&) = delete;

    bool running() const { return thread_.joinable(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::atomic<int> requests{0};

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            // Read up to the end of the request head, bounded in time and size.
            std::string head;
            char buf[1024];
            for (int tries = 0; tries < 100 && head.find("\r\n\r\n") == std::string::npos && head.size() < 16384;
                 ++tries) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            ++requests;
            const std::string reply =
                "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    int status_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A loopback port bound but never listening: a connection to it is refused at once, and the
// port stays ours for as long as this object lives, so no other program can answer on it.
class closed_loopback_port {
public:
    closed_loopback_port() { fd_ = bound_loopback_socket(port_); }
    ~closed_loopback_port() {
        if (fd_ >= 0) ::close(fd_);
    }
    closed_loopback_port(const closed_loopback_port&) = delete;
    closed_loopback_port& operator=(const closed_loopback_port&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace vb::testing
