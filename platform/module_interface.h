// What the platform's loadable modules and the programs hand each other: the back ends
// that bring in the window's and the terminal's libraries, the pictures' codecs (libpng,
// zlib) and the plots' drawing (Cairo), each in a shared object opened only when a run
// needs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/http_server.h"
#include "platform/pc_font.h"

namespace pc {

struct ScreenImage;
struct CurvePlot;
struct AmplitudePlot;
struct PlotLayout;

// The program's side that a back end module calls back into: the run's signal state and
// the helpers that live once in the program.
struct BackendHost {
  void (*throwIfSignalled)();
  int (*pendingSignal)();
  void (*setSignalWakeFd)(int fd);
  std::string (*screenHistoryText)(const ScreenModel& screen);
  std::optional<PcFont> (*loadDefaultPcFont)(std::string& error);
};

// Inside a module: the host its back end calls back into (module_host.cpp).
void setModuleHost(const BackendHost& host);

// A module's entry points; the names carry the interface's version, so that a module of
// another build is refused rather than called.
using CreateBackendFunction = Backend* (*)(const BackendHost& host, const std::string& programName);
inline constexpr const char* kWindowModule = "window.so";
inline constexpr const char* kTerminalModule = "terminal.so";
inline constexpr const char* kPicturesModule = "pictures.so";
inline constexpr const char* kPlotsModule = "plots.so";
inline constexpr const char* kCreateBackendSymbol = "suiteCreateBackendV1";

// The whole file, gunzipped when it is compressed; false with the reason in error.
using ReadFileFunction = bool (*)(const std::string& path, std::vector<uint8_t>& bytes,
                                  std::string& error);
inline constexpr const char* kReadFileSymbol = "suiteReadFileV1";
// The picture as the bytes of an indexed-colour PNG file in the PC colours.
using EncodePngFunction = bool (*)(const ScreenImage& image, std::string& bytes,
                                   std::string& error);
inline constexpr const char* kEncodePngSymbol = "suiteEncodePngV1";

// A plot (platform/plots.h) as the bytes of a PNG file (svg false) or an SVG file, and
// where its data lie; false with the reason in error.
using RenderCurveFunction = bool (*)(const CurvePlot& plot, bool svg, std::string& bytes,
                                     PlotLayout& layout, std::string& error);
inline constexpr const char* kRenderCurveSymbol = "suiteRenderCurveV1";
using RenderAmplitudesFunction = bool (*)(const AmplitudePlot& plot, bool svg, std::string& bytes,
                                          PlotLayout& layout, std::string& error);
inline constexpr const char* kRenderAmplitudesSymbol = "suiteRenderAmplitudesV1";

// Time zones of the system's tz database (zones.so: Howard Hinnant's date library, whose
// libdate-tz only a run that reads or writes a zone's local time loads). A zone is an
// opaque pointer that lives as long as the process.
struct ZoneFunctions {
  // The zone of an IANA name, its file read and checked; nullptr when the database has no
  // such name (error left empty) or when its file cannot be read or is damaged (the reason
  // in error, naming the file).
  const void* (*locate)(const std::string& name, std::string& error);
  std::string (*name)(const void* zone);
  // Seconds east of UTC in force at an instant (Unix seconds).
  int64_t (*offsetAt)(const void* zone, int64_t unixSeconds);
  // The instants at which the zone's clocks read `local` (seconds since 1970-01-01T00:00 of
  // the clock): 0 one (its offset in out[0]); 1 none, the clocks going forward (out[0] the
  // offset before, out[1] after, out[2] the Unix second of the change); 2 two, the clocks
  // going back (out[0], out[1] the two offsets).
  int (*localInfo)(const void* zone, int64_t local, int64_t out[3]);
};
using ZoneFunctionsFunction = const ZoneFunctions* (*)();
inline constexpr const char* kZonesModule = "zones.so";
inline constexpr const char* kZoneFunctionsSymbol = "suiteZoneFunctionsV1";

// The HTTP server (http.so: cpp-httplib) of http_server.h, which only `serve` loads.
struct HttpServerFunctions {
  // Listens on options.host and options.port and serves on threads of its own; the port
  // listened on in port. nullptr with the reason in error when it cannot listen.
  void* (*start)(const HttpServerOptions& options, const HttpHandler& handler, int& port,
                 std::string& error);
  // Stops taking connections, waits for the workers' requests to end, frees the server.
  void (*stop)(void* server);
};
using HttpServerFunctionsFunction = const HttpServerFunctions* (*)();
inline constexpr const char* kHttpModule = "http.so";
inline constexpr const char* kHttpServerSymbol = "suiteHttpServerV1";

}  // namespace pc
