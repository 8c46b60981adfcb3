// windows_home_test.cpp: the home rule of the Windows launcher, on real folders in a temporary one
// (joined with this system's separator, as std::filesystem does on Windows with its own): a folder
// whose bin\ holds the five .exe files and may be written is the home; else the user's own home under
// %LOCALAPPDATA%\Vorpane is made from the installed layout (bin\ with the calculators, the folder
// bin\backup\ with the shipped files, doc\, md5\) and later starts only add what is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "launcher/home.hpp"
#include "launcher/user_home.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

namespace fs = std::filesystem;

// A bin folder is a home only with all five of these, each with the .exe suffix; the user's home
// never gets copies of them.
const std::vector<std::string> kExes{"calvor.exe", "calvor_f.exe", "calvorh.exe", "calvorh_f.exe", "calvorl.exe"};
// Shipped under bin\backup in an installation; in the user's home each one is put into both bin
// and bin\backup.
const std::vector<std::string> kShipped{"prime.ini", "test1.ini", "test2.ini", "test3.ini", "test_batch.bat"};

class LauncherWindowsHome : public ::testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps parallel runs apart; create_directories returns false when the
        // folder already exists, so a clash fails here rather than mixing files.
        root = fs::temp_directory_path() / ("vorpane-windows-home-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directories(root));
    }
    void TearDown() override {
        // The error_code overload keeps a cleanup failure from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string path(const std::string& relative) const { return (root / relative).string(); }

    void write(const std::string& relative, const std::string& content) const {
        // Parents are made first, so any nesting such as "Local/Vorpane/bin/x" can be written in
        // one call.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << content;
    }

    std::string read(const std::string& relative) const {
        std::ifstream file(root / relative, std::ios::binary);
        // "<missing>" cannot equal any content this fixture writes, so an absent file never passes
        // as an empty or expected one.
        if (!file) {
            return "<missing>";
        }
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // An installation in `folder`, laid out like the build's home folder.
    void install(const std::string& folder) const {
        // The launcher sits beside bin; the user-home test checks that it is not copied into the
        // home.
        write(folder + "/Vorpane.exe", "launcher");
        for (const auto& name : kExes) write(folder + "/bin/" + name, "program " + name);
        for (const auto& name : kShipped) write(folder + "/bin/backup/" + name, "shipped " + name);
        write(folder + "/doc/guide.md", "# guide\n");
        write(folder + "/md5/md5.txt", "digests\n");
    }

    // Write rights as the test decides them; two folders are one when their paths are.
    FolderProbe probe(std::set<std::string> locked = {}) const {
        // Write rights are checked against the exact strings in locked, so a locked bin must be
        // spelled as it is asked for, such as program + "/bin".
        return FolderProbe{[](const std::string& a, const std::string& b) { return same_folder(a, b); },
                           [locked](const std::string& folder) { return !locked.contains(folder); }};
    }

    fs::path root;
};

TEST_F(LauncherWindowsHome, TheUserHomeFolderFollowsLocalAppData) {
    struct Case {
        std::map<std::string, std::string> variables;
        std::string want;
    };
    // In order: LOCALAPPDATA used as given; only USERPROFILE, with AppData\Local added; a relative
    // LOCALAPPDATA passed over for USERPROFILE; a UNC path whose trailing backslash is not
    // doubled; and no usable variable, which gives "".
    const std::vector<Case> cases = {
        {{{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}, {"USERPROFILE", "C:\\Users\\u"}},
         "C:\\Users\\u\\AppData\\Local\\Vorpane"},
        {{{"USERPROFILE", "C:\\Users\\u"}}, "C:\\Users\\u\\AppData\\Local\\Vorpane"},
        {{{"LOCALAPPDATA", "relative"}, {"USERPROFILE", "D:\\profiles\\u"}},
         "D:\\profiles\\u\\AppData\\Local\\Vorpane"},
        {{{"LOCALAPPDATA", "\\\\server\\u\\Local\\"}}, "\\\\server\\u\\Local\\Vorpane"},
        {{{"HOME", "/home/u"}}, ""},  // nothing to make it in: the launcher says so
    };
    for (const auto& c : cases) {
        // Traced by the expected folder, since these cases have no names.
        SCOPED_TRACE(c.want);
        FakeEnvironment environment;
        environment.variables = c.variables;
        EXPECT_EQ(windows_user_home_folder(environment), c.want);
    }
}

TEST_F(LauncherWindowsHome, AFolderIsAHomeWhenItsBinHoldsTheFiveProgramsAndMayBeWritten) {
    install("build");
    install("Program Files/Vorpane");
    // Only the five programs and no backup, doc or md5 folders, which is still enough to make it a
    // home.
    for (const auto& name : kExes) write("unzipped/bin/" + name, "x");
    for (const auto& name : kExes) write("four/bin/" + name, "x");
    // Without calvorh.exe, four programs remain, and that is not a home.
    fs::remove(root / "four/bin/calvorh.exe");
    for (const auto& name : {"calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"})
        write("posix/bin/" + std::string(name), "x");
    // An empty folder to start in, so the choice must come from the program folder or the user's
    // home.
    fs::create_directories(root / "documents");
    const std::string program = path("Program Files/Vorpane");
    FakeEnvironment environment;
    environment.variables["LOCALAPPDATA"] = path("Local");
    // Built with a backslash even though path() joins with this system's separator, because the
    // user's home is spelled the Windows way.
    const std::string user_home = path("Local") + "\\Vorpane";

    struct Case {
        const char* name;
        std::string current, program;
        std::set<std::string> locked;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"started in a home", path("unzipped"), program, {path("Program Files/Vorpane")}, path("unzipped")},
        {"the build's home, started from anywhere", path("documents"), path("build"), {}, path("build")},
        {"four programs are no home", path("four"), program, {program}, user_home},
        {"programs without .exe are no home here", path("posix"), program, {program}, user_home},
        {"the installation may not be written", path("documents"), program, {program}, user_home},
        {"nor its bin\\", path("documents"), program, {program + "/bin"}, user_home},
        {"a home whose bin\\ may not be written",
         path("unzipped"),
         program,
         {path("unzipped/bin"), program},
         user_home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case also expects no failure, since the user's home can always be made as a
        // fallback here.
        const HomeChoice choice = choose_home(c.current, c.program, environment, probe(c.locked), kWindows);
        EXPECT_EQ(choice.failed, "");
        EXPECT_EQ(choice.folder, c.want);
        // Only the user's home runs the installed programs from where they are.
        EXPECT_EQ(choice.programs, c.want == user_home ? (fs::path(program) / "bin").string() : "");
    }
}

// The user's home gets the shipped files, doc and md5 from the installation; a second call copies
// only what is missing and leaves the user's edits alone.
TEST_F(LauncherWindowsHome, TheUserHomeIsMadeOnceAndLaterStartsOnlyAddWhatIsMissing) {
    install("Program Files/Vorpane");
    const std::string program = path("Program Files/Vorpane");
    const std::string home = path("Local/Vorpane");
    ASSERT_EQ(make_windows_user_home(home, program).folder, home);
    for (const auto& name : kShipped) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read("Local/Vorpane/bin/" + name), "shipped " + name);
        EXPECT_EQ(read("Local/Vorpane/bin/backup/" + name), "shipped " + name);
    }
    for (const auto& name : kExes) {
        // The calculators stay in the installation's bin, which HomeChoice::programs points at.
        EXPECT_FALSE(fs::exists(root / "Local/Vorpane/bin" / name)) << name;  // run from the installation
    }
    EXPECT_EQ(read("Local/Vorpane/doc/guide.md"), "# guide\n");
    EXPECT_EQ(read("Local/Vorpane/md5/md5.txt"), "digests\n");
    EXPECT_FALSE(fs::exists(root / "Local/Vorpane/Vorpane.exe"));

    // The user edits, runs and deletes.
    write("Local/Vorpane/bin/prime.ini", "threads=4\n");
    // A file the installation never had must outlive the second call.
    write("Local/Vorpane/bin/calvor.txt", "results\n");
    // Removed from both bin and bin\backup, so the second call has to restore each one from the
    // installation.
    fs::remove(root / "Local/Vorpane/bin/test1.ini");
    fs::remove(root / "Local/Vorpane/bin/backup/test2.ini");

    ASSERT_EQ(make_windows_user_home(home, program).folder, home);
    // The edited prime.ini is kept, so existing files are never overwritten with the shipped copy.
    EXPECT_EQ(read("Local/Vorpane/bin/prime.ini"), "threads=4\n");
    EXPECT_EQ(read("Local/Vorpane/bin/calvor.txt"), "results\n");
    EXPECT_EQ(read("Local/Vorpane/bin/test1.ini"), "shipped test1.ini");
    EXPECT_EQ(read("Local/Vorpane/bin/backup/test2.ini"), "shipped test2.ini");
}

