#include "ui/CMVView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <cstdlib>
#include <functional>

#include "data/CMVFont.h"
#include "data/ModuleTable.h"
#include "platform/db/DbError.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMSFlexGrid.h"
#include "ui/CMsacal70.h"
#include "ui/CRichText.h"
#include "ui/ColorScheme.h"
#include "ui/FrameHost.h"

namespace {

constexpr unsigned IDS_KEEP_FONT = 51446;
// Bitmaps of background styles 0, 1, 2, 3.
constexpr int kPatternBitmaps[4] = {172, 171, 170, 173};

QString fontFilter(int moduleId) { return QStringLiteral("[cID] = %1").arg(moduleId); }

}  // namespace

ViewFontDesc ViewFontDesc::fromFont(const QFont& font) {
    ViewFontDesc d;
    d.Face = font.family();
    // A character height in pixels, negative as the platform's descriptions give it.
    const int px =
        font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
    d.Height = -px;
    d.Weight = font.weight();
    d.Italic = font.italic() ? 1 : 0;
    d.ULine = font.underline() ? 1 : 0;
    d.SOut = font.strikeOut() ? 1 : 0;
    d.CharSet = 1;  // default character set: text here is Unicode
    d.PitchFamily = font.fixedPitch() ? 1 : 0;
    return d;
}

QFont MakeFont(const ViewFontDesc& d) {
    QFont f;
    if (!d.Face.isEmpty()) f.setFamily(d.Face);
    if (d.Height != 0) f.setPixelSize(int(std::labs(d.Height)));
    f.setWeight(d.Weight <= 0 ? QFont::Normal : QFont::Weight(qBound(1L, d.Weight, 1000L)));
    f.setItalic(quint8(d.Italic) != 0);
    f.setUnderline(quint8(d.ULine) != 0);
    f.setStrikeOut(quint8(d.SOut) != 0);
    if ((d.PitchFamily & 3) == 1) f.setFixedPitch(true);
    return f;
}

ViewFontDesc DefaultFontDescription() {
    ViewFontDesc d;
    d.Face = QStringLiteral("DejaVu Sans");
    d.Height = -13;
    d.Weight = 400;
    d.CharSet = 1;
    d.OutPrecision = 4;
    d.ClipPrecision = 0;
    d.Quality = 2;
    d.PitchFamily = 4;
    return d;
}

CMVView::CMVView(int templateId, QWidget* parent) : QWidget(parent), m_templateId(templateId) {
    const auto recordCommands = {ID_RECORD_FIRST, ID_RECORD_LAST, ID_RECORD_NEXT, ID_RECORD_PREV};
    on(recordCommands, [this](int id) { OnMove(id); });
    enableWhen(recordCommands, [this](int) {
        mv::db::RecordSet* set = OnGetRecordset();
        return set && set->IsOpen() && !(set->IsBOF() && set->IsEOF());
    });
}

CMVView::~CMVView() {
    if (ActiveModuleView == this) ActiveModuleView = nullptr;
}

bool CMVView::OnMove(int commandId) {
    mv::db::RecordSet* set = OnGetRecordset();
    if (!set || !set->IsOpen()) return false;
    switch (commandId) {
        case ID_RECORD_FIRST:
            set->MoveFirst();
            break;
        case ID_RECORD_LAST:
            set->MoveLast();
            break;
        case ID_RECORD_NEXT:
            set->MoveNext();
            if (set->IsEOF()) set->MoveLast();
            break;
        case ID_RECORD_PREV:
            set->MovePrev();
            if (set->IsBOF()) set->MoveFirst();
            break;
        default:
            return false;
    }
    UpdateData(false);
    return true;
}

bool CMVView::UpdateData(bool save) {
    DoDataExchange(save);
    return true;
}

void CMVView::CreateView(int moduleId) {
    ModuleId = moduleId;
    if (m_created || moduleId == mv::data::Module::Launcher) return;
    MakeBrushes();
    setWindowTitle(QStringLiteral("MV"));
    m_windowId = FirstPaneId + moduleId;
    setObjectName(QString::number(m_windowId));
    if (!parentWidget() && FrameHost() && FrameHost()->FrameWindow())
        setParent(FrameHost()->FrameWindow());
    OnInitialUpdate();
    paintControls();
    m_created = true;
}

