// home_test.cpp: which folder becomes the home, built as real folders in a temporary one: a folder
// counts only when its bin/ holds the five calculators, is not the installed programs' folder and
// may be written; otherwise the launcher makes the user's own home from an installed layout
// (<prefix>/bin, <prefix>/share/vorpane) under an XDG_DATA_HOME of the test's own, and never
// overwrites what is there on later starts.
#include "launcher/home.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <unistd.h>

#include "launcher/user_home.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

// The core takes UTF-8 std::strings; the test builds its folders with Qt.
std::string u8(const QString& s) {
    return s.toStdString();
}

const QStringList kFive{"calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"};
const QStringList kShippedBin{"prime.ini", "test1.ini", "test2.ini", "test3.ini", "test_batch.sh"};

class LauncherHome : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }

    void write(const QString& relative, const QByteArray& content, bool executable = false) {
        const QString file_path = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file_path).path()));
        QFile file(file_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (executable) {
            ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        }
    }

    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // <prefix>/bin with the launcher and the calculators, <prefix>/share/vorpane with the rest.
    void install(const QString& prefix) {
        write(prefix + "/bin/vorpane", "#!/bin/sh\n", true);
        for (const auto& name : kFive) {
            write(prefix + "/bin/" + name, "#!/bin/sh\necho " + name.toUtf8() + "\n", true);
        }
        for (const auto& name : kShippedBin) {
            write(prefix + "/share/vorpane/bin/" + name, "shipped " + name.toUtf8() + "\n",
                  name.endsWith(".sh"));
        }
        write(prefix + "/share/vorpane/doc/guide.md", "# guide\n");
        write(prefix + "/share/vorpane/md5/md5.txt", "digests\n");
    }

    QTemporaryDir root;
    FakeEnvironment environment;
};

TEST_F(LauncherHome, AFolderIsAHomeOnlyWhenItsBinHoldsTheFiveCalculators) {
    // Kinds of folder, each made under its own name.
    const std::map<QString, std::function<void(const QString&)>> kinds = {
        {"calculators",
         [&](const QString& f) {
             for (const auto& n : kFive) write(f + "/bin/" + n, "x", true);
         }},
        {"links",
         [&](const QString& f) {
             for (const auto& n : kFive) {
                 write("elsewhere/" + n, "x", true);
                 ASSERT_TRUE(QDir().mkpath(path(f + "/bin")));
                 ASSERT_TRUE(QFile::link(path("elsewhere/" + n), path(f + "/bin/" + n)));
             }
         }},
        {"empty-bin", [&](const QString& f) { ASSERT_TRUE(QDir().mkpath(path(f + "/bin"))); }},
        {"unrelated-bin",
         [&](const QString& f) {
             write(f + "/bin/mytool", "x", true);
             write(f + "/bin/old.chk", "x");
         }},
        {"four",
         [&](const QString& f) {
             for (const auto& n : kFive.mid(1)) write(f + "/bin/" + n, "x", true);
         }},
        {"not-executable",
         [&](const QString& f) {
             for (const auto& n : kFive) write(f + "/bin/" + n, "x");
         }},
        {"dangling-links",
         [&](const QString& f) {
             ASSERT_TRUE(QDir().mkpath(path(f + "/bin")));
             for (const auto& n : kFive) ASSERT_TRUE(QFile::link(path("gone/" + n), path(f + "/bin/" + n)));
         }},
        {"no-bin", [&](const QString& f) { ASSERT_TRUE(QDir().mkpath(path(f))); }},
    };
    for (const auto& [name, make] : kinds) make(name);
    install("usr");
    environment.variables["XDG_DATA_HOME"] = u8(path("data"));
    const QString user_home = path("data/vorpane");

    struct Case {
        QString current, program;
        QString want;  // the folder, or the user's home
    };
    const std::vector<Case> cases = {
        {"calculators", "links", path("calculators")},
        {"links", "calculators", path("links")},
        {"empty-bin", "calculators", path("calculators")},
        {"unrelated-bin", "calculators", path("calculators")},
        {"four", "links", path("links")},
        {"not-executable", "calculators", path("calculators")},
        {"dangling-links", "calculators", path("calculators")},
        {"no-bin", "calculators", path("calculators")},
        // Neither is a home: the installed launcher's own home for the user.
        {"unrelated-bin", "usr/bin", user_home},
        {"empty-bin", "usr/bin", user_home},
        {"no-bin", "usr/bin", user_home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.current + " / " + c.program));
        const HomeChoice choice = choose_home(u8(path(c.current)), u8(path(c.program)), environment);
        EXPECT_EQ(choice.failed, "");
        EXPECT_EQ(choice.folder, u8(c.want));
        EXPECT_TRUE(holds_calculators(choice.folder));
    }
    // The unrelated bin/ kept its files.
    EXPECT_EQ(read("unrelated-bin/bin/old.chk"), QByteArray("x"));
}

