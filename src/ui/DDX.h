#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// One data exchange between a form and its members, in either direction.
struct CDataExchange {
    CDataExchange(QWidget* form, bool saveAndValidate)
        : m_pDlgWnd(form), m_bSaveAndValidate(saveAndValidate) {}

    // The edit control whose objectName is the id; the one a failed validation would focus.
    QLineEdit* PrepareEditCtrl(int nIDC);

    QWidget* m_pDlgWnd = nullptr;
    bool m_bSaveAndValidate = false;
    QLineEdit* m_pPrepared = nullptr;
};

// Text to long as the C runtime reads it (blanks, a sign, the digits up to the first other
// character; no digits give 0), from at most the first 30 characters, held to 32 bits.
long ParseLongText(const QString& text);

// A long member shown in an edit box as decimal text. Never fails.
void DDX_Long(CDataExchange* pDX, int nIDC, long& value);
