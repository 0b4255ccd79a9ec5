/*
 * Turns the `serve` command line into a running HTTP service and each kind of failure into an exit
 * status. runServe goes in a fixed order: options, data directory, constituent model, station
 * directories, then the blocking server call. The model comes before the directories because both
 * are built on a reference to it. What the start-up line reports is counted before the data is
 * moved into the Service, which then answers the requests. Option errors travel as Usage
 * exceptions from the parsing helpers to runServe.
 */
#include "web/serve_command.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "helixor/core/errors.h"
#include "helixor/core/usecases/data_set.h"
#include "platform/exit_status.h"
#include "platform/http_server.h"
#include "platform/install_paths.h"
#include "platform/pc_error.h"
#include "web/service.h"

namespace web {

namespace {

// Thrown by wholeNumber and readOptions, caught in runServe, which prints the message and returns
// pc::kExitUsage. It does not derive from std::exception, so a handler for that type would miss
// it.
struct Usage {
  std::string message;
};

// What is not given keeps its default: `http` the server's own host and port, while an empty
// `data` makes runServe look for the installed directory.
struct ServeOptions {
  pc::HttpServerOptions http;
  std::vector<std::string> catalogues;
  std::string data;
  bool help = false;
};

// Reads a decimal from low to high, both included, or throws Usage naming the option.
int wholeNumber(const std::string& option, const std::string& text, int low, int high) {
  int n = 0;
  char end = 0;
  // The %c catches trailing text: "80x" converts two items, not one, and is refused, as is an
  // empty text, which converts none. The digit check refuses what %d alone would take, such as "
  // 80" or "+80".
  if (std::sscanf(text.c_str(), "%d%c", &n, &end) != 1 || n < low || n > high ||
      text.find_first_not_of("0123456789") != std::string::npos)
    throw Usage{option + ": '" + text + "' is not a whole number from " + std::to_string(low) +
                " to " + std::to_string(high)};
  return n;
}

// Workers by default: a connection holds its worker while it is kept alive, so that a
// pool much smaller than the clients makes them wait in turn (measured with wrk, 32
// connections: p99 194 ms on 8 workers, 7 ms on 32).
constexpr std::size_t kDefaultThreads = 32;

// Fills the options from the arguments after "serve", throwing Usage at the first bad one. A
// repeated --catalogue adds to the list, a repeated --data or --threads replaces the earlier
// value, and a repeated --port or --listen is refused.
ServeOptions readOptions(int argc, char** argv) {
  ServeOptions o;
  o.http.threads = kDefaultThreads;
  bool listen = false, port = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      // Reading goes on after --help, so a bad option later on the line is still refused instead
      // of the help being shown.
      o.help = true;
      continue;
    }
    // The name is checked before its value, so that an unknown option at the end of the line is
    // called unknown, not short of a value.
    if (a != "--listen" && a != "--port" && a != "--catalogue" && a != "--data" && a != "--threads")
      throw Usage{"unknown option " + a};
    // An empty value counts as missing. Any other text is taken as the value even if it looks like
    // an option: "--data --port" names a directory "--port".
    if (i + 1 >= argc || std::string(argv[i + 1]).empty()) throw Usage{a + " needs a value"};
    const std::string v = argv[++i];
    if (a == "--catalogue") {
      // The order given is kept: it becomes the order of the sources in serviceDirectory, and
      // runServe relies on it when counting stations.
      o.catalogues.push_back(v);
    } else if (a == "--data") {
      o.data = v;
    } else if (a == "--threads") {
      o.http.threads = static_cast<std::size_t>(wholeNumber(a, v, 1, 256));
    } else if (a == "--port") {
      if (port) throw Usage{"--port is given twice"};
      port = true;
      o.http.port = wholeNumber(a, v, 0, 65535);
    } else {
      if (listen) throw Usage{"--listen is given twice"};
      listen = true;
      // The last colon divides address from port, since an IPv6 address has colons of its own:
      // "[::1]:8080" gives "[::1]" and "8080". A text starting with its sole colon, ":8080", has
      // no address and is refused.
      const size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0)
        throw Usage{"--listen: '" + v + "' is not ADDRESS:PORT (127.0.0.1:8080, [::1]:8080)"};
      std::string host = v.substr(0, colon);
      // The brackets belong to the written form, not to the address: "[::1]" is stored as "::1".
      // runServe puts them back when it prints the URL.
      if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
      o.http.host = host;
      o.http.port = wholeNumber("--listen", v.substr(colon + 1), 0, 65535);
    }
  }
  // Both options write http.port, so with the two together the later one would silently win.
  if (listen && port) throw Usage{"give --listen ADDRESS:PORT or --port N, not both"};
  return o;
}

}  // namespace

bool isServeCommand(const std::string& name) {
  return name == "serve";
}

std::string serveCommandHelp(const std::string& p) {
  return "  " + p + " serve [--catalogue FILE]... [--listen ADDR:PORT | --port N]\n" +
         "      the tide service and its page over HTTP; see '" + p + " serve --help'\n";
}

