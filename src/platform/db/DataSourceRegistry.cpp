/*
 * Keeps named data sources in an INI file, one group per name with its driver and database file.
 * AddSource writes a group and Lookup reads it back; each opens the file anew, so no settings
 * object is held between calls.
 */
#include "platform/db/DataSourceRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace mv::db {

DataSourceRegistry::DataSourceRegistry(QString iniPath)
    : m_path(iniPath.isEmpty() ? DefaultPath() : std::move(iniPath)) {}

QString DataSourceRegistry::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarnwick/datasources.ini");
}

bool DataSourceRegistry::AddSource(const QString& name, const QString& driver, const QString& file,
                                   QString* error) {
    auto setError = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    // QSettings treats a slash in a group name as nesting, and Lookup searches only the top-level
    // groups.
    if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return setError(QStringLiteral("Invalid data source name."));
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return setError(QStringLiteral("Cannot create the folder of %1.").arg(m_path));
    QSettings ini(m_path, QSettings::IniFormat);
    ini.beginGroup(name);
    ini.setValue(QStringLiteral("Driver"), driver);
    ini.setValue(QStringLiteral("DBQ"), file);
    ini.endGroup();
    // Writes are buffered until sync, so the status is meaningful only after it.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return setError(QStringLiteral("Cannot write %1.").arg(m_path));
    return true;
}

std::optional<DataSource> DataSourceRegistry::Lookup(const QString& name) const {
    if (!QFileInfo::exists(m_path)) return std::nullopt;
    QSettings ini(m_path, QSettings::IniFormat);
    for (const QString& group : ini.childGroups()) {
        // Names match in any case, and the result carries the spelling stored in the file.
        if (group.compare(name, Qt::CaseInsensitive) != 0) continue;
        ini.beginGroup(group);
        DataSource ds{group, ini.value(QStringLiteral("Driver")).toString(),
                      ini.value(QStringLiteral("DBQ")).toString()};
        ini.endGroup();
        // An entry without a database file counts as not found, and later groups are not tried.
        if (ds.file.isEmpty()) return std::nullopt;
        return ds;
    }
    return std::nullopt;
}

}  // namespace mv::db
