#include "testenvironment.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <unistd.h>

namespace {

const char *const FolderVariables[][2] = {
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_CACHE_HOME", ".cache"},
    {"XDG_RUNTIME_DIR", "runtime"},
};

} // namespace

static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

TestEnvironment::TestEnvironment() : m_dir(QDir::tempPath() + QLatin1String("/khtest-XXXXXX"))
{
    const QProcessEnvironment env = isolatedEnvironment(m_dir.path());
    for (const QString &name : env.keys())
        qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
    initResources();
}

QString TestEnvironment::home() const
{
    return m_dir.path() + QLatin1String("/home");
}

QProcessEnvironment TestEnvironment::isolatedEnvironment(const QString &root)
{
    QProcessEnvironment env;
    const QString home = root + QLatin1String("/home");
    env.insert(QStringLiteral("HOME"), home);
    for (const auto &row : FolderVariables) {
        const QString path = home + QLatin1Char('/') + QLatin1String(row[1]);
        QDir().mkpath(path);
        env.insert(QLatin1String(row[0]), path);
    }
    QFile::setPermissions(home + QLatin1String("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
    // Downloads go to a folder inside the profile, never the real one.
    const QString downloads = home + QLatin1String("/Downloads");
    QDir().mkpath(downloads);
    // The web engine refuses its sandbox as root; only then do we turn it off.
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               QStringLiteral("--disable-gpu-shader-disk-cache --disable-background-networking"));
    return env;
}
