// An HTTP/1.1 server on the loopback or a named address, for a front end that answers
// requests with bytes it makes in memory: a bounded pool of worker threads, keep-alive,
// timeouts for slow clients, size limits on what a request may send, one line on standard
// error per request. The server's library (cpp-httplib) lies in the http module
// (module_interface.h), which only a run that serves loads.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pc {

struct HttpRequest {
  std::string method;  // "GET", "HEAD", ...
  std::string path;    // percent-decoded, without the query
  std::string target;  // as the request line sent it
  // The query's parameters, percent-decoded, in the order given (a name may come twice).
  std::multimap<std::string, std::string> query;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // further headers
};

// Called on the worker threads, several at once: it must be safe to call concurrently and
// must not throw (a thrown exception is answered 500).
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

struct HttpServerOptions {
  std::string host = "127.0.0.1";        // the address to listen on
  int port = 8080;                       // 0: a free port, chosen by the system
  std::size_t threads = 8;               // the workers, each serving one connection at a time
  int readTimeoutSeconds = 5;            // a client that sends nothing for so long is dropped
  int writeTimeoutSeconds = 5;           // one that reads nothing for so long likewise
  int keepAliveSeconds = 5;              // an idle kept-alive connection is closed after it
  std::size_t keepAliveRequests = 100;   // requests on one connection at most
  std::size_t maxBodyBytes = 16 * 1024;  // a longer request body is refused (413)
};

// Starts serving, calls ready(port) once the socket listens (the port chosen for port 0),
// and serves until a signal that ends the run arrives (SIGTERM, SIGINT, SIGHUP, SIGQUIT:
// catchRunSignals); then stops taking connections, lets the workers finish the requests
// they hold and returns the signal's number. Throws StartupFailure (pc_error.h) when the
// module cannot be opened or the address cannot be listened on, the reason in words.
int serveHttp(const HttpServerOptions& options, const HttpHandler& handler,
              const std::function<void(int port)>& ready);

}  // namespace pc
