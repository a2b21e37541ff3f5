#include "ui/CFontBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QScreen>
#include <QSet>
#include <algorithm>

#include "data/ModuleTable.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MenuBuilder.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"
#include "ui/ColorScheme.h"

namespace {

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A decimal whole number at the start of the text (blanks skipped, optional sign); 0 when
// there are no digits.
int leadingInt(const QString& text) {
    int i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    long long value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > 1000000) break;  // at most four characters are read anyway
    }
    return int(negative ? -value : value);
}

QComboBox* makeList(QWidget* parent, int width) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(CFontBar::ListId));
    list->setEditable(false);
    list->setFixedWidth(width);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The dropped list reaches down to half the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const int rowHeight = qMax(1, list->fontMetrics().height() + 2);
        list->setMaxVisibleItems(qMax(8, screen->geometry().height() / 2 / rowHeight));
    }
    list->setFont(QApplication::font());
    return list;
}

}  // namespace

CFontBar::CFontBar(QWidget* parent, mv::gui::CommandRouter* router)
    : QToolBar(parent), m_router(router) {
    setObjectName(QString::number(IDR));
}

CFontBar::~CFontBar() {
    delete FontSizeList;
    FontSizeList = nullptr;
    delete FontNameList;
    FontNameList = nullptr;
}

int CFontBar::OnCreate() {
    if (!m_router) m_router = mv::gui::CommandRouter::instance();
    const std::optional<mv::gui::ToolbarData> data = mv::gui::ResourceBundle::toolbar(IDR);
    if (!m_router || !data) return -1;

    setWindowTitle(tr("Format"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const mv::gui::ToolbarButton& b : data->buttons) {
        switch (b.kind) {
            case mv::gui::ToolbarButton::Kind::Separator:
                addSeparator();
                break;
            case mv::gui::ToolbarButton::Kind::Button: {
                QAction* a = m_router->action(b.command);
                mv::gui::setToolbarIcon(a, b, IDR);
                if (a->toolTip().isEmpty() || a->toolTip() == a->text()) a->setToolTip(b.tip);
                if (a->statusTip().isEmpty()) a->setStatusTip(b.tip);
                // A button with no menu entry (the apply button) is named by its tip.
                if (a->text().isEmpty()) a->setText(b.tip);
                addAction(a);
                break;
            }
            case mv::gui::ToolbarButton::Kind::Placeholder:
                if (b.command == NamePlaceholder && !FontNameList) {
                    FontNameList = makeList(this, b.width);
                    FontNameList->setAccessibleName(tr("Font name"));
                    addWidget(FontNameList);
                } else if (b.command == SizePlaceholder && !FontSizeList) {
                    FontSizeList = makeList(this, b.width);
                    FontSizeList->setAccessibleName(tr("Font size"));
                    addWidget(FontSizeList);
                }
                break;
        }
    }
    if (!FontNameList || !FontSizeList) return -1;

    // One entry per family, sorted without regard to case as the platform's lists sort.
    QStringList names;
    QSet<QString> seen;
    for (QString family : QFontDatabase::families()) {
        const qsizetype foundry = family.indexOf(QLatin1String(" ["));
        if (foundry > 0) family.truncate(foundry);
        if (family.isEmpty() || seen.contains(family.toCaseFolded())) continue;
        seen.insert(family.toCaseFolded());
        names << family;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    FontNameList->addItems(names);
    FontNameList->setCurrentIndex(-1);
    for (int size : kSizes) FontSizeList->addItem(QString::number(size));
    FontSizeList->setCurrentIndex(-1);

    connect(FontNameList, &QComboBox::activated, this, [this] { OnSelChange(); });
    connect(FontSizeList, &QComboBox::activated, this, [this] { OnSelChange(); });

    // The lists follow the enable rule of the apply command.
    QAction* apply = m_router->action(ApplyCommand);
    auto follow = [this, apply] {
        FontNameList->setEnabled(apply->isEnabled());
        FontSizeList->setEnabled(apply->isEnabled());
    };
    connect(apply, &QAction::changed, this, follow);
    follow();
    return 0;
}

void CFontBar::OnSelChange() {
    if (!FontNameList || !FontSizeList) return;
    if (FontNameList->currentIndex() < 0) return;
    const QString name = FontNameList->currentText();
    if (name.isEmpty()) return;
    FontBarFace = name;
    const int sel = FontSizeList->currentIndex();
    const QString sizeText =
        sel >= 0 ? FontSizeList->itemText(sel) : FontSizeList->currentText().left(4);
    const int size = leadingInt(sizeText);
    if (size == 0) return;
    FontBarSize = size;
    if (ActiveModuleView) ActiveModuleView->OnBroadcast(Broadcast::FontNameSize);
}

int FormatBroadcastOf(int command) {
    switch (command) {
        case 33099:
            return Broadcast::Bold;
        case 33100:
            return Broadcast::Italic;
        case 33101:
            return Broadcast::Underline;
        case 33102:
            return Broadcast::StrikeOut;
        case 33109:
            return Broadcast::AlignLeft;
        case 33110:
            return Broadcast::AlignRight;
        case 33111:
            return Broadcast::Center;
        case 33112:
            return Broadcast::Bullet;
        case 33108:
            return Broadcast::TextColor;
        default:
            return 0;
    }
}

void SendFormatBroadcast(int command) {
    const int code = FormatBroadcastOf(command);
    if (code != 0 && ActiveModuleView) ActiveModuleView->OnBroadcast(code);
}

bool FormatCommandsEnabled() {
    CMVView* view = ActiveModuleView;
    if (!view || mv::data::HasPlainRecords(view->ModuleId)) return false;
    return !view->IsEmpty() || EditMode == EditAdding;
}
