#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <optional>

// How the process draws: chosen once, before the application object exists,
// from the command line, the compatible-mode setting and, failing both, the
// toolkit's own choice guided by our driver blacklist.
namespace RenderingMode {

inline constexpr char DesktopOpenGLSwitch[] = "-opengl";
inline constexpr char SoftwareSwitch[] = "-swrast";
inline constexpr char AngleSwitch[] = "-angle";

inline constexpr char BlacklistVariable[] = "QT_OPENGL_BUGLIST";
inline constexpr char BlacklistResource[] = ":/windows/buglist.json";
inline constexpr char EngineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
inline constexpr char EngineNoGpuSwitch[] = "--disable-gpu";

struct Choice {
    // The application attribute to set, if any.
    std::optional<Qt::ApplicationAttribute> attribute;
    // Environment variables to set, with their complete new values.
    QMap<QByteArray, QByteArray> environment;
};

// arguments: the whole command line, program name first. engineFlags: what
// QTWEBENGINE_CHROMIUM_FLAGS holds now, so that it is extended, not replaced.
Choice choose(const QStringList &arguments, bool softwareRenderSetting, const QByteArray &engineFlags);

// The choice for this process: the setting and the environment as they are.
Choice chooseForProcess(const QStringList &arguments);

// Safe mode's choice: the software rasteriser and the engine off the GPU,
// whatever the command line and the setting say.
Choice safeModeChoice();

// Sets the attribute and the environment; must run before the application
// object is constructed.
void apply(const Choice &choice);

} // namespace RenderingMode
