// The HTTP server's module (http.so): cpp-httplib behind platform/http_server.h. Every
// request, whatever its method, goes to the one handler; the library answers what it
// cannot parse (400), an over-long request line (414) or body (413) itself. One line per
// request goes to standard error, written by a single write so that lines of workers
// running at once never mix.
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/module_interface.h"

namespace {

struct Server {
  httplib::Server http;
  std::thread thread;
};

// Bytes 0-31, 127 and the quote as \xNN: a request line is the client's text.
std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32 || c == 127 || c == '"' || c == '\\') {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void logLine(const httplib::Request& req, const httplib::Response& res) {
  std::string line = req.remote_addr + " \"" + printable(req.method) + " " +
                     printable(req.target.substr(0, 2048)) + "\" " + std::to_string(res.status) +
                     " " + std::to_string(res.body.size()) + "\n";
  [[maybe_unused]] const ssize_t n = ::write(2, line.data(), line.size());
}

void* start(const pc::HttpServerOptions& o, const pc::HttpHandler& handler, int& port,
            std::string& error) {
  auto s = std::make_unique<Server>();
  httplib::Server& h = s->http;
  const std::size_t threads = o.threads;
  h.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  h.set_read_timeout(o.readTimeoutSeconds, 0);
  h.set_write_timeout(o.writeTimeoutSeconds, 0);
  h.set_keep_alive_timeout(o.keepAliveSeconds);
  h.set_keep_alive_max_count(o.keepAliveRequests);
  h.set_payload_max_length(o.maxBodyBytes);
  h.set_tcp_nodelay(true);
  // SO_REUSEADDR alone: the library's default adds SO_REUSEPORT, with which a second
  // server could listen on a port this one holds.
  h.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  h.set_logger(logLine);
  h.set_pre_routing_handler([handler](const httplib::Request& req, httplib::Response& res) {
    pc::HttpRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    for (const auto& [name, value] : req.params) r.query.emplace(name, value);
    pc::HttpResponse a;
    try {
      a = handler(r);
    } catch (...) {
      a = pc::HttpResponse{500, "text/plain; charset=utf-8", "internal error\n", {}};
    }
    res.status = a.status;
    for (const auto& [name, value] : a.headers) res.set_header(name.c_str(), value);
    res.set_content(a.body, a.contentType.c_str());
    return httplib::Server::HandlerResponse::Handled;
  });
  int bound = -1;
  if (o.port == 0)
    bound = h.bind_to_any_port(o.host);
  else if (h.bind_to_port(o.host, o.port))
    bound = o.port;
  if (bound < 0) {
    error = "cannot listen on " + o.host + ":" + std::to_string(o.port) +
            " (the address is not this machine's, or the port is taken or needs privileges)";
    return nullptr;
  }
  port = bound;
  s->thread = std::thread([&h] { h.listen_after_bind(); });
  return s.release();
}

void stop(void* server) {
  std::unique_ptr<Server> s(static_cast<Server*>(server));
  s->http.stop();
  if (s->thread.joinable()) s->thread.join();
}

constexpr pc::HttpServerFunctions kFunctions{&start, &stop};

}  // namespace

extern "C" __attribute__((visibility("default"))) const pc::HttpServerFunctions*
suiteHttpServerV1() {
  return &kFunctions;
}