void CMVView::ApplyFont(int keep) {
    if (keep != 0) return;
    ViewFontDesc d = DefaultFontDescription();
    if (CurrentDatabase) {
        CMVFont set(CurrentDatabase);
        set.m_strFilter = fontFilter(ModuleId);
        set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Fonts]"));
        // A module without a row keeps the default font.
        if (!set.IsEOF()) {
            d.Face = set.m_Face;
            d.Height = set.m_Height;
            d.Width = set.m_Width;
            d.Escapement = set.m_Escapement;
            d.Orientation = set.m_Orientation;
            d.Weight = set.m_Weight;
            d.Italic = set.m_Italic;
            d.ULine = set.m_ULine;
            d.SOut = set.m_SOut;
        }
        set.Close();
    }
    // Fixed whatever the row holds.
    d.CharSet = 1;
    d.OutPrecision = 4;
    d.ClipPrecision = 0;
    d.Quality = 2;
    d.PitchFamily = 4;
    FontDescription = d;
    CreateViewFont(&FontDescription, false);
}

void CMVView::CreateViewFont(const ViewFontDesc* d, bool fromOwn) {
    const ViewFontDesc& D = (fromOwn || !d) ? FontDescription : *d;
    LineHeight = int(std::labs(D.Height));
    m_viewFont = MakeFont(D);
    m_hasViewFont = true;
    setFont(m_viewFont);
    if (IFrameHost* host = FrameHost()) {
        host->SetViewFont(m_viewFont);
        for (int pane = 1; pane <= 3; ++pane) host->SetPaneWidth(pane, 3 * LineHeight);
        host->SetPaneWidth(RecordPositionPane, 8 * LineHeight);
        host->PostRelayout();
    }
}

void CMVView::SaveFont(const ViewFontDesc* d) {
    if (!d || !CurrentDatabase) return;
    CMVFont set(CurrentDatabase);
    set.m_strFilter = fontFilter(ModuleId);
    set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Fonts]"));
    try {
        // A module without a row gets one, so that the kept font is read back next time.
        if (set.IsEOF())
            set.AddNew();
        else
            set.Edit();
        set.m_cID = ModuleId;
        set.m_Height = qint32(d->Height);
        set.m_Width = qint32(d->Width);
        set.m_Escapement = qint32(d->Escapement);
        set.m_Orientation = qint32(d->Orientation);
        set.m_Weight = qint32(d->Weight);
        set.m_Italic = qint32(d->Italic);
        set.m_ULine = qint32(d->ULine);
        set.m_SOut = qint32(d->SOut);
        set.m_CharSet = qint32(d->CharSet);
        set.m_OutPrecision = qint32(d->OutPrecision);
        set.m_ClipPrecision = qint32(d->ClipPrecision);
        set.m_Quality = qint32(d->Quality);
        set.m_PitchFamily = qint32(d->PitchFamily);
        set.m_Face = d->Face;
        set.Update();
    } catch (const mv::db::DbError& e) {
        mv::gui::MessageService::current().showText(e.text(), mv::gui::MB_ICONSTOP);
    }
    set.Close();
}

void CMVView::MakeBrushes() {
    m_ctlBrush = QBrush(ToQColor(ColorScheme.CtlBg));
    m_editBrush = QBrush(ToQColor(ColorScheme.EditBg));
    m_staticBrush = QBrush(ToQColor(ColorScheme.StaticBg));
    paintControls();
}

QBrush CMVView::BackgroundBrush() {
    const int style = ColorScheme.BgStyle;
    if (style < 0 || style > 3) return QBrush(Qt::NoBrush);
    if (!m_patternMade[style]) {
        const QPixmap pix = mv::gui::ResourceBundle::bitmap(kPatternBitmaps[style]);
        // A bitmap that cannot be loaded gives a brush without a picture.
        m_patternBrush[style] = pix.isNull() ? QBrush(Qt::NoBrush) : QBrush(pix);
        m_patternMade[style] = true;
    }
    return m_patternBrush[style];
}

