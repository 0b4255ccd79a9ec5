// The Debian package made by CPack: its dependencies found by dpkg-shlibdeps, its files
// under /usr, and a scripted case of each program run from the unpacked package on the
// data in usr/share/helixor/data of the package it depends on, giving what the built
// program gives.
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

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
  const std::string dataPackage =
      work.file(std::string("pkg/helixor-data_") + SUITE_VERSION + "_all.deb");

  std::string depends = run("dpkg-deb -f " + package + " Depends").out;
  for (const char* library :
       {"libc6", "libncursesw6", "libpng16-16", "libcairo2", "console-setup-linux"})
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
    report =
        testing_support::runCommand("lintian --tag-display-limit 0 " + dataPackage + " 2>/dev/null")
            .out;
    EXPECT_EQ(report.find("E: "), std::string::npos) << report;
    EXPECT_EQ(report.find("W: "), std::string::npos) << report;
  }

  // Installed as apt installs it: with the data package it depends on.
  ASSERT_EQ(run("dpkg -x " + package + " " + work.file("root")).status, 0);
  ASSERT_EQ(run("dpkg -x " + dataPackage + " " + work.file("root")).status, 0);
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

// The packages of the install components: each holds its own files with its copyright and
// changelog, the command-line package pulls in neither SDL2 nor NumPy, the module's does,
// and what the window back end needs comes with its own package.
TEST(DebianPackage, EachPackageHoldsItsOwnFilesAndDependencies) {
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
    if (!packaging_test::have(tool)) GTEST_SKIP() << tool << " is not installed";
  TempDir work;
  ASSERT_EQ(run("cd " + kBuild + " && cpack -G DEB -B " + work.file("pkg")).status, 0);
  std::string arch = run("dpkg --print-architecture").out;
  arch.pop_back();
  struct Package {
    std::string name;
    std::vector<std::string> files;  // under usr/
    std::vector<std::string> depends, notDepends;
    bool anyArchitecture = false;  // Architecture: all
  };
  // The data (read by the programs, the module and any program built on the library) in a
  // package of its own that the others depend on.
  const std::string data = "helixor-data (= " + std::string(SUITE_VERSION) + ")";
  std::vector<Package> packages = {
      {"helixor",
       {"bin/helixor", "bin/orbitron", "share/man/man1/helixor.1.gz",
        "share/applications/helixor.desktop", "share/icons/hicolor/scalable/apps/helixor.svg",
        "share/doc/helixor/README.md", "share/doc/helixor/docs/window-plot-k1.png",
        "share/doc/helixor/docs/library.md", "share/doc/helixor/data/README.md",
        "share/doc/helixor/examples/CMakeLists.txt",
        "share/doc/helixor/examples/month_of_arguments.cpp",
        "share/doc/helixor/examples/m2_node_sweep.cpp",
        "share/doc/helixor/examples/station_day.cpp",
        "share/doc/helixor/examples/python_example.py", "lib/helixor/modules/plots.so",
        "lib/helixor/modules/pictures.so", "lib/helixor/modules/zones.so"},
       {data, "libc6", "libcairo2", "console-setup-linux", "libdate-tz", "tzdata"},
       {"sdl", "numpy", "python"}},
      {"helixor-data",
       {"share/helixor/data/TIDE3X.DAT", "share/helixor/data/TIDE3Y.DAT",
        "share/helixor/data/constituents-library.txt", "share/helixor/stations/brest.json"},
       {},
       {"lib", "helixor"},
       true},
      {"python3-helixor", {}, {"helixor (= ", "python3-numpy", "python3 (>= "}, {"sdl"}},
      {"helixor-dev",
       {"include/helixor/core/constituents/case.h",
        "include/helixor/core/astro/detail/lunar_steps.h"},
       {data},
       {"sdl", "numpy"}},
  };
  if (SUITE_WINDOW_PACKAGE)
    packages.push_back({"helixor-window", {"lib/helixor/modules/window.so"}, {"libsdl2"}, {}});
  std::string all;
  for (const Package& p : packages) {
    SCOPED_TRACE(p.name);
    const std::string deb = work.file("pkg/" + p.name + "_" + SUITE_VERSION + "_" +
                                      (p.anyArchitecture ? "all" : arch) + ".deb");
    EXPECT_EQ(run("dpkg-deb -f " + deb + " Architecture").out,
              (p.anyArchitecture ? std::string("all") : arch) + "\n");
    EXPECT_EQ(run("dpkg-deb -f " + deb + " Package Version").out,
              "Package: " + p.name + "\nVersion: " + SUITE_VERSION + "\n");
    EXPECT_NE(run("dpkg-deb -I " + deb).out.find(" Description: "), std::string::npos);
    // The synopsis says what the package does for a user first.
    const std::string synopsis = run("dpkg-deb -f " + deb + " Description | head -1").out;
    if (p.name != "helixor-data") {
      EXPECT_EQ(synopsis.rfind("tide prediction", 0), 0u) << synopsis;
    }
    std::string depends = run("dpkg-deb -f " + deb + " Depends").out;
    for (const std::string& d : p.depends) EXPECT_NE(depends.find(d), std::string::npos) << depends;
    std::string lower = depends;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& d : p.notDepends)
      EXPECT_EQ(lower.find(d), std::string::npos) << depends;
    const std::string root = work.file("root-" + p.name);
    ASSERT_EQ(run("dpkg -x " + deb + " " + root).status, 0);
    std::vector<std::string> files = p.files;
    files.push_back("share/doc/" + p.name + "/copyright");
    files.push_back("share/doc/" + p.name + "/changelog.gz");
    for (const std::string& f : files)
      EXPECT_EQ(run("test -f " + root + "/usr/" + f).status, 0) << f;
    all += run("cd " + root + " && find . -type f").out;
  }
  // No file in two packages.
  EXPECT_EQ(run("printf '%s' '" + all + "' | sort | uniq -d").out, "");
  // The module is in its own package only; the headers in the -dev package only.
  EXPECT_EQ(
      run("cd " + work.file("root-helixor") + " && find . -name '*.h' -o -name 'helixor.cpython*'")
          .out,
      "");
}
