// The helixor-omit executable: the argument program with its own build settings.
#include "helixor/driver.h"
#include "platform/run.h"

int main(int argc, char** argv) {
  pc::ProgramInfo info{
      "helixor-omit", "Astronomical arguments V0, u and node factors f of the tidal constituents."};
  return pc::runProgram(argc, argv, info, [](pc::Machine& machine, const pc::RunOptions&) {
    return runHelixor(machine, kHelixorOmit);
  });
}
