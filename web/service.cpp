/*
 * Maps a request's method and path to an answer and turns exceptions into error answers. The page
 * and the endpoints work from the data held since construction and report a bad request by
 * throwing RequestRefused. Service::handle is the one place where that becomes a status and a JSON
 * body.
 */
#include "web/service.h"

#include <exception>

#include "web/api.h"
#include "web/json_text.h"
#include "web/page.h"

namespace web {

namespace {

pc::HttpResponse json(int status, std::string body) {
  return {status, "application/json", std::move(body), {{"Cache-Control", "no-store"}}};
}

// Leaves out "parameter" and "candidates" when empty, so a client must not count on finding them.
pc::HttpResponse refusal(int status, const std::string& parameter, const std::string& message,
                         const std::vector<Candidate>& candidates = {}) {
  JsonText j;
  j.beginObject().key("error").value(message);
  if (!parameter.empty()) j.key("parameter").value(parameter);
  if (!candidates.empty()) {
    j.key("candidates").beginArray();
    for (const Candidate& c : candidates)
      j.beginObject().key("id").value(c.id).key("name").value(c.name).endObject();
    j.endArray();
  }
  j.endObject();
  return json(status, j.text());
}

}  // namespace

Service::Service(ServiceData data, std::function<Instant()> now)
    : data_(std::move(data)), now_(std::move(now)) {
  // An empty function would throw when called, so the system clock stands in, cut to microseconds.
  if (!now_)
    now_ = [] {
      return std::chrono::time_point_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now());
    };
}

pc::HttpResponse Service::handle(const pc::HttpRequest& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    pc::HttpResponse r = refusal(405, "", "only GET and HEAD are answered");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  const std::string& path = request.path;
  try {
    if (path == "/" || path == "/index.html") {
      const Page page = tidePage(data_, request.query, now_());
      return {page.status, "text/html; charset=utf-8", page.html, {}};
    }
    if (path == "/openapi.json") return json(200, openApiDocument());
    std::string body;
    // A false return means the path is no endpoint, and falls through to the 404.
    if (apiAnswer(data_, path, request.query, body)) return json(200, std::move(body));
    return refusal(404, "", "no such path: the API's paths are in /openapi.json");
  } catch (const RequestRefused& e) {
    return refusal(e.status, e.parameter, e.message, e.candidates);
  } catch (const std::exception& e) {
    // A fault of the station's data or of the computation, not of the request.
    return refusal(500, "", std::string("the answer could not be computed: ") + e.what());
  }
}

}  // namespace web
