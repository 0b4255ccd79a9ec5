// Test support for the window back end: a virtual X display of the test's own (Xvfb), a
// program run in a window on it, keys sent with xdotool, screenshots taken with xwd and
// pictures compared pixel for pixel.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/png_file.h"
#include "platform/png_writer.h"

namespace testing_support {

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// An RGB picture, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<pc::Rgb> pixels;
  const pc::Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool empty() const { return pixels.empty(); }
};

// The screen's rendering (colour numbers) in the PC colours.
inline Picture pictureOf(const pc::ScreenImage& image) {
  Picture p{image.width, image.height, {}};
  for (uint8_t c : image.colour) p.pixels.push_back(pc::kPcColours[c]);
  return p;
}

inline Picture readPngPicture(const std::string& path) {
  Picture p;
  const DecodedPng png = decodePng(path);
  if (!png.ok) return p;
  p.width = png.width;
  p.height = png.height;
  for (size_t k = 0; k + 2 < png.rgb.size(); k += 3)
    p.pixels.push_back({png.rgb[k], png.rgb[k + 1], png.rgb[k + 2]});
  return p;
}

// A part of a picture; parts outside it are black.
inline Picture crop(const Picture& p, int x0, int y0, int width, int height) {
  Picture out{width, height, std::vector<pc::Rgb>(static_cast<size_t>(width) * height, {0, 0, 0})};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x0 + x >= 0 && x0 + x < p.width && y0 + y >= 0 && y0 + y < p.height)
        out.pixels[static_cast<size_t>(y) * width + x] = p.at(x0 + x, y0 + y);
  return out;
}

// Every pixel made an s x s block.
inline Picture enlarge(const Picture& p, int s) {
  Picture out{p.width * s, p.height * s, {}};
  out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(p.at(x / s, y / s));
  return out;
}

// Pixels that differ, or -1 when the sizes differ.
inline long differences(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (size_t k = 0; k < a.pixels.size(); ++k) n += a.pixels[k] == b.pixels[k] ? 0 : 1;
  return n;
}

