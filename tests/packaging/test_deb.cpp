// The Debian package made by CPack: its dependencies found by dpkg-shlibdeps, its files
// under /usr, and a scripted case of each program run from the unpacked package on the
// data in usr/share/helixor/data of the package it depends on, giving what the built
// program gives.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <vector>

#include "packaging.h"

using packaging_test::kBuild;
using packaging_test::kPrograms;
using packaging_test::run;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

#ifdef SUITE_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string architecture() {
  std::string arch = run("dpkg --print-architecture").out;
  if (!arch.empty() && arch.back() == '\n') arch.pop_back();
  return arch;
}

// A package of the suite made by cpack into `dir`: the data's for every architecture.
std::string debOf(const std::string& dir, const std::string& name) {
  return dir + "/" + name + "_" + SUITE_VERSION + "_" +
         (name == "helixor-data" ? std::string("all") : architecture()) + ".deb";
}

// The names of the packages a package depends on, without versions or alternatives' marks.
std::set<std::string> dependedOn(const std::string& deb) {
  std::set<std::string> names;
  std::istringstream field(run("dpkg-deb -f " + deb + " Depends").out);
  std::string item;
  while (std::getline(field, item, ',')) {
    std::istringstream words(item);
    std::string name;
    if (words >> name && name != "|") names.insert(name);
  }
  return names;
}

// The shared core's soname (libhelixor-core.so.MAJOR) and its package, named after it.
const std::string kMajor =
    std::string(SUITE_VERSION).substr(0, std::string(SUITE_VERSION).find('.'));
const std::string kSoname = "libhelixor-core.so." + kMajor;
const std::string kLibraryPackage = "libhelixor-core" + kMajor;

// Unpacks the package `name` of `dir` into `root` with the packages of the suite it needs,
// as apt installs them: its dependencies and theirs. Returns the packages unpacked.
std::set<std::string> unpackWithDependencies(const std::string& dir, const std::string& name,
                                             const std::string& root) {
  std::set<std::string> unpacked;
  std::vector<std::string> pending = {name};
  while (!pending.empty()) {
    const std::string next = pending.back();
    pending.pop_back();
    const std::string deb = debOf(dir, next);
    if (unpacked.count(next) || run("test -f " + deb).status != 0) continue;
    EXPECT_EQ(run("dpkg -x " + deb + " " + root).status, 0) << deb;
    unpacked.insert(next);
    for (const std::string& d : dependedOn(deb)) pending.push_back(d);
  }
  return unpacked;
}

// lintian's errors and warnings of a package (the informational tags are advice).
std::string lintianComplaints(const std::string& deb) {
  std::string report =
      testing_support::runCommand("lintian --tag-display-limit 0 " + deb + " 2>/dev/null").out;
  std::istringstream lines(report);
  std::string complaints, line;
  while (std::getline(lines, line))
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) complaints += line + "\n";
  return complaints;
}

}  // namespace

