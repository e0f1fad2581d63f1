// A packager's machine has the run-time packages only: a plain Release
// configure must then succeed, leave out the tests and the benchmarks that
// need GoogleTest, Google Benchmark or FFTW, and say so. The test hides
// those packages from CMake alone, never from the machine: find_package is
// switched off for GTest and benchmark (CMAKE_DISABLE_FIND_PACKAGE_*), and
// pkg-config searches a scratch folder of links to every .pc file of the
// machine except FFTW's, Benchmark's and GoogleTest's (PKG_CONFIG_LIBDIR).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/package/package_support.h"

namespace fs = std::filesystem;
using namespace lvpkg;

namespace {

class PackagerConfigure : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("pkg-config")) GTEST_SKIP() << "pkg-config is not installed";
        char pattern[] = "/tmp/lv-packager-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        fs::create_directory(scratch + "/pc");
        const Result path = run("pkg-config --variable pc_path pkg-config");
        ASSERT_EQ(path.status, 0) << path.output;
        std::string dirs = lines(path.output).at(0) + ":";
        for (size_t at = 0, colon; (colon = dirs.find(':', at)) != std::string::npos; at = colon + 1) {
            const std::string dir = dirs.substr(at, colon - at);
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(dir, error)) {
                const std::string name = entry.path().filename().string();
                if (entry.path().extension() != ".pc" || name.rfind("fftw3", 0) == 0 ||
                    name.rfind("benchmark", 0) == 0 || name.rfind("gtest", 0) == 0 || name.rfind("gmock", 0) == 0 ||
                    fs::exists(scratch + "/pc/" + name))
                    continue;
                fs::create_symlink(entry.path(), scratch + "/pc/" + name);
            }
        }
    }
    void TearDown() override {
        if (!scratch.empty()) fs::remove_all(scratch);
    }

    // Configures the source tree into a new folder; the extra options
    // follow the plain Release ones.
    Result configure(const std::string& name, const std::string& options) {
        return run("PKG_CONFIG_LIBDIR=" + scratch + "/pc " LV_CMAKE " -S " LV_SOURCE_DIR " -B " + scratch + "/" +
                   name + " -G '" LV_GENERATOR "' -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
                   " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON " + options);
    }

    std::string scratch;
};

TEST_F(PackagerConfigure, WithoutTheTestPackagesLeavesOutTestsAndTheirBenchmarksAndSaysSo) {
    ASSERT_EQ(run("PKG_CONFIG_LIBDIR=" + scratch + "/pc pkg-config --exists fftw3f").status, 1)
        << "FFTW is still visible to pkg-config";
    const Result plain = configure("plain", "");
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("Leaving out the tests: libgtest-dev libgmock-dev not installed"), std::string::npos)
        << plain.output;
    EXPECT_NE(plain.output.find("Leaving out the transform benchmark (bench_fourier): libbenchmark-dev "
                                "libfftw3-dev not installed"),
              std::string::npos)
        << plain.output;
    // The programs and the package data are built; nothing that needs the
    // hidden packages is.
    const std::string ninja = readFile(scratch + "/plain/build.ninja");
    const std::string make = readFile(scratch + "/plain/Makefile");
    const std::string rules = ninja + make;
    for (const char* target : {"lumivexor", "lumivexor-window", "lv_install_data", "bench_devices"})
        EXPECT_NE(rules.find(std::string(target) + ":"), std::string::npos) << target;
    for (const char* target : {"bench_fourier:", "test_fourier:", "package_test:"})
        EXPECT_EQ(rules.find(target), std::string::npos) << target;
    EXPECT_FALSE(fs::exists(scratch + "/plain/CTestTestfile.cmake")) << "tests enabled without GoogleTest";

    // Asked for by name, they are required.
    const Result tests = configure("tests", "-DLV_BUILD_TESTS=ON -DLV_BUILD_BENCH=OFF");
    EXPECT_NE(tests.status, 0) << tests.output;
    const Result bench = configure("bench", "-DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=ON");
    EXPECT_NE(bench.status, 0) << bench.output;
    // Switched off, without a notice.
    const Result off = configure("off", "-DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=OFF");
    EXPECT_EQ(off.status, 0) << off.output;
    EXPECT_EQ(off.output.find("Leaving out"), std::string::npos) << off.output;
}

}  // namespace
