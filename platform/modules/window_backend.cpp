// The window back end's module (window.so): SDL2, and Xlib for a lost display.
#include "platform/window_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/cp437.h"
#include "platform/exit_status.h"
#include "platform/keys.h"
#include "platform/module_interface.h"
#include "platform/pc_error.h"
#include "platform/pc_font.h"
#include "platform/png_writer.h"
#include "platform/scripted_backend.h"
#include "platform/signals.h"

namespace pc {

namespace {

// The signals that end a run (noted by the run's handlers) reach the window's wait through
// a pipe: the handler writes a byte, a watcher thread turns it into an SDL event that wakes
// the wait.
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

constexpr int kMinFrameMs = 16;      // a busy program's progress is redrawn at most this often
constexpr size_t kTypeAhead = 64;    // keys kept while a program is busy
constexpr int kCursorFirstRow = 13;  // the PC's underline cursor: rows 13 and 14 of a cell
constexpr int kCursorLastRow = 14;

// The key result of a key that is not typed text; "" for a key the programs do not know
// (printable keys come as text input).
std::string keyResultOf(const SDL_Keysym& k) {
  const bool numLock = (k.mod & KMOD_NUM) != 0;
  switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key::plain(key::kEnter);
    case SDLK_BACKSPACE:
      return key::plain(key::kBackspace);
    case SDLK_TAB:
      return key::plain('\t');
    case SDLK_ESCAPE:
      return key::plain(key::kEscape);
    case SDLK_HOME:
      return key::extended(key::kHome);
    case SDLK_END:
      return key::extended(key::kEnd);
    case SDLK_UP:
      return key::extended(key::kUp);
    case SDLK_DOWN:
      return key::extended(key::kDown);
    case SDLK_LEFT:
      return key::extended(key::kLeft);
    case SDLK_RIGHT:
      return key::extended(key::kRight);
    case SDLK_INSERT:
      return key::extended(key::kInsert);
    case SDLK_DELETE:
      return key::extended(key::kDelete);
    default:
      break;
  }
  if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return key::extended(key::kF1 + (k.sym - SDLK_F1));
  if (!numLock) {
    // The keypad without Num Lock: its arrows and editing keys, as on the PC.
    switch (k.sym) {
      case SDLK_KP_7:
        return key::extended(key::kHome);
      case SDLK_KP_8:
        return key::extended(key::kUp);
      case SDLK_KP_4:
        return key::extended(key::kLeft);
      case SDLK_KP_6:
        return key::extended(key::kRight);
      case SDLK_KP_1:
        return key::extended(key::kEnd);
      case SDLK_KP_2:
        return key::extended(key::kDown);
      case SDLK_KP_0:
        return key::extended(key::kInsert);
      case SDLK_KP_PERIOD:
        return key::extended(key::kDelete);
      default:
        break;
    }
  }
  // Ctrl with a letter gives its control code, as a terminal does.
  if ((k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) && k.sym >= SDLK_a && k.sym <= SDLK_z)
    return key::plain(k.sym - SDLK_a + 1);
  return "";
}

// One UTF-8 character of typed text; advances at.
char32_t nextUtf8(const char* text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
  for (; more > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; --more)
    c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return c;
}

// Only the desktop's own video drivers: SDL would otherwise fall back to drawing off
// screen, a window nobody sees. SDL_VIDEODRIVER, when set, still chooses.
bool startVideo(bool x11, bool wayland) {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) return SDL_Init(SDL_INIT_VIDEO) == 0;
  std::string reasons;
  for (const char* driver : {x11 ? "x11" : nullptr, wayland ? "wayland" : nullptr}) {
    if (!driver) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    reasons += (reasons.empty() ? "" : "; ") + std::string(SDL_GetError());
  }
  SDL_SetError("%s", reasons.c_str());
  return false;
}

// The X display's connection. Xlib ends the process (status 1, with its own words) when
// the connection breaks, and its handler may not return; so while the back end is in SDL,
// a jump point is armed that the handler jumps to, and the back end ends the run in
// order (DeviceLost) without touching the display again. A protocol error about the
// window, or its DestroyNotify (another program destroyed it), is noted and ends the run
// likewise. Xlib's handlers take no data of their own: one window per process.
struct XConnection {
  ::Window window = 0;
  std::string display;  // the DISPLAY it was opened on, for the message
  std::jmp_buf jump;
  bool armed = false;
  bool lost = false;        // the connection broke: the display is never used again
  bool windowGone = false;  // the window was destroyed by another program
  XErrorHandler previous = nullptr;
};
XConnection gX;

int onXIoError(Display*) {
  gX.lost = true;
  if (gX.armed) {
    gX.armed = false;
    std::longjmp(gX.jump, 1);
  }
  // Outside the back end's calls (never expected): end as the jump would have, without
  // the printer's last bytes; Xlib would exit with 1.
  std::fprintf(stderr, "the connection to the window's display %s was lost\n", gX.display.c_str());
  std::_Exit(kExitSignalBase + SIGHUP);
}