namespace {

// The limits and defaults told here are plain text, not built from the constants that set them: a
// change of kDefaultThreads, for one, must be repeated here by hand.
std::string helpText(const std::string& p) {
  return "Usage: " + p + " serve [--catalogue FILE]...\n" +
         "    [--listen ADDR:PORT | --port N] [--data DIR] [--threads N]\n"
         "The tide service: a JSON API and a tide-table page over HTTP/1.1, answered from\n"
         "the stations of the catalogues, then of the shipped catalogue of the data\n"
         "directory (tide-database.catalogue), until SIGTERM or Ctrl-C. Nothing is\n"
         "written to disk; one line per request goes to standard error.\n\n"
         "  --catalogue FILE a station catalogue asked before the shipped one (the\n"
         "                   suite's catalogue file, a JSON list of stations or\n"
         "                   {\"stations\": [...]}), a harmonics file in TCD format\n"
         "                   (.tcd) or one station file; repeatable. A station none has\n"
         "                   is looked for in the installed TCD files (HFILE_PATH,\n"
         "                   /etc/xtide.conf, /usr/share/xtide) by id or name\n"
         "  --listen A:P     the address and port to listen on (default 127.0.0.1:8080;\n"
         "                   another address only when named: 0.0.0.0:8080 for all)\n"
         "  --port N         the port on 127.0.0.1 (0: a free one, told on standard\n"
         "                   error)\n"
         "  --data DIR       the constituent data files and the shipped catalogue\n"
         "                   (default: the programs' data)\n"
         "  --threads N      worker threads, each serving one connection (default 32)\n\n"
         "Paths: GET / (the page: ?station=ID&month=YYYY-MM, or ?search=TEXT or\n"
         "?near=LAT,LON to find one), /api/stations?search=TEXT or ?near=LAT,LON,\n"
         "/api/station?id=, /api/extremes?station=&from=&to=,\n"
         "/api/timeline?station=&from=&to=&step=, /api/tide-table?station=&month=,\n"
         "/api/datums?station=, /openapi.json.\n"
         "Times ISO 8601 in UTC unless tz= names an IANA zone; heights in the station's\n"
         "units unless units=m or ft, above its mean sea level (a tide table: its\n"
         "chart datum) unless datum= says chart, msl or one of its datums; a subordinate\n"
         "station from its reference station's tide and its offsets. Limits: 366 days\n"
         "a span, 10,000 points a timeline, requests of at most 8 KiB of line and\n"
         "headers and 16 KiB of body, clients silent for 5 s dropped.\n"
         "Exit status: 0 ended by SIGTERM or Ctrl-C, 1 the data files cannot be read,\n"
         "2 a catalogue is refused, 4 the address cannot be listened on, 64 bad command\n"
         "line.\n";
}

// Messages go to standard error, which leaves standard output to the help text.
void tell(const std::string& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

}  // namespace

int runServe(int argc, char** argv, const std::string& programName) {
  const std::string program = programName + " serve";
  ServeOptions o;
  try {
    o = readOptions(argc, argv);
    // Answered before any data is looked for, so the help works where no data is installed.
    if (o.help) {
      std::fputs(helpText(programName).c_str(), stdout);
      return pc::kExitNormal;
    }
  } catch (const Usage& u) {
    tell(program, u.message);
    return pc::kExitUsage;
  }
  // A missing data directory is reported as a usage error, with the reason the lookup gave.
  if (o.data.empty()) {
    std::string whyNone;
    o.data = pc::installedDataDirectory(whyNone);
    if (o.data.empty()) {
      tell(program, "--data is required: " + whyNone);
      return pc::kExitUsage;
    }
  }
  // Members are destroyed in reverse order of declaration, so the directories go before the model
  // they refer to.
  ServiceData data;
  try {
    data.model = tide::openDataSet(o.data);
  } catch (const std::exception& e) {
    tell(program, e.what());
    return pc::kExitErrorReport;
  }
  try {
    data.stations = serviceDirectory(o.catalogues, o.data, *data.model);
    data.installed = installedTcdDirectory(*data.model);
    // size() counts sources, not stations. The installed TCD files are not counted, so they alone
    // do not let the service start.
    if (data.stations->size() == 0)
      throw tide::StationFileError("no catalogue of stations: " + o.data + "/" +
                                   kShippedCatalogueFile + " is not there and no --catalogue " +
                                   "is given");
  } catch (const std::exception& e) {
    tell(program, e.what());
    return pc::kExitDataHalt;
  }
  // The stations of the catalogues named, then of the shipped one.
  std::size_t count = 0, shipped = 0;
  // serviceDirectory adds one source for each path, in order, so the index tells the two kinds
  // apart: with two --catalogue options and a shipped catalogue, sources 0 and 1 add to `count`
  // and source 2 to `shipped`.
  for (std::size_t i = 0; i < data.stations->size(); ++i)
    (i < o.catalogues.size() ? count : shipped) += data.stations->source(i).size();
  const bool hasShipped = data.stations->size() > o.catalogues.size();
  // The move leaves data.stations null, so whatever is needed from it must be taken above. The
  // model itself stays where it is, as only its shared pointer moves, and the directories'
  // references hold.
  const Service service(std::move(data));
  try {
    // Blocks until a signal ends the service, which is why the lambdas may refer to locals. The
    // port is passed to the second one because --port 0 leaves its choice to the system.
    const int signal = pc::serveHttp(
        o.http, [&service](const pc::HttpRequest& r) { return service.handle(r); },
        [&](int port) {
          const bool v6 = o.http.host.find(':') != std::string::npos;
          tell(program,
               "listening on http://" + (v6 ? "[" + o.http.host + "]" : o.http.host) + ":" +
                   std::to_string(port) + "/ (" + std::to_string(count) +
                   (count == 1 ? " station" : " stations") +
                   (hasShipped ? ", then " + std::to_string(shipped) + " of the shipped catalogue)"
                               : ")"));
        });
    tell(program, "stopped by signal " + std::to_string(signal));
    return pc::kExitNormal;
  } catch (const pc::StartupFailure& e) {
    tell(program, e.what());
    return pc::kExitCouldNotStart;
  }
}

}  // namespace web
