/*
 * Decides the rendering attribute and the environment variables for the process, then applies
 * them. choose depends only on its inputs; chooseForProcess feeds it the stored setting and the
 * current environment, safeModeChoice forces the software path, and apply writes the result.
 */
#include "render/renderingmode.h"

#include "settings/settings.h"

#include <QCoreApplication>

namespace RenderingMode {

namespace {

std::optional<Qt::ApplicationAttribute> switchedAttribute(const QStringList &arguments)
{
    // Index 0 is the program name and is skipped; the first recognised switch in order wins.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String(DesktopOpenGLSwitch))
            return Qt::AA_UseDesktopOpenGL;
        if (argument == QLatin1String(SoftwareSwitch))
            return Qt::AA_UseSoftwareOpenGL;
        if (argument == QLatin1String(AngleSwitch))
            return Qt::AA_UseOpenGLES;
    }
    return std::nullopt;
}

// Outside Windows the toolkit's software attribute does not reach the web
// engine, which would still use the (possibly broken) GPU driver.
QByteArray withoutGpu(const QByteArray &engineFlags)
{
    const QByteArray noGpu(EngineNoGpuSwitch);
    const QList<QByteArray> flags = engineFlags.simplified().split(' ');
    // Flags that already hold the switch are returned unchanged, so repeated calls add no
    // duplicates.
    if (flags.contains(noGpu))
        return engineFlags;
    const QByteArray kept = engineFlags.trimmed();
    // Example: flags of "  --a " become "--a" followed by a space and the no-GPU switch; empty
    // flags become just the switch.
    return kept.isEmpty() ? noGpu : kept + ' ' + noGpu;
}

} // namespace

Choice choose(const QStringList &arguments, bool softwareRenderSetting, const QByteArray &engineFlags)
{
    Choice choice;
    choice.attribute = switchedAttribute(arguments);
    // A command-line switch overrides the setting, and the setting can only select software
    // rendering.
    if (!choice.attribute && softwareRenderSetting)
        choice.attribute = Qt::AA_UseSoftwareOpenGL;

    // Without an attribute the toolkit picks by itself, guided by the blacklist file; desktop
    // OpenGL and ANGLE change no variables.
    if (!choice.attribute)
        choice.environment.insert(BlacklistVariable, BlacklistResource);
    else if (*choice.attribute == Qt::AA_UseSoftwareOpenGL)
        choice.environment.insert(EngineFlagsVariable, withoutGpu(engineFlags));
    return choice;
}

Choice chooseForProcess(const QStringList &arguments)
{
    return choose(arguments, readBool(Keys::IsSoftwareRender), qgetenv(EngineFlagsVariable));
}

Choice safeModeChoice()
{
    // The list starts with an empty program name because switchedAttribute skips index 0.
    return choose({QString(), QLatin1String(SoftwareSwitch)}, true, qgetenv(EngineFlagsVariable));
}

void apply(const Choice &choice)
{
    if (choice.attribute)
        QCoreApplication::setAttribute(*choice.attribute);
    // Each value replaces the variable outright; choose has already merged the old engine flags
    // into it.
    for (auto it = choice.environment.cbegin(); it != choice.environment.cend(); ++it)
        qputenv(it.key().constData(), it.value());
}

} // namespace RenderingMode
