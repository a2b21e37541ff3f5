#include "ui/DDX.h"

#include <QLineEdit>
#include <QWidget>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

QLineEdit* CDataExchange::PrepareEditCtrl(int nIDC) {
    m_pPrepared = m_pDlgWnd ? m_pDlgWnd->findChild<QLineEdit*>(QString::number(nIDC)) : nullptr;
    return m_pPrepared;
}

long ParseLongText(const QString& text) {
    // The edit box is read into a buffer of 31 characters.
    const QByteArray bytes = text.left(30).toUtf8();
    errno = 0;
    const long long v = std::strtoll(bytes.constData(), nullptr, 10);
    // A long of the original runtime is 32 bits wide; out-of-range text saturates there.
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<long>(v);
}

void DDX_Long(CDataExchange* pDX, int nIDC, long& value) {
    QLineEdit* edit = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ParseLongText(edit ? edit->text() : QString());
    else if (edit)
        edit->setText(QString::number(value));
}