CMVView::CtlType CMVView::ControlType(const QWidget* w) {
    // The control wrappers colour themselves.
    if (qobject_cast<const CMsacal70*>(w) || qobject_cast<const CMSFlexGrid*>(w) ||
        qobject_cast<const CRichText*>(w))
        return CtlType::Other;
    // Read-only edit boxes are coloured as static texts.
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly() ? CtlType::Static : CtlType::Edit;
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->isReadOnly() ? CtlType::Static : CtlType::Edit;
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->isReadOnly() ? CtlType::Static : CtlType::Edit;
    if (qobject_cast<const QAbstractSpinBox*>(w)) return CtlType::Edit;
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) ||
        qobject_cast<const QRadioButton*>(w) || qobject_cast<const QGroupBox*>(w))
        return CtlType::Static;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QListWidget*>(w) || qobject_cast<const QScrollBar*>(w))
        return CtlType::Control;
    return CtlType::Other;
}

void CMVView::PaintControl(QWidget* w) {
    QPalette pal = w->palette();
    switch (ControlType(w)) {
        case CtlType::Edit:
            pal.setColor(QPalette::Text, ToQColor(ColorScheme.EditText));
            pal.setBrush(QPalette::Base, m_editBrush);
            break;
        case CtlType::Static:
            pal.setColor(QPalette::WindowText, ToQColor(ColorScheme.StaticText));
            pal.setColor(QPalette::Text, ToQColor(ColorScheme.StaticText));
            pal.setBrush(QPalette::Window, m_staticBrush);
            pal.setBrush(QPalette::Base, m_staticBrush);
            w->setAutoFillBackground(true);
            break;
        case CtlType::Control:
            for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                pal.setColor(role, ToQColor(ColorScheme.CtlText));
            for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
                pal.setBrush(role, m_ctlBrush);
            break;
        case CtlType::Other:
            return;
    }
    w->setPalette(pal);
}

void CMVView::paintControls() {
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow()) continue;
            if (ControlType(w) != CtlType::Other) {
                PaintControl(w);
                continue;
            }
            // Containers pass the colours on; the wrappers and list views keep their own.
            if (qobject_cast<CMsacal70*>(w) || qobject_cast<QAbstractScrollArea*>(w)) continue;
            walk(w);
        }
    };
    walk(this);
}

void CMVView::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    const QBrush b = BackgroundBrush();
    if (b.style() == Qt::NoBrush) return;
    QPainter p(this);
    p.fillRect(rect(), b);
}

void ShowRecordPosition(mv::db::RecordSet* set, bool recount) {
    if (!set) return;
    long count = 0;
    if (recount) {
        set->MoveFirst();
        while (!set->IsEOF()) {
            ++count;
            set->MoveNext();
        }
        set->MoveFirst();
    } else {
        count = set->GetRecordCount();
    }
    if (IFrameHost* host = FrameHost())
        host->SetPaneText(RecordPositionPane,
                          QStringLiteral("%1 of %2").arg(RecordPosition).arg(count));
}

void ShowNoRecordPosition() {
    if (IFrameHost* host = FrameHost())
        host->SetPaneText(RecordPositionPane, QStringLiteral("0 of 0"));
}

void RunFontCommand() {
    CMVView* view = ActiveModuleView;
    if (!view) return;
    const QFont initial = view->HasViewFont() ? view->ViewFont() : view->font();
    const std::optional<QFont> chosen =
        mv::gui::Dialogs::current().chooseFont(initial, view->window());
    if (!chosen) return;
    const ViewFontDesc d = ViewFontDesc::fromFont(*chosen);
    view->CreateViewFont(&d, false);
    view->ApplyFont(1);
    view->update();
    const int answer = mv::gui::MessageService::current().showId(
        IDS_KEEP_FONT, mv::gui::MB_OKCANCEL | mv::gui::MB_ICONQUESTION);
    if (answer == mv::gui::IDOK) {
        view->SaveFont(&d);
    } else {
        // Back to the font the module was opened with.
        view->CreateViewFont(nullptr, true);
        view->ApplyFont(1);
        view->update();
    }
}

void CMVView::ScrollFromTopLeft(int minWidth, int minHeight) {
    setMinimumSize(minWidth, minHeight);
    if (auto* area =
            qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        area->horizontalScrollBar()->setSingleStep(16);
        area->verticalScrollBar()->setSingleStep(16);
    }
}
