// The tide service's requests: the bytes are a path on the first line and a query
// parameter NAME=VALUE on each further line (a name may come twice, a value be anything),
// answered by the service over the fixture stations as a worker answers them. Every answer
// is 200, or a refusal (400, 404, 405, 422) whose JSON body says why and, for a parameter
// at fault, names one the request gave; a JSON answer parses, and nothing throws.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "helixor/core/usecases/data_set.h"
#include "web/json_text.h"
#include "web/service.h"
#include "web/stations.h"

namespace {

const web::Service& service() {
  static const web::Service s = [] {
    web::ServiceData data;
    data.model = tide::openDataSet(SUITE_SOURCE_DIR "/data");
    // The fixture stations alone (no shipped catalogue: the data directory's is not read).
    data.stations =
        web::serviceDirectory({SUITE_SOURCE_DIR "/tests/fixtures/peer/stations/noaa_8518750.json",
                               SUITE_SOURCE_DIR "/tests/web/fixtures/footport.json",
                               SUITE_SOURCE_DIR "/tests/web/fixtures/twins.json"},
                              "", *data.model);
    return web::Service(std::move(data),
                        [] { return web::Instant(std::chrono::seconds(1709251200)); });
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  pc::HttpRequest r;
  r.method = "GET";
  size_t line = in.find('\n');
  r.path = std::string(in.substr(0, line));
  while (line != std::string_view::npos) {
    in.remove_prefix(line + 1);
    line = in.find('\n');
    const std::string_view pair = in.substr(0, line);
    const size_t eq = pair.find('=');
    r.query.emplace(std::string(pair.substr(0, eq)),
                    eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
  }
  const pc::HttpResponse a = service().handle(r);
  if (a.status != 200 && a.status != 400 && a.status != 404 && a.status != 405 && a.status != 422)
    std::abort();
  if (a.contentType == "application/json") {
    const nlohmann::json body = nlohmann::json::parse(a.body, nullptr, false);
    if (body.is_discarded()) std::abort();
    if (a.status != 200) {
      if (!body.contains("error") || !body["error"].is_string()) std::abort();
      // The parameter named is one given (as the answer writes its name) or one required.
      if (body.contains("parameter")) {
        const std::string named = body["parameter"];
        bool given = false;
        for (const auto& [name, value] : r.query)
          given = given || nlohmann::json::parse(web::jsonString(name)) == named;
        const bool required = named == "station" || named == "id" || named == "month" ||
                              named == "from" || named == "to" || named == "step";
        if (!given && !required) std::abort();
      }
    }
  } else if (a.contentType != "text/html; charset=utf-8" || a.body.empty()) {
    std::abort();
  }
  return 0;
}