TEST_F(LauncherHome, UserHomeFolderFollowsXdgDataHome) {
    struct Case {
        std::map<std::string, std::string> variables;
        std::string want;
    };
    const std::vector<Case> cases = {
        {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/u"}}, "/x/data/vorpane"},
        {{{"HOME", "/u"}}, "/u/.local/share/vorpane"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/u"}}, "/u/.local/share/vorpane"},
        {{{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/u"}},
         "/u/.local/share/vorpane"},  // must be absolute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        FakeEnvironment env;
        env.variables = c.variables;
        EXPECT_EQ(user_home_folder(env), c.want);
    }
}

TEST_F(LauncherHome, TheUserHomeIsMadeOnceAndLaterStartsOnlyAddWhatIsMissing) {
    install("usr");
    const QString home = path("data/vorpane");
    ASSERT_EQ(make_user_home(u8(home), u8(path("usr/bin"))).folder, u8(home));

    for (const auto& name : kFive) {
        SCOPED_TRACE(u8(name));
        const QFileInfo link(home + "/bin/" + name);
        EXPECT_TRUE(link.isSymLink());
        EXPECT_EQ(link.symLinkTarget(), path("usr/bin/" + name));
    }
    for (const auto& name : kShippedBin) {
        SCOPED_TRACE(u8(name));
        EXPECT_EQ(read("data/vorpane/bin/" + name), "shipped " + name.toUtf8() + "\n");
        EXPECT_EQ(read("data/vorpane/bin/backup/" + name), "shipped " + name.toUtf8() + "\n");
        EXPECT_TRUE(QFileInfo(home + "/bin/" + name).isWritable());
    }
    EXPECT_TRUE(QFileInfo(home + "/bin/test_batch.sh").isExecutable());
    EXPECT_EQ(read("data/vorpane/doc/guide.md"), QByteArray("# guide\n"));
    EXPECT_EQ(read("data/vorpane/md5/md5.txt"), QByteArray("digests\n"));
    EXPECT_FALSE(QFileInfo::exists(home + "/vorpane"));  // the launcher itself stays where it is installed

    // The user edits, runs and deletes; the package moves one calculator's link target away.
    write("data/vorpane/bin/prime.ini", "threads=4\n");
    write("data/vorpane/bin/calvor.txt", "results\n");
    ASSERT_TRUE(QFile::remove(home + "/bin/test1.ini"));
    ASSERT_TRUE(QFile::remove(home + "/bin/backup/test2.ini"));
    ASSERT_TRUE(QFile::remove(home + "/bin/calvorl"));
    ASSERT_TRUE(QFile::link(path("old/calvorl"), home + "/bin/calvorl"));
    write("data/vorpane/bin/calvor_f", "my own build", true);

    ASSERT_EQ(make_user_home(u8(home), u8(path("usr/bin"))).folder, u8(home));
    EXPECT_EQ(read("data/vorpane/bin/prime.ini"), QByteArray("threads=4\n"));
    EXPECT_EQ(read("data/vorpane/bin/calvor.txt"), QByteArray("results\n"));
    EXPECT_EQ(read("data/vorpane/bin/test1.ini"), QByteArray("shipped test1.ini\n"));
    EXPECT_EQ(read("data/vorpane/bin/backup/test2.ini"), QByteArray("shipped test2.ini\n"));
    EXPECT_EQ(QFileInfo(home + "/bin/calvorl").symLinkTarget(), path("usr/bin/calvorl"));
    EXPECT_EQ(read("data/vorpane/bin/calvor_f"), QByteArray("my own build"));
}

TEST_F(LauncherHome, AMissingInstallationOrAHomeThatCannotBeMadeIsNamed) {
    install("usr");
    write("blocked", "a file where the data folder should be");
    install("nocalc");
    ASSERT_TRUE(QFile::remove(path("nocalc/bin/calvorh")));
    ASSERT_TRUE(QDir().mkpath(path("noshare/bin")));

    struct Case {
        const char* name;
        QString home, program;
        QString want_failed;
    };
    const std::vector<Case> cases = {
        {"no share folder", path("data/vorpane"), path("noshare/bin"), path("noshare/share/vorpane")},
        {"a calculator missing", path("data/vorpane"), path("nocalc/bin"), path("nocalc/bin")},
        {"home cannot be made", path("blocked/vorpane"), path("usr/bin"), path("blocked/vorpane")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HomeChoice choice = make_user_home(u8(c.home), u8(c.program));
        EXPECT_EQ(choice.failed, u8(c.want_failed));
        EXPECT_EQ(choice.folder, "");
    }
}

TEST_F(LauncherHome, AFolderWhoseBinIsTheProgramsFolderIsNoHomeHoweverItIsSpelled) {
    // A system's layout: the programs in sys/usr/bin and sys/bin a link to it, as / has on Debian.
    install("sys/usr");
    ASSERT_TRUE(QFile::link(QStringLiteral("usr/bin"), path("sys/bin")));
    ASSERT_TRUE(QFile::link(path("sys/usr"), path("alias")));
    // The user's home made earlier: links to those very programs, which keep it a home.
    ASSERT_EQ(make_user_home(u8(path("made")), u8(path("sys/usr/bin"))).folder, u8(path("made")));
    environment.variables["XDG_DATA_HOME"] = u8(path("data"));
    const QString user_home = path("data/vorpane");

    struct Case {
        const char* name;
        QString current, program;
        QString want;
    };
    const std::vector<Case> cases = {
        {"its bin/ a link to the programs' folder", "sys", "sys/usr/bin", user_home},
        {"the programs' folder itself", "sys/usr", "sys/usr/bin", user_home},
        {"the launcher found through another link", "sys", "alias/bin", user_home},
        {"a link to the prefix", "alias", "sys/usr/bin", user_home},
        {"a home of links to the programs", "made", "sys/usr/bin", path("made")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HomeChoice choice = choose_home(u8(path(c.current)), u8(path(c.program)), environment);
        EXPECT_EQ(choice.failed, "");
        EXPECT_EQ(choice.folder, u8(c.want));
    }
    // Only files of the user's home were made: the programs' folder holds what was installed.
    EXPECT_EQ(QDir(path("sys/usr/bin")).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), kFive.size() + 1);
}

TEST_F(LauncherHome, TheProbeDecidesOverSameFolderAndWriteRights) {
    for (const auto& name : kFive) write("h/bin/" + name, "x", true);
    const QString home = path("h");
    const QString bin = path("h/bin");
    struct Case {
        const char* name;
        bool same;                 // bin/ is the programs' folder
        std::set<QString> locked;  // folders the user may not write
        bool want;
    };
    const std::vector<Case> cases = {
        {"a home", false, {}, true},
        {"bin/ is the programs' folder", true, {}, false},
        {"bin/ may not be written", false, {bin}, false},
        {"the folder may not be written", false, {home}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderProbe probe{
            [&](const std::string& a, const std::string& b) {
                return c.same && a == u8(bin) && b == u8(path("usr/bin"));
            },
            [&](const std::string& folder) { return !c.locked.contains(QString::fromStdString(folder)); },
        };
        EXPECT_EQ(can_be_home(u8(home), u8(path("usr/bin")), probe), c.want);
    }
    // The root folder of a system whose /bin holds the calculators: never a home for the launcher
    // installed there, and the user's own home is made instead.
    install("usr");
    environment.variables["XDG_DATA_HOME"] = u8(path("data"));
    const FolderProbe root_probe{
        [&](const std::string& a, const std::string& b) { return a == u8(home + "/bin") && b == u8(path("usr/bin")); },
        [](const std::string&) { return true; },  // as root
    };
    EXPECT_EQ(choose_home(u8(home), u8(path("usr/bin")), environment, root_probe).folder, u8(path("data/vorpane")));
}

// The unprivileged user a root test becomes to see what write rights mean: nobody.
constexpr uid_t kNobody = 65534;

// Exits with 0 when `folder` can be a home for a user other than root, else 1; as root, after
// becoming nobody, since root may write everywhere.
[[noreturn]] void exit_with_home_check(const QString& folder, const QString& program_folder) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        std::_Exit(2);
    }
    std::_Exit(can_be_home(u8(folder), u8(program_folder), system_folder_probe()) ? 0 : 1);
}

TEST_F(LauncherHome, AFolderTheUserCannotWriteIsNoHome) {
    // Everyone may read and search the test's folders and run its calculators; only the modes of
    // each case's folder and bin/ differ.
    ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther));
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                     QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const auto read_only = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::ExeOther;
    struct Case {
        const char* name;
        QFileDevice::Permissions folder, bin;
        int want_status;  // 0: a home
    };
    const std::vector<Case> cases = {
        {"writable", all, all, 0},
        {"bin-read-only", all, read_only, 1},
        {"folder-read-only", read_only, all, 1},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the launcher's tests run Qt's threads
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(c.name);
        for (const auto& name : kFive) {
            write(QString::fromUtf8(c.name) + "/bin/" + name, "x");
            ASSERT_TRUE(QFile::setPermissions(folder + "/bin/" + name, read_only));
        }
        ASSERT_TRUE(QFile::setPermissions(folder + "/bin", c.bin));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        EXPECT_EXIT(exit_with_home_check(folder, path("usr/bin")), testing::ExitedWithCode(c.want_status), "");
    }
    // Writable again, so that the temporary folder can be removed.
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::setPermissions(path(c.name), all));
        ASSERT_TRUE(QFile::setPermissions(path(c.name) + "/bin", all));
    }
}

}  // namespace
}  // namespace vorpane::launcher::test
