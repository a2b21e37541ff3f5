/*
 * Edits the held QFont; an empty name leaves its families unchanged, and weights are clamped to
 * Qt's range.
 */
#include "ui/CRichTextFont.h"

#include <QStringList>
#include <QtGlobal>

void CRichTextFont::SetName(const QString& face) {
    if (!face.isEmpty()) m_font.setFamilies(QStringList{face});
}

void CRichTextFont::SetWeight(short weight) {
    m_font.setWeight(weight <= 0 ? QFont::Normal : QFont::Weight(qBound<int>(1, weight, 1000)));
}
