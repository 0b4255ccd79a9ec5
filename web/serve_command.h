// `PROGRAM serve`: the tide service on the loopback (or the address named) until SIGTERM.
#pragma once

#include <string>

namespace web {

// True for "serve".
bool isServeCommand(const std::string& name);

// Runs `PROGRAM serve [--listen ADDR:PORT] [--port N] [--catalogue PATH]... [--data DIR]
// [--threads N]` (argv[1] is "serve"). Returns the exit status: 0 ended by SIGTERM or
// Ctrl-C, 1 the data files cannot be read, 2 a catalogue is refused, 4 the address cannot
// be listened on, 64 bad command line.
int runServe(int argc, char** argv, const std::string& programName);

// The lines the program's --help gives about it.
std::string serveCommandHelp(const std::string& programName);

}  // namespace web