int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    // About the program's window: another program destroyed it. About any other window
    // (SDL's own helper windows, whose requests can meet a window already gone while a
    // closed window is taken down): nothing the run needs, and never a reason to end it
    // with Xlib's message and status 1.
    if (gX.window != 0 && error->resourceid == gX.window) gX.windowGone = true;
    return 0;
  }
  return gX.previous ? gX.previous(display, error) : 0;
}

// Throws DeviceLost once the connection broke or the window is gone.
void throwIfDisplayLost() {
  if (gX.lost)
    throw DeviceLost("the connection to the window's display " + gX.display + " was lost");
  if (gX.windowGone) throw DeviceLost("the window was destroyed by another program");
}

}  // namespace

struct WindowBackend::Window {
  std::string name;
  PcFont font;
  bool sdlStarted = false;
  SDL_Window* sdl = nullptr;
  SDL_Surface* staging = nullptr;  // for a window whose pixels are not 32 bits
  int wakePipe[2] = {-1, -1};
  std::thread watcher;
  Uint32 wakeEvent = static_cast<Uint32>(-1);

  std::deque<std::string> keys;
  ScreenImage image;
  uint64_t renderedVersion = ~0ULL;
  bool dirty = true;  // the window needs drawing whatever the screen did
  bool cursorDrawn = false;
  Uint32 lastDraw = 0;

  ~Window() { close(); }

  void open();
  void watchXConnection();
  void close();
  void startWatcher();
  void handle(const SDL_Event& event);
  void pushKey(std::string k) {
    if (!k.empty() && keys.size() < kTypeAhead) keys.push_back(std::move(k));
  }
  bool cursorBlinkOn() const { return (SDL_GetTicks() / kCursorBlinkMs) % 2 == 0; }
  static bool cursorBlinks(const ScreenModel& screen) {
    return screen.mode() == ScreenMode::text && screen.cursorVisible();
  }
  bool needsDrawing(const ScreenModel& screen) const {
    return dirty || screen.version() != renderedVersion ||
           (cursorBlinks(screen) && cursorBlinkOn()) != cursorDrawn;
  }
  void draw(const ScreenModel& screen);
  // A part of the picture, in PC pixels.
  struct PictureArea {
    int x, y, width, height;
  };
  void paint(SDL_Surface* target, const ScreenModel& screen, const PictureArea& area);
};

void WindowBackend::Window::open() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    throw StartupFailure(
        "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
        "run without --window to use the terminal");
  std::string error;
  std::optional<PcFont> loaded = loadDefaultPcFont(error);
  if (!loaded) throw StartupFailure("the window cannot show the PC's characters: " + error);
  font = *loaded;

  // The program's own handlers see Ctrl-C, SIGTERM and SIGHUP, not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The pixels are drawn here and copied to the window as they are: no GPU renderer (and
  // none of the threads of a software OpenGL) behind the window's surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Threads that SDL starts keep the signals blocked, so they reach the program's thread.
  sigset_t blocked, old;
  sigemptyset(&blocked);
  for (int sig : kCaughtSignals) sigaddset(&blocked, sig);
  pthread_sigmask(SIG_BLOCK, &blocked, &old);
  const bool started = startVideo(x11 && *x11, wayland && *wayland);
  sdlStarted = started;
  if (started) startWatcher();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) {
    std::string where;
    if (x11 && *x11) where += std::string(" DISPLAY=") + x11;
    if (wayland && *wayland) where += std::string(" WAYLAND_DISPLAY=") + wayland;
    throw StartupFailure("cannot open a window on the display (" + where.substr(1) +
                         "): " + SDL_GetError());
  }

  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  const int scale = initialWindowScale(desktop.w, desktop.h);
  sdl = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         ScreenModel::kPixelWidth * scale, ScreenModel::kPixelHeight * scale,
                         SDL_WINDOW_RESIZABLE);
  if (!sdl) throw StartupFailure(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(sdl, ScreenModel::kPixelWidth, ScreenModel::kPixelHeight);
  SDL_StartTextInput();
  watchXConnection();
}

