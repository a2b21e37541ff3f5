#pragma once

#include <QToolBar>

class QComboBox;

namespace mv::gui {
class CommandRouter;
}

// The format toolbar (toolbar 384): the rich-text format commands, cut, copy and paste, and a
// font-name and a font-size list whose choice goes to the active view as broadcast 26.
class CFontBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int IDR = 384;
    static constexpr int ListId = 384;  // both lists
    static constexpr int ApplyCommand = 924;
    static constexpr int NamePlaceholder = 33120;
    static constexpr int SizePlaceholder = 33121;

    // The buttons' actions come from router (the program's router when none is given).
    explicit CFontBar(QWidget* parent = nullptr, mv::gui::CommandRouter* router = nullptr);
    ~CFontBar() override;

    // Builds the buttons and fills the lists; 0, or -1 when the toolbar or a list cannot be made.
    int OnCreate();
    // A selection change in either list, and command 924: takes the chosen name into
    // FontBarFace and, when a size is chosen as well, sends broadcast 26 to the active view.
    void OnSelChange();

    QComboBox* FontNameList = nullptr;
    QComboBox* FontSizeList = nullptr;

private:
    mv::gui::CommandRouter* m_router;
};

// The broadcast of a format command (33099 -> 17 ... 33108 -> 25); 0 for other commands.
int FormatBroadcastOf(int command);
// The frame's format command: sends the command's broadcast to the active view.
void SendFormatBroadcast(int command);
// The enable rule of the format commands and the toolbar's controls: the active module is
// neither 1 nor 3, and its view shows a record or is adding one.
bool FormatCommandsEnabled();
