#pragma once

#include <QString>

#include "platform/core/Seam.h"

class QFont;
class QWidget;

// What a view needs of the main frame. The frame (a higher layer) implements it and installs
// itself with SetFrameHost; with none installed the calls go nowhere.

// The frame's status bar: pane 0 messages, 1 to 3 caps, num and scroll lock, 4 record position.
class IStatusBar {
public:
    virtual ~IStatusBar();
    // Sets the pane's text and redraws it at once.
    virtual void SetPaneText(int pane, const QString& text) = 0;
    virtual void SetPaneWidth(int pane, int width) = 0;
};

inline constexpr int RecordPositionPane = 4;

class IFrameHost : public IStatusBar, public mv::core::Seam<IFrameHost> {
public:
    // The window the views are children of.
    virtual QWidget* FrameWindow() = 0;
    // Puts the view font, with redraw, on the category bar's SecondaryList and PrimaryList,
    // the format toolbar's two lists and the status bar, in that order.
    virtual void SetViewFont(const QFont& font) = 0;
    // Lays the frame out again (posted) for a new line height.
    virtual void PostRelayout() = 0;
};

// IFrameHost::setCurrent and installed(): there is no default frame. Not owned; clear it
// before the frame goes.
void SetFrameHost(IFrameHost* host);
IFrameHost* FrameHost();
