// user_home.cpp: only what is missing is made, so a start never undoes what the user changed; the
// shipped files stay available in bin/backup/ for 默认设置.
#include "launcher/user_home.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "launcher/qstr.hpp"

namespace vorpane::launcher {
namespace {

// Copies every file of `from_folder` (and its subfolders) that `to_folder` lacks; the copies are the
// user's to edit, whatever the installed files' permissions. False names `to_folder` as failed.
bool copy_missing(const QString& from_folder, const QString& to_folder) {
    if (!QDir().mkpath(to_folder)) {
        return false;
    }
    const QDir from_dir(from_folder);
    for (const QFileInfo& entry : from_dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to_folder).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copy_missing(entry.filePath(), target)) {
                return false;
            }
            continue;
        }
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
            continue;
        }
        if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
        QFile copy(target);
        if (!copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner)) {
            return false;
        }
    }
    return true;
}

// A link to each calculator; one that points nowhere (the package moved) is made again.
bool link_missing(const QString& program_folder, const QString& bin) {
    for (auto name : kCalculators) {
        const QString link = QDir(bin).filePath(qstr(name));
        const QFileInfo existing(link);
        if (existing.isSymLink() && !existing.exists() && !QFile::remove(link)) {
            return false;
        }
        if (QFileInfo(link).exists()) {
            continue;  // a working link, or a program the user put there
        }
        if (!QFile::link(QDir(program_folder).filePath(qstr(name)), link)) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString user_home_folder(const Environment& environment) {
    QString data = environment.variable("XDG_DATA_HOME").value_or(QString());
    if (data.isEmpty() || QDir::isRelativePath(data)) {
        const QString user = environment.variable("HOME").value_or(QDir::homePath());
        data = QDir(user).filePath(QStringLiteral(".local/share"));
    }
    return QDir::cleanPath(QDir(data).filePath(QStringLiteral("vorpane")));
}

QString installed_share_folder(const QString& program_folder) {
    return QDir::cleanPath(QDir(program_folder).filePath(QStringLiteral("../share/vorpane")));
}

HomeChoice make_user_home(const QString& home, const QString& program_folder) {
    const QString share = installed_share_folder(program_folder);
    const QString shipped_bin = QDir(share).filePath(QStringLiteral("bin"));
    if (!QFileInfo(shipped_bin).isDir()) {
        return HomeChoice{{}, share};
    }
    if (!calculators_in(program_folder)) {
        return HomeChoice{{}, QDir::cleanPath(program_folder)};
    }
    const QString bin = QDir(home).filePath(QStringLiteral("bin"));
    const QString backup = QDir(bin).filePath(QStringLiteral("backup"));
    if (!QDir().mkpath(backup)) {
        return HomeChoice{{}, home};
    }
    if (!link_missing(program_folder, bin) || !copy_missing(shipped_bin, bin)) {
        return HomeChoice{{}, bin};
    }
    if (!copy_missing(shipped_bin, backup)) {
        return HomeChoice{{}, backup};
    }
    for (const QString& sub : {QStringLiteral("doc"), QStringLiteral("md5")}) {
        const QString shipped = QDir(share).filePath(sub);
        if (QFileInfo(shipped).isDir() && !copy_missing(shipped, QDir(home).filePath(sub))) {
            return HomeChoice{{}, QDir(home).filePath(sub)};
        }
    }
    return HomeChoice{home, {}};
}

}  // namespace vorpane::launcher
