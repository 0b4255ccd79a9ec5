// The Debian package made by CPack: its dependencies found by dpkg-shlibdeps, its files
// under /usr, and a scripted case of each program run from the unpacked package on the
// data in its usr/share/helixor/data, giving what the built program gives.
#include <gtest/gtest.h>

#include "packaging.h"

using packaging_test::kBuild;
using packaging_test::kPrograms;
using packaging_test::run;
using testing_support::readFile;
using testing_support::TempDir;

TEST(DebianPackage, UnpacksAndRunsFromUsr) {
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
    if (!packaging_test::have(tool)) GTEST_SKIP() << tool << " is not installed";
  TempDir work;
  testing_support::CommandResult made =
      run("cd " + kBuild + " && cpack -G DEB -B " + work.file("pkg"));
  ASSERT_EQ(made.status, 0) << made.out;
  std::string arch = run("dpkg --print-architecture").out;
  arch.pop_back();
  const std::string package =
      work.file(std::string("pkg/helixor_") + SUITE_VERSION + "_" + arch + ".deb");

  std::string depends = run("dpkg-deb -f " + package + " Depends").out;
  for (const char* library : {"libc6", "libncursesw6", "libpng16-16", "console-setup-linux"})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  EXPECT_EQ(run("dpkg-deb -f " + package + " Package Version").out,
            std::string("Package: helixor\nVersion: ") + SUITE_VERSION + "\n");

  if (packaging_test::have("lintian")) {
    // Errors and warnings only: the informational tags are advice.
    std::string report =
        testing_support::runCommand("lintian --tag-display-limit 0 " + package + " 2>/dev/null")
            .out;
    EXPECT_EQ(report.find("E: "), std::string::npos) << report;
    EXPECT_EQ(report.find("W: "), std::string::npos) << report;
  }

  ASSERT_EQ(run("dpkg -x " + package + " " + work.file("root")).status, 0);
  const std::string usr = work.file("root/usr");
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    TempDir packagedRun, builtRun;
    testing_support::CommandResult packaged = packaging_test::runCase(
        usr + "/bin/" + program, program, usr + "/share/helixor/data", packagedRun.path());
    testing_support::CommandResult built = packaging_test::runCase(
        kBuild + "/" + program, program, usr + "/share/helixor/data", builtRun.path());
    EXPECT_EQ(packaged.status, 0) << packaged.out;
    EXPECT_EQ(packaged.out, built.out);
    std::string copy = std::string(program) == "orbitron" ? "plots/plot-001-M2.png" : "lpt";
    EXPECT_FALSE(readFile(packagedRun.file(copy)).empty()) << copy;
    EXPECT_EQ(readFile(packagedRun.file(copy)), readFile(builtRun.file(copy))) << copy;
  }
  for (const char* page : {"helixor", "helixor-omit", "helixor-plain", "orbitron"})
    EXPECT_EQ(run(std::string("zcat ") + usr + "/share/man/man1/" + page + ".1.gz | head -c 3").out,
              ".TH")
        << page;
}
