/*
 * Lets the user edit the global ColorScheme in place, with a backup taken at the first showing as
 * the way back. Picking a style or a colour writes to the scheme at once, but the active module
 * view is redrawn only when OnOK previews it and asks whether to keep it. The two random buttons
 * fill their part of the scheme and go straight to that question. Keeping saves the colours and
 * closes the dialog; declining restores the backup and leaves it open.
 */
#include "ui/CColorDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/core/RandomSource.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

namespace {

constexpr unsigned IDS_KEEP_COLORS = 59655;

// Returns a pointer into the global scheme, so writing through it changes the live colour; an id
// that is not a colour button gives null.
ColorRef* schemeColorOf(int buttonId) {
    switch (buttonId) {
        case CColorDlg::CtlTextButton:
            return &ColorScheme.CtlText;
        case CColorDlg::CtlBgButton:
            return &ColorScheme.CtlBg;
        case CColorDlg::EditTextButton:
            return &ColorScheme.EditText;
        case CColorDlg::EditBgButton:
            return &ColorScheme.EditBg;
        case CColorDlg::StaticTextButton:
            return &ColorScheme.StaticText;
        case CColorDlg::StaticBgButton:
            return &ColorScheme.StaticBg;
        default:
            return nullptr;
    }
}

// Three draws: blue first, then green, then red.
ColorRef randomColor() {
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order.
    const int b = RandomInRange(0, 255);
    const int g = RandomInRange(0, 255);
    const int r = RandomInRange(0, 255);
    return MakeColorRef(r, g, b);
}

}  // namespace

CColorDlg::CColorDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(tr("Colours"));

    auto* layout = new QVBoxLayout(this);
    auto* styleRow = new QHBoxLayout;
    auto* styleLabel = new QLabel(tr("&Background:"), this);
    m_style = new QComboBox(this);
    m_style->setObjectName(QString::number(StyleList));
    m_style->addItems(
        {tr("Pattern 1"), tr("Pattern 2"), tr("Pattern 3"), tr("Pattern 4"), tr("Plain")});
    styleLabel->setBuddy(m_style);
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(m_style, 1);
    layout->addLayout(styleRow);
    // Qt emits activated only for a user's choice, so setting the index from code does not run
    // OnStyleChange.
    connect(m_style, &QComboBox::activated, this, [this] { OnStyleChange(); });

    auto* grid = new QGridLayout;
    auto addButton = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Otherwise a colour button with the focus would become the default, and Enter would press
        // it instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    const struct {
        int id;
        QString text;
        int row, col;
    } colourButtons[] = {
        {CtlTextButton, tr("Control &Text..."), 0, 0},
        {CtlBgButton, tr("Control Back&ground..."), 0, 1},
        {EditTextButton, tr("&Edit Text..."), 1, 0},
        {EditBgButton, tr("Edit Bac&kground..."), 1, 1},
        {StaticTextButton, tr("&Label Text..."), 2, 0},
        {StaticBgButton, tr("Label Backg&round..."), 2, 1},
    };
    for (const auto& c : colourButtons) {
        QPushButton* b = addButton(c.id, c.text);
        grid->addWidget(b, c.row, c.col);
        // Copied for the lambda, which outlives the loop and the local table.
        const int id = c.id;
        connect(b, &QPushButton::clicked, this, [this, id] { OnPickColor(id); });
    }
    QPushButton* randomScheme = addButton(RandomSchemeButton, tr("Random &Scheme"));
    QPushButton* randomCalendar = addButton(RandomCalendarButton, tr("Random &Calendar"));
    grid->addWidget(randomScheme, 3, 0);
    grid->addWidget(randomCalendar, 3, 1);
    connect(randomScheme, &QPushButton::clicked, this, [this] { OnRandomScheme(); });
    connect(randomCalendar, &QPushButton::clicked, this, [this] { OnRandomCalendar(); });
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = addButton(OkButton, tr("OK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QPushButton* cancel = addButton(CancelButton, tr("Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CColorDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can be shown more than once; a later showing must not replace the backup with
    // colours already edited.
    if (!m_initialised) OnInitDialog();
}

void CColorDlg::OnInitDialog() {
    m_backup = ColorScheme;
    m_initialised = true;
    const QSignalBlocker block(m_style);
    // Clamps to the five entries: a stored style of 7 selects index 4, and -1 selects 0. The
    // scheme itself keeps its value.
    m_style->setCurrentIndex(qBound(0, ColorScheme.BgStyle, m_style->count() - 1));
    m_style->setFocus();
}

void CColorDlg::OnStyleChange() {
    // An index of -1 means no selection and leaves the style as it was.
    if (m_style->currentIndex() >= 0) ColorScheme.BgStyle = m_style->currentIndex();
}

void CColorDlg::OnPickColor(int buttonId) {
    ColorRef* target = schemeColorOf(buttonId);
    if (!target) return;
    const std::optional<QColor> chosen =
        mv::gui::Dialogs::current().chooseColor(ToQColor(*target), this);
    // Without a chosen colour the scheme stays untouched; a new one is not drawn on the view until
    // OnOK.
    if (chosen) *target = FromQColor(*chosen);
}

void CColorDlg::OnRandomScheme() {
    // The range matches the list's indexes, 0 for the first pattern to 4 for plain.
    ColorScheme.BgStyle = RandomInRange(0, 4);
    for (ColorRef* c : {&ColorScheme.CtlText, &ColorScheme.CtlBg, &ColorScheme.EditText,
                        &ColorScheme.EditBg, &ColorScheme.StaticText, &ColorScheme.StaticBg})
        *c = randomColor();
    OnOK();
}

void CColorDlg::OnRandomCalendar() {
    // Changes the five calendar colours only; the background style and the six control colours
    // stay.
    for (ColorRef* c : {&ColorScheme.CalBack, &ColorScheme.CalDayFont, &ColorScheme.CalGridFont,
                        &ColorScheme.CalGridLine, &ColorScheme.CalTitleFont})
        *c = randomColor();
    OnOK();
}

void CColorDlg::previewOnView() {
    {
        // The list follows the scheme shown.
        const QSignalBlocker block(m_style);
        m_style->setCurrentIndex(qBound(0, ColorScheme.BgStyle, m_style->count() - 1));
    }
    // Without an open module view the scheme and the list still change, there is just nothing to
    // redraw.
    CMVView* view = ActiveModuleView;
    if (!view) return;
    view->MakeBrushes();
    view->ApplyColors();
    view->update();
    // update() only schedules a paint; repaint() draws at once, so the colours are on screen
    // before OnOK's question appears.
    if (view->isVisible()) view->repaint();
}

// With style 2 at opening and 4 picked since, this previews 4; any answer but OK puts 2 back in
// the scheme, the list and the view.
void CColorDlg::OnOK() {
    previewOnView();
    const int answer = mv::gui::MessageService::current().showId(
        IDS_KEEP_COLORS, mv::gui::MB_OKCANCEL | mv::gui::MB_ICONQUESTION);
    if (answer == mv::gui::IDOK) {
        SaveColors();
        QDialog::accept();
        return;
    }
    // Not kept: back to the scheme the dialog opened with; the dialog stays open.
    ColorScheme = m_backup;
    // Needed again because the view and the list still show the declined scheme.
    previewOnView();
}

void CColorDlg::OnCancel() {
    // A dialog closed before it was shown has nothing to restore.
    if (m_initialised) {
        // Edits went straight into the global scheme, so cancelling has to undo them here.
        ColorScheme = m_backup;
        if (ActiveModuleView) ActiveModuleView->ApplyColors();
    }
    QDialog::reject();
}