// An X window dump (xwd): a big-endian header of 25 words, the window name, the colour map,
// then the pixels in the byte order the header gives. Only 24-bit true colour is read.
inline Picture decodeXwd(const std::string& d) {
  Picture p;
  auto word = [&](size_t k) {
    const auto* b = reinterpret_cast<const unsigned char*>(d.data()) + 4 * k;
    return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  };
  if (d.size() < 100) return p;
  const uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
  const uint32_t bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
  const uint32_t redMask = word(14), greenMask = word(15), blueMask = word(16);
  if (bitsPerPixel != 32 || redMask != 0xFF0000 || greenMask != 0xFF00 || blueMask != 0xFF)
    return p;
  const size_t start = headerSize + colours * 12;
  if (d.size() < start + static_cast<size_t>(bytesPerLine) * height) return p;
  p.width = static_cast<int>(width);
  p.height = static_cast<int>(height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const auto* b = reinterpret_cast<const unsigned char*>(d.data()) + start +
                      static_cast<size_t>(y) * bytesPerLine + 4 * x;
      const uint32_t v = byteOrder == 0 ? (b[0] | b[1] << 8 | b[2] << 16)
                                        : (static_cast<uint32_t>(b[1]) << 16 | b[2] << 8 | b[3]);
      p.pixels.push_back(
          {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
  return p;
}

inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Leaks inside SDL and the X and D-Bus libraries are theirs and are not reported (a
// sanitizer build); the suite's own are.
inline std::string lsanOptions() {
  return std::string("suppressions=") + SUITE_SOURCE_DIR + "/.ci/lsan.supp:print_suppressions=0";
}

inline bool haveXvfb() {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xwd"})
    if (::access(tool, X_OK) != 0) return false;
  return true;
}

// An Xvfb server of the test's own; it picks a free display number itself (-displayfd).
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server left behind by a test that died
      ::close(fds[0]);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x1050x24",
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() { stop(); }
  // Ends the server, as an X server that quits or dies leaves its clients.
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // ":N", or "" when the server did not start.
  const std::string& name() const { return name_; }

  // Puts characters on free keys of the keyboard, as a desktop's keyboard layout has them
  // (xdotool would otherwise map a key for each character just while typing it, a race
  // with the program reading the key). Names are X key names: "eacute", "onehalf".
  void addKeys(const std::vector<std::string>& names) const {
    Display* x = XOpenDisplay(name_.c_str());
    if (!x) return;
    int first, last, perKey;
    XDisplayKeycodes(x, &first, &last);
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &perKey);
    size_t next = 0;
    for (int code = last; code >= first && next < names.size(); --code) {
      bool free = true;
      for (int k = 0; k < perKey; ++k) free = free && map[(code - first) * perKey + k] == NoSymbol;
      if (!free) continue;
      KeySym sym = XStringToKeysym(names[next++].c_str());
      XChangeKeyboardMapping(x, code, 1, &sym, 1);
    }
    XFree(map);
    XSync(x, False);
    XCloseDisplay(x);
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A program of the suite run with --window on a virtual display, its standard output and
// error kept in files.
class WindowProgram {
 public:
  WindowProgram(const VirtualDisplay& display, const std::string& directory,
                const std::vector<std::string>& argv)
      : display_(display.name()), out_(directory + "/stdout"), err_(directory + "/stderr") {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::setenv("DISPLAY", display_.c_str(), 1);
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("LSAN_OPTIONS", lsanOptions().c_str(), 1);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  ~WindowProgram() {
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  pid_t pid() const { return pid_; }

  // The program's window (its title is the program's name); "" when none came up.
  std::string window(const std::string& title) {
    if (window_.empty()) {
      std::string id = xdotool(
          "search --sync --onlyvisible --name " + shellQuote("^" + title + "$"), "timeout 15 ");
      window_ = id.substr(0, id.find('\n'));
      if (!window_.empty())
        xdotool("mousemove --window " + window_ + " 20 20 windowfocus --sync " + window_);
    }
    return window_;
  }
  // Typed text and named keys (xdotool key names: Return, BackSpace, ctrl+c, ...); "\r"
  // in typed text is Return.
  void type(const std::string& text) {
    size_t from = 0;
    while (from < text.size()) {
      const size_t end = std::min(text.find('\r', from), text.size());
      if (end > from) xdotool("type --delay 15 -- " + shellQuote(text.substr(from, end - from)));
      if (end < text.size()) keys("Return");
      from = end + 1;
    }
  }
  void keys(const std::string& names) { xdotool("key --delay 15 " + names); }
  void resize(int width, int height) {
    // A window reaching past the screen's edge would be cut off in the screenshots.
    xdotool("windowmove --sync " + window_ + " 0 0");
    xdotool("windowsize --sync " + window_ + " " + std::to_string(width) + " " +
            std::to_string(height));
  }

  Picture screenshot() {
    return decodeXwd(testing_support::commandOutput("/usr/bin/xwd -silent -display " + display_ +
                                                    " -id " + window_ + " 2>/dev/null"));
  }
  // Screenshots until one passes the test; the last one taken.
  Picture screenshotUntil(const std::function<bool(const Picture&)>& good, int ms = 20000) {
    Picture p;
    for (int t = 0; t < ms; t += 50) {
      p = screenshot();
      if (good(p)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return p;
  }

  // Closes the window as a window manager does: WM_DELETE_WINDOW.
  bool closeWindow() {
    Display* x = XOpenDisplay(display_.c_str());
    if (!x) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(window_);
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(x, e.xclient.window, False, NoEventMask, &e) != 0;
    XCloseDisplay(x);
    return sent;
  }

  // Destroys the window from another client, as a desktop tool may.
  bool destroyWindow() {
    Display* x = XOpenDisplay(display_.c_str());
    if (!x) return false;
    XDestroyWindow(x, std::stoul(window_));
    XSync(x, False);
    XCloseDisplay(x);
    return true;
  }
  // Closes the program's connection to the display from another client (xdotool
  // windowkill, as xkill does).
  void killWindowClient() { xdotool("windowkill " + window_); }

  // The exit status (128 + the signal when killed), or -1 when still running after ms.
  int wait(int ms = 10000) {
    for (int t = 0; status_ == kRunning && t < ms; t += 20) {
      int st;
      if (::waitpid(pid_, &st, WNOHANG) == pid_)
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_ == kRunning ? -1 : status_;
  }
  // CPU time used so far (user and system), in clock ticks.
  long cpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::string field;
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    long ticks = 0;
    for (int k = 3; k <= 15 && rest >> field; ++k)
      if (k == 14 || k == 15) ticks += std::stol(field);
    return ticks;
  }
  std::string standardOutput() const { return fileText(out_); }
  std::string standardError() const { return fileText(err_); }

 private:
  static constexpr int kRunning = -2;
  static std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string xdotool(const std::string& args, const std::string& prefix = "") {
    return testing_support::commandOutput("DISPLAY=" + display_ + " " + prefix +
                                          "/usr/bin/xdotool " + args + " 2>/dev/null");
  }

  std::string display_, out_, err_, window_;
  pid_t pid_ = -1;
  int status_ = kRunning;
};

}  // namespace testing_support
