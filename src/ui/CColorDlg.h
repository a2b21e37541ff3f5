#pragma once

#include <QDialog>

#include "ui/ColorScheme.h"

class QComboBox;
class QPushButton;

// The colour dialog (template 174): changes the active module's scheme with a live preview,
// a random scheme and random calendar colours, and asks before the scheme is stored.
// Run it through mv::gui::Dialogs::current().exec().
class CColorDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids (each the objectName of its control).
    static constexpr int IDD = 174;
    static constexpr int StyleList = 915;
    static constexpr int CtlTextButton = 1209;
    static constexpr int CtlBgButton = 1210;
    static constexpr int EditTextButton = 1203;
    static constexpr int EditBgButton = 1206;
    static constexpr int StaticTextButton = 1200;
    static constexpr int StaticBgButton = 1201;
    static constexpr int RandomSchemeButton = 1211;
    static constexpr int RandomCalendarButton = 1213;
    static constexpr int OkButton = 1;
    static constexpr int CancelButton = 2;

    explicit CColorDlg(QWidget* parent = nullptr);

    // The scheme as it was when the dialog opened.
    const ColorSchemeValues& SchemeBackup() const { return m_backup; }
    QComboBox* StyleCombo() const { return m_style; }

    void OnInitDialog();
    void OnStyleChange();
    // The colour button with that control id.
    void OnPickColor(int buttonId);
    void OnRandomScheme();
    void OnRandomCalendar();
    void OnOK();
    void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void previewOnView();

    QComboBox* m_style = nullptr;
    ColorSchemeValues m_backup;
    bool m_initialised = false;
};