void WindowBackend::Window::watchXConnection() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
  gX.window = info.info.x11.window;
  const char* shown = std::getenv("DISPLAY");
  gX.display = shown ? shown : "";
  XSetIOErrorHandler(onXIoError);
  gX.previous = XSetErrorHandler(onXError);
  // The desktop's own events, for the window's DestroyNotify.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void WindowBackend::Window::startWatcher() {
  wakeEvent = SDL_RegisterEvents(1);
  if (wakeEvent == static_cast<Uint32>(-1) || ::pipe2(wakePipe, O_CLOEXEC) != 0) return;
  // The handler never blocks on a full pipe; one byte waiting is wake-up enough.
  ::fcntl(wakePipe[1], F_SETFL, ::fcntl(wakePipe[1], F_GETFL) | O_NONBLOCK);
  setSignalWakeFd(wakePipe[1]);
  const int readEnd = wakePipe[0];
  const Uint32 type = wakeEvent;
  watcher = std::thread([readEnd, type] {
    char byte;
    for (;;) {
      const ssize_t n = ::read(readEnd, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the write end closed: the window is closing
      SDL_Event wake{};
      wake.type = type;
      SDL_PushEvent(&wake);
    }
  });
}

void WindowBackend::Window::close() {
  if (wakePipe[1] >= 0) {
    setSignalWakeFd(-1);
    ::close(wakePipe[1]);
    wakePipe[1] = -1;
  }
  if (watcher.joinable()) watcher.join();
  if (wakePipe[0] >= 0) {
    ::close(wakePipe[0]);
    wakePipe[0] = -1;
  }
  // A broken connection is not touched again (Xlib would end the process), nor SDL's
  // teardown run for a window that is gone (its requests about the window would be
  // refused after SDL has put Xlib's handler back): what SDL holds is left to the
  // process's end.
  if (gX.lost || gX.windowGone) {
    staging = nullptr;
    sdl = nullptr;
    sdlStarted = false;
    return;
  }
  if (staging) {
    SDL_FreeSurface(staging);
    staging = nullptr;
  }
  if (sdl) {
    SDL_DestroyWindow(sdl);
    sdl = nullptr;
  }
  if (sdlStarted) {
    SDL_Quit();
    sdlStarted = false;
  }
}

void WindowBackend::Window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_SYSWMEVENT:
      if (event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
          event.syswm.msg->msg.x11.event.type == DestroyNotify &&
          event.syswm.msg->msg.x11.event.xdestroywindow.window == gX.window)
        gX.windowGone = true;
      throwIfDisplayLost();
      return;
    case SDL_QUIT:
      throwIfDisplayLost();       // SDL's quit when the window went away
      throw Interrupted(SIGINT);  // the window was closed
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw Interrupted(SIGINT);
      dirty = true;  // shown, exposed, resized: draw it all again
      return;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      if ((k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) && k.sym == SDLK_c) throw Interrupted(SIGINT);
      pushKey(keyResultOf(k));
      return;
    }
    case SDL_TEXTINPUT: {
      const char* text = event.text.text;
      for (size_t at = 0; text[at] != '\0';) {
        const int code = unicodeToCp437(nextUtf8(text, at));
        if (code > 0) pushKey(key::plain(code));
      }
      return;
    }
    default:
      return;
  }
}

