/*
 * Runs a callback on a temporary machine and returns what its printer wrote to a file.
 */
#include "lib/printed_text.h"

#include "platform/headless_machine.h"
#include "platform/temporary_file.h"

namespace lib {

std::string printedText(pc::SystemDate today, const std::function<void(pc::Machine&)>& body) {
  pc::TemporaryFile file("printed");
  pc::HeadlessMachine headless(today, file.path());
  pc::Machine& machine = headless.machine();
  body(machine);
  // Closed before the file is read, so that the contents are complete.
  machine.printer().close();
  const std::string crlf = file.contents();
  std::string text;
  text.reserve(crlf.size());
  // Only a CR directly before an LF is dropped: "A\r\nB\rC" becomes "A\nB\rC".
  for (size_t i = 0; i < crlf.size(); ++i)
    if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) text += crlf[i];
  return text;
}

}  // namespace lib
