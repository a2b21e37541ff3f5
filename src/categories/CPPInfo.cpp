/*
 * Fills a read-only text page with the active module's title, its current record and a fixed run
 * of explanatory paragraphs. OnInitDialog sets the font, colours and read-only state; OnSetActive
 * rebuilds the text through the static BuildText, so a change of record shows up at the next
 * activation. Both reach the module through ActiveModuleView and tolerate its being null.
 */
#include "categories/CPPInfo.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "categories/CategoryIds.h"
#include "categories/CurrentRecord.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/ColorScheme.h"

using mv::gui::ResourceBundle;

namespace {

QString str(unsigned id) { return ResourceBundle::LoadString(int(id)); }

}  // namespace

CPPInfo::CPPInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(IDD));
    auto* layout = new QVBoxLayout(this);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("1347"));
    m_edit->setAccessibleName(QStringLiteral("About categories"));
    layout->addWidget(m_edit);
}

void CPPInfo::OnInitDialog() {
    m_initialised = true;
    if (ActiveModuleView && ActiveModuleView->HasViewFont())
        m_edit->setFont(ActiveModuleView->ViewFont());
    // Read-only, so the text takes the static colours.
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Text, ToQColor(ColorScheme.StaticText));
    p.setColor(QPalette::Base, ToQColor(ColorScheme.StaticBg));
    m_edit->setPalette(p);
    m_edit->setReadOnly(true);
    // Must follow setReadOnly, which sets the interaction flags itself and would overwrite these.
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setFocus();
}

QString CPPInfo::BuildText() {
    // Without an active view the module is 0 and the second text form below is used, because
    // IsEmpty is asked only of an existing view.
    const int module = ActiveModuleView ? ActiveModuleView->ModuleId : 0;
    const CurrentRecord record = CurrentRecordOf(module);
    const QString rule = QStringLiteral("-----------------");
    QString text;
    if (ActiveModuleView && ActiveModuleView->IsEmpty()) {
        text = QStringLiteral("%1 %2.\r\n\r\n%3\r\n\r\n%4\r\n%5\r\n%4\r\n\r\n")
                   .arg(str(IDS_INFO_MODULE), str(record.titleId), str(IDS_INFO_RECORD), rule,
                        str(IDS_NO_RECORD_SHOWN));
    } else {
        // The multi-argument arg() replaces all markers in one pass, so a record text that itself
        // contains "%1" is shown as it stands. %4, the rule, is used twice.
        text = QStringLiteral("%1 %2.\r\n\r\n%3\r\n\r\n%4\r\n%5, \"%6\"\r\n%4\r\n\r\n")
                   .arg(str(IDS_INFO_MODULE), str(record.titleId), str(IDS_INFO_RECORD), rule,
                        QString::number(record.id), record.text);
    }
    for (unsigned id : kInfoParagraphs) text += str(id) + QStringLiteral("\r\n\r\n");
    text += str(IDS_INFO_LAST) + QStringLiteral("\r\n");
    return text;
}

bool CPPInfo::OnSetActive() {
    // The edit keeps lines, not line-end pairs.
    QString shown = BuildText();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_edit->setPlainText(shown);
    // After the text is in, so that nothing starts selected.
    QTimer::singleShot(0, m_edit, [edit = m_edit] {
        // m_edit is the timer's context object, so this call is dropped if the edit is destroyed
        // before the event loop reaches it.
        QTextCursor c = edit->textCursor();
        c.clearSelection();
        c.movePosition(QTextCursor::Start);
        edit->setTextCursor(c);
    });
    return true;
}
