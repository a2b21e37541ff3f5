#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

// The filter sheet's third page: a read-only text that names the active module and its
// current record and explains the filing. It writes nothing.
class CPPInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 389;

    explicit CPPInfo(QWidget* parent = nullptr);

    void OnInitDialog();
    // Builds the text afresh, so it names the record current at this showing.
    bool OnSetActive();
    bool OnApply() { return true; }

    // The page's text for the active view, with its "\r\n" line ends.
    static QString BuildText();
    QPlainTextEdit* Text() const { return m_edit; }
    bool Initialised() const { return m_initialised; }

private:
    QPlainTextEdit* m_edit = nullptr;  // 1347
    bool m_initialised = false;
};
