#pragma once

#include <QString>
#include <optional>

namespace mv::db {

struct DataSource {
    QString name;
    QString driver;
    QString file;  // the database file
};

// Named data sources (the stand-in for the system's ODBC data-source list): a small ini file in
// the user's configuration folder mapping a source name to a driver and a database file.
class DataSourceRegistry {
public:
    // iniPath empty: the default file in the user's configuration folder.
    explicit DataSourceRegistry(QString iniPath = {});

    static QString DefaultPath();
    const QString& path() const { return m_path; }

    // Adds or replaces a source. Returns false and sets *error when the file cannot be written.
    bool AddSource(const QString& name, const QString& driver, const QString& file,
                   QString* error = nullptr);
    std::optional<DataSource> Lookup(const QString& name) const;

private:
    QString m_path;
};

}  // namespace mv::db