void WindowBackend::Window::paint(SDL_Surface* target, const ScreenModel& screen,
                                  const PictureArea& area) {
  const WindowPlacement place = placePicture(target->w, target->h, image.width, image.height);
  const int s = place.scale;
  Uint32 colour[16];
  for (int k = 0; k < 16; ++k)
    colour[k] = SDL_MapRGB(target->format, kPcColours[k].r, kPcColours[k].g, kPcColours[k].b);

  const bool cursor = cursorBlinks(screen) && cursorBlinkOn();
  const int cursorRow = std::clamp(screen.cursorRow(), 1, screen.rows()) - 1;
  const int cursorColumn = std::clamp(screen.cursorColumn(), 1, ScreenModel::kColumns) - 1;
  const int cursorColour = screen.cell(cursorRow + 1, cursorColumn + 1).attr & 15;

  // One picture row scaled across, then copied to the s window rows it covers; whatever
  // falls outside a window smaller than 1x is cut off.
  std::vector<Uint32> scaled(static_cast<size_t>(area.width) * s);
  const int left = place.x + area.x * s;
  const int firstX = std::max(0, -left), lastX = std::min(area.width * s, target->w - left);
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  for (int py = area.y; py < area.y + area.height; ++py) {
    for (int px = area.x; px < area.x + area.width; ++px) {
      int c = image.at(px, py);
      if (cursor && py / PcFont::kHeight == cursorRow && px / PcFont::kWidth == cursorColumn) {
        const int line = py % PcFont::kHeight;
        if (line >= kCursorFirstRow && line <= kCursorLastRow) c = cursorColour;
      }
      std::fill_n(&scaled[static_cast<size_t>(px - area.x) * s], s, colour[c]);
    }
    for (int dy = 0; dy < s && firstX < lastX; ++dy) {
      const int y = place.y + py * s + dy;
      if (y < 0 || y >= target->h) continue;
      auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(target->pixels) +
                                            static_cast<size_t>(y) * target->pitch);
      std::copy(scaled.begin() + firstX, scaled.begin() + lastX, row + left + firstX);
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  cursorDrawn = cursor;
}

void WindowBackend::Window::draw(const ScreenModel& screen) {
  // Only the cursor blinked: its cell is drawn again, nothing else.
  const bool onlyCursor = !dirty && screen.version() == renderedVersion && !image.colour.empty();
  if (!onlyCursor) {
    image = renderScreen(screen, font);
    renderedVersion = screen.version();
  }
  SDL_Surface* surface = SDL_GetWindowSurface(sdl);
  if (!surface) return;
  SDL_Surface* target = surface;
  if (surface->format->BytesPerPixel != 4) {
    if (!staging || staging->w != surface->w || staging->h != surface->h) {
      if (staging) SDL_FreeSurface(staging);
      staging =
          SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (!staging) return;
    }
    target = staging;
  }
  PictureArea area{0, 0, image.width, image.height};
  if (onlyCursor) {
    area = PictureArea{
        (std::clamp(screen.cursorColumn(), 1, ScreenModel::kColumns) - 1) * PcFont::kWidth,
        (std::clamp(screen.cursorRow(), 1, screen.rows()) - 1) * PcFont::kHeight, PcFont::kWidth,
        PcFont::kHeight};
  } else {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  }
  paint(target, screen, area);
  const WindowPlacement place = placePicture(target->w, target->h, image.width, image.height);
  SDL_Rect changed{0, 0, surface->w, surface->h};
  if (onlyCursor)
    changed = SDL_Rect{place.x + area.x * place.scale, place.y + area.y * place.scale,
                       area.width * place.scale, area.height * place.scale};
  SDL_Rect into = changed;  // the blit clips its copy
  if (target != surface) SDL_BlitSurface(staging, &changed, surface, &into);
  SDL_UpdateWindowSurfaceRects(sdl, &changed, 1);
  dirty = false;
  lastDraw = SDL_GetTicks();
}

WindowBackend::WindowBackend(std::string programName) : window_(std::make_unique<Window>()) {
  window_->name = std::move(programName);
  window_->open();  // on failure the Window's destructor closes what was opened
}

WindowBackend::~WindowBackend() = default;

namespace {

// A call of the back end into SDL with the jump point armed: a broken connection lands
// back here and ends the run (DeviceLost). Nothing with a destructor lives in the frames
// that the jump leaves.
template <class Call>
auto guardedCall(Call&& call) -> decltype(call()) {
  if (setjmp(gX.jump) != 0) throwIfDisplayLost();
  gX.armed = true;
  try {
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      gX.armed = false;
    } else {
      auto result = call();
      gX.armed = false;
      return result;
    }
  } catch (...) {
    gX.armed = false;
    throw;
  }
}

}  // namespace

void WindowBackend::present(const ScreenModel& screen) {
  Window& w = *window_;
  if (!w.sdl) return;
  throwIfSignalled();
  guardedCall([&] {
    SDL_Event event;
    while (SDL_PollEvent(&event)) w.handle(event);
    throwIfDisplayLost();
  });
  throwIfSignalled();
  if (w.needsDrawing(screen) && SDL_GetTicks() - w.lastDraw >= kMinFrameMs)
    guardedCall([&] { w.draw(screen); });
  throwIfDisplayLost();
}

std::string WindowBackend::pollKey(const ScreenModel& screen, int timeoutMs) {
  Window& w = *window_;
  if (!w.sdl) return "";
  throwIfSignalled();
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    if (!w.keys.empty()) {
      std::string k = std::move(w.keys.front());
      w.keys.pop_front();
      return k;
    }
    // Sleep until an event comes, the cursor's next blink or the caller's time is up.
    const Uint32 now = SDL_GetTicks();
    int wait = -1;
    if (Window::cursorBlinks(screen))
      wait = kCursorBlinkMs - static_cast<int>(now % kCursorBlinkMs);
    if (timeoutMs >= 0) {
      const int left = timeoutMs - static_cast<int>(now - start);
      if (left <= 0) return "";
      wait = wait < 0 ? left : std::min(wait, left);
    }
    guardedCall([&] {
      if (w.needsDrawing(screen)) w.draw(screen);
      SDL_Event event;
      const int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
      throwIfSignalled();
      if (got) w.handle(event);
      throwIfDisplayLost();
    });
  }
}

void WindowBackend::finish(const ScreenModel& screen) {
  if (!window_->sdl) return;
  try {
    guardedCall([&] { window_->close(); });
  } catch (const DeviceLost&) {
    window_->close();  // the display broke while closing: only the program's side is left
  }
  // As in the terminal, the last screen stays in view after the program ends.
  std::string text = screenHistoryText(screen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace pc

extern "C" __attribute__((visibility("default"))) pc::Backend* suiteCreateBackendV1(
    const pc::BackendHost& host, const std::string& programName) {
  pc::setModuleHost(host);
  return new pc::WindowBackend(programName);
}
