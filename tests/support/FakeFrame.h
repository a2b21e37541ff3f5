#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QWidget>

#include "ui/FrameHost.h"

namespace mv::test {

// The frame as a view sees it: its window, and a record of what the view writes into it.
class FakeFrame : public IFrameHost {
public:
    QHash<int, QString> panes;
    QHash<int, int> widths;
    QList<QFont> fonts;
    int relayouts = 0;
    QWidget window;

    void SetPaneText(int pane, const QString& text) override { panes[pane] = text; }
    void SetPaneWidth(int pane, int width) override { widths[pane] = width; }
    QWidget* FrameWindow() override { return &window; }
    void SetViewFont(const QFont& font) override { fonts.append(font); }
    void PostRelayout() override { ++relayouts; }
};

}  // namespace mv::test
