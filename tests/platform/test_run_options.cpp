// The command line of the interactive programs: the options, their values, --help and
// --version, and every kind of bad usage (exit status 64, a message on standard error).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/run.h"

namespace {

// What one call of the option parser left behind: its result, the options it filled in and the
// text it printed.
struct Parsed {
  std::optional<int> end;  // the exit status when the run ends at the command line
  pc::RunOptions options;
  std::string out, err;
};

// Runs the parser as main would, with the program's name as argv[0] and a null pointer after the
// last argument. The argv entries point into the strings of args, so args must not change once
// they are collected. The argument count leaves out the closing null.
Parsed parse(const pc::ProgramInfo& info, std::vector<std::string> args) {
  args.insert(args.begin(), info.name);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.end = pc::parseRunOptions(static_cast<int>(args.size()), argv.data(), info, p.options);
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

// The two programs take different options: this one accepts --printer and refuses --save-plots,
// and kExplorer does the reverse. The tests use the pair to check that both parsing and help
// follow the program's description.
const pc::ProgramInfo kArgumentProgram{.name = "helixor", .summary = "Arguments.", .moreHelp = ""};
const pc::ProgramInfo kExplorer{.name = "orbitron",
                                .summary = "Node factors.",
                                .usesPrinter = false,
                                .savesPlots = true,
                                .moreHelp = ""};

}  // namespace

TEST(RunOptions, AcceptedOptionsAndTheirValues) {
  Parsed none = parse(kArgumentProgram, {});
  EXPECT_FALSE(none.end);
  EXPECT_FALSE(none.options.scripted);
  EXPECT_EQ(none.options.printerPath, "LPT1.PRN");
  EXPECT_FALSE(none.options.today);

  // The year 2000 is divisible by 400, so it has a 29 February in the Gregorian calendar; 1900,
  // among the bad dates below, has none.
  Parsed all =
      parse(kArgumentProgram, {"--script", "--printer", "/tmp/out.prn", "--today", "2000/02/29"});
  EXPECT_FALSE(all.end);
  EXPECT_TRUE(all.options.scripted);
  EXPECT_EQ(all.options.printerPath, "/tmp/out.prn");
  ASSERT_TRUE(all.options.today);
  EXPECT_EQ(all.options.today->year, 2000);
  EXPECT_EQ(all.options.today->month, 2);
  EXPECT_EQ(all.options.today->day, 29);
  // Accepted options print nothing on either stream.
  EXPECT_EQ(all.out + all.err, "");

  Parsed plots = parse(kExplorer, {"--save-plots", "plots", "--today", "1500/02/29"});
  EXPECT_FALSE(plots.end);
  EXPECT_EQ(plots.options.savePlotsDir, "plots");
  ASSERT_TRUE(plots.options.today) << "a leap day of the Julian calendar, before 1583";
  EXPECT_EQ(plots.options.today->day, 29);
}

// A program with commands shows them first, then what it does without one, then the
// dialogue's options.
TEST(RunOptions, HelpListsTheCommandsBeforeTheDialogue) {
  const pc::ProgramInfo withCommands{.name = "helixor",
                                     .summary = "Tides.",
                                     .commandsHelp = "Commands:\n  helixor predict\n",
                                     .dialogueSummary = "The arguments of a case.\n"};
  Parsed p = parse(withCommands, {"--help"});
  // An empty optional is not equal to 0, so this also checks that the run ended at the command
  // line.
  EXPECT_EQ(p.end, 0);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
  // the text after "Runs full screen" is left open.
  EXPECT_EQ(p.out.rfind("Usage: helixor COMMAND [OPTIONS]\n"
                        "       helixor [OPTIONS]\n"
                        "Tides.\n\n"
                        "Commands:\n  helixor predict\n\n"
                        "Without a command, helixor runs the PC program's dialogue:\n"
                        "The arguments of a case.\n\n"
                        "Runs full screen",
                        0),
            0u)
      << p.out;
  EXPECT_NE(p.out.find("Exit status of the dialogue"), std::string::npos);
  EXPECT_EQ(parse(kArgumentProgram, {"--help"}).out.find("COMMAND"), std::string::npos);
}

TEST(RunOptions, HelpAndVersionEndTheRunNormally) {
  for (const char* help : {"--help", "-h"}) {
    // A valid option ahead of the help option does not keep the help from ending the run.
    Parsed p = parse(kArgumentProgram, {"--script", help});
    EXPECT_EQ(p.end, 0) << help;
    EXPECT_EQ(p.out.rfind("Usage: helixor [OPTIONS]\nArguments.\n", 0), 0u) << help;
    EXPECT_NE(p.out.find("--printer FILE"), std::string::npos);
    EXPECT_EQ(p.err, "");
  }
  // The help lists an option only for a program that accepts it.
  EXPECT_NE(parse(kExplorer, {"--help"}).out.find("--save-plots DIR"), std::string::npos);
  EXPECT_EQ(parse(kExplorer, {"--help"}).out.find("--printer"), std::string::npos);

  Parsed version = parse(kExplorer, {"--version"});
  EXPECT_EQ(version.end, 0);
  // The whole output is compared, so the version line must stand alone, with the program's name
  // before it. SUITE_VERSION has to be a string literal or something else that can be appended to
  // a string.
  EXPECT_EQ(version.out, std::string("orbitron ") + SUITE_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(RunOptions, BadUsageIsStatus64WithTheProblemOnStandardError) {
  // Two kinds of mistake are told apart by the expected text. A known option with a missing or bad
  // value is named bare, as --today; an argument the program does not know must appear in single
  // quotes, as 'data'. An option that belongs to the other program counts as unknown.
  struct Case {
    const pc::ProgramInfo* info;
    std::vector<std::string> args;
    const char* named;  // what the message must name
  } cases[] = {
      {&kArgumentProgram, {"--today"}, "--today"},
      {&kArgumentProgram, {"--today", ""}, "--today"},
      {&kArgumentProgram, {"--today", "2000-01-01"}, "--today"},
      {&kArgumentProgram, {"--today", "2000/02/30"}, "--today"},
      {&kArgumentProgram, {"--today", "1900/02/29"}, "--today"},  // no Gregorian leap day
      {&kArgumentProgram, {"--today", "2000/13/01"}, "--today"},
      {&kArgumentProgram, {"--today", "0/01/01"}, "--today"},
      {&kArgumentProgram, {"--today", "2000/01/01x"}, "--today"},
      {&kArgumentProgram, {"--printer"}, "--printer"},
      {&kArgumentProgram, {"--printer", ""}, "--printer"},
      {&kExplorer, {"--save-plots"}, "--save-plots"},
      {&kExplorer, {"--save-plots", ""}, "--save-plots"},
      {&kArgumentProgram, {"--bogus"}, "'--bogus'"},
      {&kArgumentProgram, {"data"}, "'data'"},
      {&kArgumentProgram, {"--script", "--version=2"}, "'--version=2'"},
      {&kArgumentProgram, {"--save-plots", "d"}, "'--save-plots'"},  // not this program's
      {&kExplorer, {"--printer", "p"}, "'--printer'"},
      {&kArgumentProgram, {"--bogus", "--help"}, "'--bogus'"},  // told before any help
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets keep an empty argument visible in a failure message: --today with an empty value
    // reads [--today] [].
    for (const std::string& a : c.args) line += " [" + a + "]";
    Parsed p = parse(*c.info, c.args);
    EXPECT_EQ(p.end, 64) << line;
    // Standard output stays empty even when --help follows the bad argument.
    EXPECT_EQ(p.out, "") << line;
    // The message must begin with the program's name and a colon, such as "helixor: ".
    EXPECT_EQ(p.err.rfind(c.info->name + ": ", 0), 0u) << line << ": " << p.err;
    EXPECT_NE(p.err.find(c.named), std::string::npos) << line << ": " << p.err;
  }
}
