#pragma once

#include <QPixmap>
#include <array>

#include "ui/CMVView.h"

class CCounterSet;
class QPushButton;

// Module 0, the launcher: a picture over the whole client area with eight buttons that open
// the record modules, the security settings and the help document. It lives as long as the
// frame; leaving it only hides it.
class CDataCentral : public CMVView {
    Q_OBJECT
public:
    static constexpr int IDD = 153;
    static constexpr int BackgroundBitmap = 214;
    static constexpr int ButtonWidth = 280;
    static constexpr int ButtonHeight = 44;

    struct Button {
        int control;
        int bitmap;
        int command;
    };
    // In control order 1319 to 1326. 1322 opens the address book instead while no entry is current.
    static const std::array<Button, 8> Buttons;

    CDataCentral();
    ~CDataCentral() override;

    void DoDataExchange(bool save) override;
    void OnInitialUpdate() override;
    mv::db::RecordSet* OnGetRecordset() override;
    void ApplyFont(int keep) override;
    bool HideControls() override;
    bool IsEmpty() override;

    // The command a click on that control posts.
    static int CommandOf(int control);
    // Lays the buttons out for a client area of w by h (smaller ones count as 580 by 480).
    void LayoutButtons(int w, int h);
    QPushButton* ButtonOf(int control) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void OnButton(int control);

    std::array<QPushButton*, 8> m_buttons{};
    CCounterSet* m_counters = nullptr;
    QPixmap m_background;
    bool m_blackOut = false;
};