TEST(DebianPackage, UnpacksAndRunsFromUsr) {
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
    if (!packaging_test::have(tool)) GTEST_SKIP() << tool << " is not installed";
  TempDir work;
  testing_support::CommandResult made =
      run("cd " + kBuild + " && cpack -G DEB -B " + work.file("pkg"));
  ASSERT_EQ(made.status, 0) << made.out;
  const std::string package = debOf(work.file("pkg"), "helixor");
  const std::string dataPackage = debOf(work.file("pkg"), "helixor-data");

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

  // Installed as apt installs it: with the packages it depends on (the data, and the
  // shared core's run-time file in a shared build), and those alone.
  std::set<std::string> expected = {"helixor", "helixor-data"};
  if (SUITE_SHARED_CORE) expected.insert(kLibraryPackage);
  EXPECT_EQ(unpackWithDependencies(work.file("pkg"), "helixor", work.file("root")), expected);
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
// and what the window back end needs comes with its own package; a shared core's run-time
// file is in a library package of its own, which what runs on it depends on. Each package
// depends on what it needs alone (the module not on the programs) and is lintian clean.
TEST(DebianPackage, EachPackageHoldsItsOwnFilesAndDependencies) {
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
    if (!packaging_test::have(tool)) GTEST_SKIP() << tool << " is not installed";
  TempDir work;
  ASSERT_EQ(run("cd " + kBuild + " && cpack -G DEB -B " + work.file("pkg")).status, 0);
  const std::string arch = architecture();
  struct Package {
    std::string name;
    std::vector<std::string> files;  // under usr/
    std::vector<std::string> depends, notDepends;
    bool anyArchitecture = false;            // Architecture: all
    std::vector<std::string> links = {};     // symbolic links under usr/
    std::vector<std::string> notNamed = {};  // packages it must not depend on
  };
  // The data (read by the programs, the module and any program built on the library) in a
  // package of its own that the others depend on; a shared core's run-time file likewise.
  const std::string data = "helixor-data (= " + std::string(SUITE_VERSION) + ")";
  const std::string library = kLibraryPackage + " (= " + std::string(SUITE_VERSION) + ")";
  const std::string libDir = SUITE_LIB_DIR;
  std::vector<std::string> ownLibrary;  // what needs the shared core depends on its package
  if (SUITE_SHARED_CORE) ownLibrary.push_back(library);
  auto with = [](std::vector<std::string> list, const std::vector<std::string>& more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
  };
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
       with({data, "libc6", "libcairo2", "console-setup-linux", "libdate-tz", "tzdata", "libtcd0"},
            ownLibrary),
       {"sdl", "numpy", "python"}},
      {"helixor-data",
       {"share/helixor/data/TIDE3X.DAT", "share/helixor/data/TIDE3Y.DAT",
        "share/helixor/data/constituents-library.txt", "share/helixor/stations/brest.json"},
       {},
       {"lib", "helixor"},
       true},
      // The module needs the data, NumPy and its Python, not the programs.
      {"python3-helixor",
       {},
       with({data, "python3-numpy", "python3 (>= ", "libtcd0"}, ownLibrary),
       {"sdl", "ncurses", "cairo"},
       false,
       {},
       {"helixor", "helixor-window"}},
      // The headers with the static library, or with the shared one's link name.
      {"helixor-dev",
       with({"include/helixor/core/constituents/case.h",
             "include/helixor/core/astro/detail/lunar_steps.h",
             libDir + "/cmake/helixor/helixorConfig.cmake", libDir + "/pkgconfig/helixor.pc"},
            SUITE_SHARED_CORE ? std::vector<std::string>{}
                              : std::vector<std::string>{libDir + "/libhelixor-core.a"}),
       with({data}, ownLibrary),
       {"sdl", "numpy"},
       false,
       SUITE_SHARED_CORE ? std::vector<std::string>{libDir + "/libhelixor-core.so"}
                         : std::vector<std::string>{},
       {"helixor", "python3-helixor"}},
  };
  if (SUITE_SHARED_CORE)
    packages.push_back({kLibraryPackage,
                        {libDir + "/libhelixor-core.so." + std::string(SUITE_VERSION)},
                        {"libc6", "libstdc++6"},
                        {"helixor", "sdl", "numpy", "python", "ncurses", "cairo"},
                        false,
                        {libDir + "/" + kSoname},
                        {"helixor", "python3-helixor"}});
  if (SUITE_WINDOW_PACKAGE)
    packages.push_back({"helixor-window", {"lib/helixor/modules/window.so"}, {"libsdl2"}, {}});
  // The service's server library and its unit, which nothing enables.
  packages.push_back({"helixor-web",
                      {"lib/helixor/modules/http.so", "lib/systemd/system/helixor-web.service"},
                      {"helixor (= " + std::string(SUITE_VERSION) + ")", "libcpp-httplib"},
                      {"sdl", "numpy", "python"}});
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
    // The programs and the module read a national service's harmonics files where Debian's
    // xtide-data installs them.
    if (p.name == "helixor" || p.name == "python3-helixor") {
      EXPECT_EQ(run("dpkg-deb -f " + deb + " Suggests").out, "xtide-data\n");
    }
    std::string lower = depends;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& d : p.notDepends)
      EXPECT_EQ(lower.find(d), std::string::npos) << depends;
    const std::set<std::string> names = dependedOn(deb);
    for (const std::string& d : p.notNamed) EXPECT_EQ(names.count(d), 0u) << depends;
    // A sanitized build's module finds the sanitizer's runtime by a search path of its own:
    // such packages are for the tests, not for users, and lintian judges those of the plain
    // builds.
    if (packaging_test::have("lintian") && !kSanitized) {
      EXPECT_EQ(lintianComplaints(deb), "");
    }
    const std::string root = work.file("root-" + p.name);
    ASSERT_EQ(run("dpkg -x " + deb + " " + root).status, 0);
    std::vector<std::string> files = p.files;
    files.push_back("share/doc/" + p.name + "/copyright");
    files.push_back("share/doc/" + p.name + "/changelog.gz");
    for (const std::string& f : files)
      EXPECT_EQ(run("test -f " + root + "/usr/" + f + " && test ! -L " + root + "/usr/" + f).status,
                0)
          << f;
    for (const std::string& l : p.links)
      EXPECT_EQ(run("test -L " + root + "/usr/" + l).status, 0) << l;
    all += run("cd " + root + " && find . -type f").out;
  }
  // The shared core's run-time file in its own package alone, named after its soname, which
  // its shlibs file gives to dpkg-shlibdeps; a static build has no such package.
  EXPECT_EQ(run("cd " + work.file("root-helixor") + " && find . -name 'libhelixor-core*'").out, "");
  const std::string libraryDeb = debOf(work.file("pkg"), kLibraryPackage);
  if (SUITE_SHARED_CORE) {
    EXPECT_EQ(run("dpkg-deb -f " + libraryDeb + " Section").out, "libs\n");
    EXPECT_EQ(run("dpkg-deb -I " + libraryDeb + " shlibs").out,
              "libhelixor-core " + kMajor + " " + kLibraryPackage + " (= " + SUITE_VERSION + ")\n");
    EXPECT_EQ(run("readelf -d " + work.file("root-" + kLibraryPackage) + "/usr/" + libDir + "/" +
                  kSoname + " | grep -o 'Library soname: .*'")
                  .out,
              "Library soname: [" + kSoname + "]\n");
  } else {
    EXPECT_NE(run("test -e " + libraryDeb).status, 0);
    EXPECT_EQ(run("cd " + work.file("pkg") + " && ls *.deb | grep '^libhelixor-core'").out, "");
  }
  // The unit serves the loopback from the sample station of helixor-data, and no maintainer
  // script of the package enables or starts it.
  const std::string web = work.file("root-helixor-web");
  const std::string unit = readFile(web + "/usr/lib/systemd/system/helixor-web.service");
  EXPECT_NE(unit.find("ExecStart=/usr/bin/helixor serve --listen 127.0.0.1:"), std::string::npos)
      << unit;
  EXPECT_NE(unit.find("--catalogue /usr/share/helixor/stations/brest.json"), std::string::npos);
  EXPECT_EQ(
      run("test -f " + work.file("root-helixor-data") + "/usr/share/helixor/stations/brest.json")
          .status,
      0);
  EXPECT_EQ(run("dpkg-deb --ctrl-tarfile " + debOf(work.file("pkg"), "helixor-web") +
                " | tar -t | grep -E 'postinst|preinst|prerm|postrm'")
                .out,
            "");
  // No file in two packages.
  EXPECT_EQ(run("printf '%s' '" + all + "' | sort | uniq -d").out, "");
  // The module is in its own package only; the headers in the -dev package only.
  EXPECT_EQ(
      run("cd " + work.file("root-helixor") + " && find . -name '*.h' -o -name 'helixor.cpython*'")
          .out,
      "");
}

