// home_test.cpp: which folder becomes the home, built as real folders in a temporary one: a folder
// counts only when its bin/ holds the five calculators; otherwise the launcher makes the user's own
// home from an installed layout (<prefix>/bin, <prefix>/share/vorpane) under an XDG_DATA_HOME of the
// test's own, and never overwrites what is there on later starts.
#include "launcher/home.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "launcher/user_home.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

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
    environment.variables["XDG_DATA_HOME"] = path("data");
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
        SCOPED_TRACE(text(c.current + " / " + c.program));
        const HomeChoice choice = choose_home(path(c.current), path(c.program), environment);
        EXPECT_EQ(choice.failed, QString());
        EXPECT_EQ(choice.folder, c.want);
        EXPECT_TRUE(holds_calculators(choice.folder));
    }
    // The unrelated bin/ kept its files.
    EXPECT_EQ(read("unrelated-bin/bin/old.chk"), QByteArray("x"));
}

TEST_F(LauncherHome, UserHomeFolderFollowsXdgDataHome) {
    struct Case {
        std::map<std::string, QString> variables;
        QString want;
    };
    const std::vector<Case> cases = {
        {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/u"}}, "/x/data/vorpane"},
        {{{"HOME", "/u"}}, "/u/.local/share/vorpane"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/u"}}, "/u/.local/share/vorpane"},
        {{{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/u"}},
         "/u/.local/share/vorpane"},  // must be absolute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text(c.want));
        FakeEnvironment env;
        env.variables = c.variables;
        EXPECT_EQ(user_home_folder(env), c.want);
    }
}

TEST_F(LauncherHome, TheUserHomeIsMadeOnceAndLaterStartsOnlyAddWhatIsMissing) {
    install("usr");
    const QString home = path("data/vorpane");
    ASSERT_EQ(make_user_home(home, path("usr/bin")).folder, home);

    for (const auto& name : kFive) {
        SCOPED_TRACE(text(name));
        const QFileInfo link(home + "/bin/" + name);
        EXPECT_TRUE(link.isSymLink());
        EXPECT_EQ(link.symLinkTarget(), path("usr/bin/" + name));
    }
    for (const auto& name : kShippedBin) {
        SCOPED_TRACE(text(name));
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

    ASSERT_EQ(make_user_home(home, path("usr/bin")).folder, home);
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
        const HomeChoice choice = make_user_home(c.home, c.program);
        EXPECT_EQ(choice.failed, c.want_failed);
        EXPECT_EQ(choice.folder, QString());
    }
}

}  // namespace
}  // namespace vorpane::launcher::test
