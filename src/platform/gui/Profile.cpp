/*
 * Stores settings by section and key in a QSettings object that it owns. Numbers go in as decimal
 * text and are parsed on the way out, so a value typed by hand into an INI file reads the same as
 * a written one. Writes report the status of the store.
 */
#include "platform/gui/Profile.h"

#include <QSettings>

namespace mv::gui {

namespace {
// Section "Window" and key "Left" give "Window/Left", which an INI file shows as Left under
// [Window].
QString keyOf(const QString& section, const QString& key) { return section + u'/' + key; }
}  // namespace

Profile::Profile()
    : m_settings(std::make_unique<QSettings>(QStringLiteral("Tarnwick"),
                                             QStringLiteral("Tarnwick Morvane"))) {}

Profile::Profile(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

Profile::Profile(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

Profile::~Profile() = default;

int Profile::GetProfileInt(const QString& section, const QString& key, int def) const {
    const QVariant v = m_settings->value(keyOf(section, key));
    if (!v.isValid()) return def;
    bool ok = false;
    // "42 " gives 42; "4x" and an empty value give def.
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : def;
}

QString Profile::GetProfileString(const QString& section, const QString& key,
                                  const QString& def) const {
    const QVariant v = m_settings->value(keyOf(section, key));
    return v.isValid() ? v.toString() : def;
}

bool Profile::WriteProfileInt(const QString& section, const QString& key, int value) {
    // QSettings may keep the value in memory until a later sync, so true means no error so far,
    // not that it is on disk.
    m_settings->setValue(keyOf(section, key), QString::number(value));
    return m_settings->status() == QSettings::NoError;
}

bool Profile::WriteProfileString(const QString& section, const QString& key, const QString& value) {
    m_settings->setValue(keyOf(section, key), value);
    return m_settings->status() == QSettings::NoError;
}

bool Profile::contains(const QString& section, const QString& key) const {
    return m_settings->contains(keyOf(section, key));
}

void Profile::sync() { m_settings->sync(); }

Profile& Profile::production() {
    static Profile defaultProfile;
    return defaultProfile;
}

}  // namespace mv::gui
