#pragma once

#include <QString>
#include <memory>

#include "platform/core/Seam.h"

class QSettings;

namespace mv::gui {

// The user's profile: QSettings("Tarnwick", "Tarnwick Morvane"), read and written by section
// and key like the framework's profile calls.
class Profile : public mv::core::Seam<Profile> {
public:
    Profile();
    // Takes over the given settings (tests pass an INI file in a temporary folder).
    explicit Profile(std::unique_ptr<QSettings> settings);
    // An INI file at that path.
    explicit Profile(const QString& iniFile);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // A missing value, or one that is not a whole number, gives def.
    int GetProfileInt(const QString& section, const QString& key, int def) const;
    // A missing value gives def.
    QString GetProfileString(const QString& section, const QString& key,
                             const QString& def = {}) const;
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& section, const QString& key) const;
    void sync();

    QSettings& settings() const { return *m_settings; }

    // The user's default profile; current() and setCurrent() come from the seam.
    static Profile& production();

private:
    std::unique_ptr<QSettings> m_settings;
};

using ProfileScope = mv::core::SeamScope<Profile>;

}  // namespace mv::gui