// The module's package installed with what it depends on and nothing else, as apt installs
// it on a machine without the programs: the module found under usr/lib/python3, reading the
// data of helixor-data (and running on the shared core's package in a shared build), gives
// what the built module gives.
TEST(DebianPackage, ModuleRunsWithoutTheProgramsPackage) {
  if (!SUITE_PYTHON_MODULE) GTEST_SKIP() << "the Python module is not built";
  // A sanitized module loads in a Python that preloads the sanitizer's runtime, which a
  // user's Python does not: the packages are checked in the plain builds.
  if (kSanitized) GTEST_SKIP() << "the sanitized module needs its runtime preloaded";
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
    if (!packaging_test::have(tool)) GTEST_SKIP() << tool << " is not installed";
  TempDir work;
  ASSERT_EQ(run("cd " + kBuild + " && cpack -G DEB -B " + work.file("pkg")).status, 0);
  std::set<std::string> expected = {"python3-helixor", "helixor-data"};
  if (SUITE_SHARED_CORE) expected.insert(kLibraryPackage);
  EXPECT_EQ(unpackWithDependencies(work.file("pkg"), "python3-helixor", work.file("root")),
            expected);
  const std::string usr = work.file("root/usr");
  // A day of Brest's hourly heights from the sample station file, and the arguments of a
  // month at 53.5 degrees north, both from the installed data.
  work.write("run.py",
             "import sys\n"
             "import numpy as np\n"
             "import helixor\n"
             "print(helixor.__file__.startswith(sys.argv[2]))\n"
             "station = helixor.read_station(sys.argv[1])\n"
             "hours = np.arange('2025-01-01T00', '2025-01-02T00', dtype='datetime64[h]')\n"
             "print(helixor.predict(station, hours).tolist())\n"
             "month = helixor.arguments('2025/01/01', '2025/01/31', latitude=53.5)\n"
             "print(list(month['name']), month['v0_plus_u'].tolist(), month['f'].tolist())\n");
  const std::string station = usr + "/share/helixor/stations/brest.json";
  const std::string script = work.file("run.py") + " " + station + " ";
  const std::string python = std::string("cd ") + work.path() + " && env -u PYTHONPATH " +
                             "PYTHONDONTWRITEBYTECODE=1 PYTHONNOUSERSITE=1 ";
  testing_support::CommandResult packaged =
      run(python + "PYTHONPATH=" + usr + "/lib/python3/dist-packages " + SUITE_PYTHON + " " +
          script + usr + "/lib/python3/dist-packages/helixor/");
  testing_support::CommandResult built = run(python + "PYTHONPATH=" + kBuild + "/python " +
                                             SUITE_PYTHON + " " + script + kBuild + "/python/");
  // A shared core's module loads the unpacked library, not the build tree's.
  if (SUITE_SHARED_CORE) {
    EXPECT_EQ(run("realpath -s $(ldd " + usr + "/lib/python3/dist-packages/helixor/_helixor.*.so" +
                  " | sed -n 's/.*" + kSoname + " => \\([^ ]*\\).*/\\1/p')")
                  .out,
              usr + "/" + SUITE_LIB_DIR + "/" + kSoname + "\n");
  }
  ASSERT_EQ(packaged.status, 0) << packaged.out;
  ASSERT_EQ(built.status, 0) << built.out;
  EXPECT_EQ(packaged.out.substr(0, 5), "True\n") << packaged.out;
  EXPECT_EQ(packaged.out, built.out);
}
