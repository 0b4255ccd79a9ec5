// The tide service: a request's path to its answer. GET (or HEAD) only; `/` the page,
// `/openapi.json` the API's description, `/api/...` the JSON endpoints (api.h); every other
// path 404. Answers are made in memory: nothing is read from disk or written after start.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/http_server.h"
#include "web/requests.h"

namespace web {

class Service {
 public:
  // now: the clock of the page's today and next tide (the system's by default).
  explicit Service(ServiceData data, std::function<Instant()> now = {});
  // Safe to call from several threads at once.
  pc::HttpResponse handle(const pc::HttpRequest& request) const;

 private:
  ServiceData data_;
  std::function<Instant()> now_;
};

// The API's description, OpenAPI 3.0, as JSON.
const std::string& openApiDocument();

}  // namespace web