TEST_F(LauncherWindowsHome, AMissingInstallationOrAHomeThatCannotBeMadeIsNamed) {
    install("full");
    install("nobackup");
    // With the shipped files gone, the failure names the backup folder that should hold them.
    fs::remove_all(root / "nobackup/bin/backup");
    install("noprogram");
    fs::remove(root / "noprogram/bin/calvorl.exe");
    // A plain file stands where a folder is needed, so making blocked/Vorpane/bin fails and that
    // path is named.
    write("blocked", "a file where the home's folder should be");
    struct Case {
        const char* name;
        std::string home, program;
        std::string want_failed;
    };
    const std::vector<Case> cases = {
        {"no shipped files", path("Local/Vorpane"), path("nobackup"), (root / "nobackup/bin/backup").string()},
        {"a calculator missing", path("Local/Vorpane"), path("noprogram"), (root / "noprogram/bin").string()},
        {"no folder for the home", "", path("full"), "%LOCALAPPDATA%"},
        {"the home cannot be made", path("blocked/Vorpane"), path("full"), (root / "blocked/Vorpane/bin").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HomeChoice choice = make_windows_user_home(c.home, c.program);
        EXPECT_EQ(choice.failed, c.want_failed);
        // On every failure no folder is chosen, so the caller cannot run from a home that was half
        // made.
        EXPECT_EQ(choice.folder, "");
    }
}

}  // namespace
}  // namespace vorpane::launcher::test
