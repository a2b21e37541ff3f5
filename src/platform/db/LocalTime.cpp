/*
 * Points TZ at /etc/localtime when that file exists and TZ is not already set.
 */
#include "platform/db/LocalTime.h"

#include <QFileInfo>
#include <QtGlobal>

namespace mv::db {

void PinLocalTimeZone() {
    if (qEnvironmentVariableIsSet("TZ")) return;
    if (QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}

}  // namespace mv::db
