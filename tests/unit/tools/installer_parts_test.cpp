// What vaskc writes around the archive: the manifest level of every installer, the engine carried
// in it (or beside it), read back through the format library as the setup program reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>

#include "package.h"
#include "pe_fixture.h"
#include "vask/format/archive.h"
#include "vask/format/manifest.h"
#include "vask/format/pe_image.h"

namespace vask::tools {
namespace {

namespace fs = std::filesystem;
using format::ExecutionLevel;

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture sets up a minimal host program with a manifest and an engine of known bytes, so that
// the results of a build can be compared with what went in.
class InstallerParts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name of the test is part of the path, so the tests of this fixture do not share files.
    dir = fs::temp_directory_path() /
          ("vask-parts-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fixture::PeFixture pe;
    // The host program starts at the administrator level, so the rows that expect another level
    // show that the build really changed the manifest.
    pe.resource = fixture::Manifest("requireAdministrator");
    ASSERT_TRUE(format::WriteBytesToFile((dir / "stub.exe").string(), fixture::BuildPe(pe)));
    engine.assign(50000, 'e');
    // The engine is filler apart from the MZ signature that starts a Windows executable.
    engine[0] = 'M', engine[1] = 'Z';
    fs::create_directories(dir / "dll");  // not where vaskc looks by itself
    ASSERT_TRUE(format::WriteBytesToFile((dir / "dll" / "VASK0132.dll").string(), engine));
  }
  void TearDown() override { fs::remove_all(dir); }

  // Each call rewrites the script and creates the output directory again, because some tests
  // delete that directory between cases. The settings it returns build successfully as they stand;
  // a test changes just the one it is about.
  BuildSettings Settings(const std::string& script) {
    std::ofstream(dir / "s.vsk") << script;
    BuildSettings s;
    s.script = (dir / "s.vsk").string();
    s.output = (dir / "out" / "SETUP.EXE").string();
    s.stub = (dir / "stub.exe").string();
    // The path is given explicitly, as the engine would not be found in this directory otherwise.
    s.engine = (dir / "dll" / "VASK0132.dll").string();
    s.verbosity = 0;
    fs::create_directories(dir / "out");
    return s;
  }

  fs::path dir;
  std::vector<std::uint8_t> engine;
};

TEST_F(InstallerParts, EveryInstallerAsksForTheLevelItsScriptNames) {
  const struct {
    const char* directive;
    ExecutionLevel level;
  } cases[] = {
      {"", ExecutionLevel::kRequireAdministrator},  // the default
      {"execution-level admin\n", ExecutionLevel::kRequireAdministrator},
      {"execution-level highest\n", ExecutionLevel::kHighestAvailable},
      {"execution-level user\n", ExecutionLevel::kAsInvoker},
      {"execution-level user\nvolume-size 200000\n", ExecutionLevel::kAsInvoker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directive);
    const auto written = Build(Settings(std::string(c.directive) + "exit\n"));
    ASSERT_FALSE(written.empty());
    // With volume-size the build may write several files. The first is the one that is started, so
    // its manifest is the one that counts.
    const std::vector<std::uint8_t> file = ReadAll(written.front());
    EXPECT_EQ(format::ReadExecutionLevel(file), c.level);
    // The host program given is left as it was.
    EXPECT_EQ(format::ReadExecutionLevel(ReadAll(dir / "stub.exe")), ExecutionLevel::kRequireAdministrator);
  }
}

TEST_F(InstallerParts, TheEngineTravelsInTheArchiveBesideItOrNotAtAll) {
  const struct {
    const char* name;
    EngineMode mode;
    bool carried, beside;
  } cases[] = {
      {"carried (the default)", EngineMode::kCarry, true, false},
      {"beside", EngineMode::kBeside, false, true},
      {"none", EngineMode::kNone, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the library written by the "beside" case would still be there when the "none"
    // case checks that it is absent.
    fs::remove_all(dir / "out");
    BuildSettings s = Settings("exit\n");
    s.engineMode = c.mode;
    Build(s);
    const std::vector<std::uint8_t> file = ReadAll(dir / "out" / "SETUP.EXE");
    // The file is read from its end: the trailer gives the archive's place, the archive's start
    // gives the header and script, and the header tells whether an engine follows.
    format::ArchiveTrailer t;
    ASSERT_TRUE(format::LocateTrailer(file, t));
    const auto archive = std::span(file).subspan(t.archiveOffset, t.archiveLength);
    format::ArchiveHeader h;
    std::vector<std::uint8_t> script;
    ASSERT_TRUE(format::ReadArchiveStart(archive, h, script));
    EXPECT_EQ(h.HasEngine(), c.carried);
    if (c.carried) {
      std::vector<std::uint8_t> dll;
      // The engine lies directly after the script and takes engineStoredSize bytes. Comparing the
      // expanded bytes with the originals shows that it survived the packing.
      ASSERT_TRUE(format::ReadEngineItem(archive.subspan(h.ScriptEnd(), h.engineStoredSize), h, dll));
      EXPECT_EQ(dll, engine);
    }
    EXPECT_EQ(fs::exists(dir / "out" / "VASK0132.dll"), c.beside);
  }
}

TEST_F(InstallerParts, ProblemsAreErrorsThatLeaveNothing) {
  const struct {
    const char* name;
    // The change is applied to settings that would otherwise build, so the error can only come
    // from it.
    std::function<void(BuildSettings&)> change;
    const char* message;
  } cases[] = {
      {"no engine found", [](BuildSettings& s) {
         // The path alone is not enough: the variable is overwritten too, so that an engine named
         // in the environment of the test run is not picked up.
         s.engine.clear();
         ::setenv("VASK_ENGINE", "", 1);
       }, "the engine VASK0132.dll was not found: give --engine PATH, or --no-engine"},
      {"engine too large", [&](BuildSettings& s) {
         // One byte above the limit is the smallest size that has to be refused.
         std::ofstream(dir / "big.dll", std::ios::binary) << std::string(format::kMaxEngineSize + 1, 'M');
         s.engine = (dir / "big.dll").string();
       }, "too large"},
      {"host program without manifest", [&](BuildSettings& s) {
         // Two bytes of signature are enough to get as far as the search for a manifest, which is
         // the error expected here.
         std::ofstream(dir / "plain.exe", std::ios::binary) << "MZ";
         s.stub = (dir / "plain.exe").string();
       }, "no application manifest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "out");
    BuildSettings s = Settings("exit\n");
    c.change(s);
    try {
      Build(s);
      ADD_FAILURE() << "built";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Settings has created this directory, so it exists even when the build fails at once, and
    // anything in it would be a leftover of the failed build.
    EXPECT_TRUE(fs::is_empty(dir / "out"));
  }
}

}  // namespace
}  // namespace vask::tools
