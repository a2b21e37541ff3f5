#pragma once

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>

// The names the program runs under: its profile (QSettings) and its data folder follow them,
// so the program and its set-up tool must use the same ones.
namespace mv::app {

inline void ApplyIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick Morvane"));
}

// The installation folder when the profile names none.
inline QString DefaultInstallFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace mv::app
