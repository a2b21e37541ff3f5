#pragma once

#include <QString>
#include <stdexcept>

namespace mv::db {

// A database failure. text() is the driver's own message, shown to the user as it comes.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& driverText, int code = 0)
        : std::runtime_error(driverText.toStdString()), m_text(driverText), m_code(code) {}
    const QString& text() const { return m_text; }
    int code() const { return m_code; }

private:
    QString m_text;
    int m_code;
};

}  // namespace mv::db
