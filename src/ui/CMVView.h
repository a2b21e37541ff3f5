#pragma once

#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/gui/CommandRouter.h"
#include "ui/RecordCommands.h"

namespace mv::db {
class RecordSet;
}

// Broadcast codes sent to the active view through OnBroadcast. A view ignores codes it does
// not handle.
namespace Broadcast {
inline constexpr int CategoryReset = 6;  // clear into the empty state, no requery
inline constexpr int StatesChanged = 7;
inline constexpr int CountriesChanged = 8;
inline constexpr int StateDeleted = 9;
inline constexpr int CountryDeleted = 10;
inline constexpr int Requery = 11;  // requery with the current category filter
inline constexpr int AboutClosed = 13;
inline constexpr int Bold = 17;
inline constexpr int Italic = 18;
inline constexpr int Underline = 19;
inline constexpr int StrikeOut = 20;
inline constexpr int AlignLeft = 21;
inline constexpr int AlignRight = 22;
inline constexpr int Center = 23;
inline constexpr int Bullet = 24;
inline constexpr int TextColor = 25;
inline constexpr int FontNameSize = 26;  // FontBarFace and FontBarSize
}  // namespace Broadcast

// The frame's first-pane window id; a view's window is made with 59648 + its module id.
inline constexpr int FirstPaneId = 59648;

// A logical font description as a module's Fonts row holds it (the columns after cID).
struct ViewFontDesc {
    QString Face;     // up to 255 characters
    long Height = 0;  // logical units; negative for a character height
    long Width = 0;
    long Escapement = 0;
    long Orientation = 0;
    long Weight = 0;  // 0 to 1000
    long Italic = 0;
    long ULine = 0;
    long SOut = 0;
    long CharSet = 0;
    long OutPrecision = 0;
    long ClipPrecision = 0;
    long Quality = 0;
    long PitchFamily = 0;

    bool operator==(const ViewFontDesc&) const = default;

    // What the font dialog's choice comes to.
    static ViewFontDesc fromFont(const QFont& font);
};

// The font a description makes.
QFont MakeFont(const ViewFontDesc& d);
// The view font of a module that has no Fonts row.
ViewFontDesc DefaultFontDescription();

// The base of every module view and of the launcher: a widget meant to sit in the frame's
// scroll area. It is created for a module id, paints its controls in the module's colour
// scheme over one of four background patterns, uses the module's view font, and answers the
// virtual operations through which the frame, the category pages, the format toolbar and the
// import reach the active view. It is its own command target: derived views bind their
// commands in the map, and the router asks the active view first.
class CMVView : public QWidget, public mv::gui::CommandMap {
    Q_OBJECT
public:
    // The kind of a control for its colours.
    enum class CtlType { Edit, Static, Control, Other };

    explicit CMVView(int templateId, QWidget* parent = nullptr);
    ~CMVView() override;

    int TemplateId() const { return m_templateId; }
    int ModuleId = 0;
    // Handed to and from the slot-text dialog.
    QString m_strSlotText;
    ViewFontDesc FontDescription;  // as read from the module's Fonts row
    int LineHeight = 0;            // |Height| of the font last made

    // The record view's own operations.
    virtual mv::db::RecordSet* OnGetRecordset() { return nullptr; }
    // Moves the view's set for a record command; stays on the last or first row at the ends.
    virtual bool OnMove(int commandId);
    // Moves values between the controls and the row; save is the control-to-row direction.
    virtual void DoDataExchange(bool save) { Q_UNUSED(save); }
    bool UpdateData(bool save = true);
    // The first update: opens the sets, builds the controls, calls ApplyFont(0).
    virtual void OnInitialUpdate() {}

    // Records the module id and, unless the window exists already or the module is the
    // launcher, makes the window for it and runs the first update.
    virtual void CreateView(int moduleId);
    virtual void ApplyColors() {}
    // keep 0: reads the module's Fonts row and makes the view font; otherwise nothing.
    // Derived views call the base, then put ViewFont() on their controls.
    virtual void ApplyFont(int keep);
    // Hides the view's controls before the view is left; false when it must stay (a pending
    // save was refused: its text is kept and the module switch or exit stops).
    virtual bool HideControls() { return true; }
    // The category bar is about to change what the view lists: unsaved changes are offered
    // for saving first, so a record is filed under the categories it was written in. False
    // when the save was refused (its text kept): the category change stops.
    virtual bool SaveBeforeCategoryChange() { return true; }
    virtual void OnBroadcast(int code) { Q_UNUSED(code); }
    virtual mv::db::RecordSet* GetRecordset() { return nullptr; }
    // TRUE when the view's set has no row to show.
    virtual bool IsEmpty() = 0;

    // Makes the view font from d, or from FontDescription when fromOwn, puts it on the view
    // and the frame and sizes the status panes for its line height.
    void CreateViewFont(const ViewFontDesc* d, bool fromOwn);
    // Writes d into the module's Fonts row (added when the module has none). A database error
    // is shown with the stop icon.
    void SaveFont(const ViewFontDesc* d);
    const QFont& ViewFont() const { return m_viewFont; }
    bool HasViewFont() const { return m_hasViewFont; }

    // Makes the control, edit and static brushes from ColorScheme again and repaints the
    // controls with them.
    void MakeBrushes();
    const QBrush& ControlBrush() const { return m_ctlBrush; }
    const QBrush& EditBrush() const { return m_editBrush; }
    const QBrush& StaticBrush() const { return m_staticBrush; }
    // The background of the view for the scheme's style; Qt::NoBrush for the plain one.
    QBrush BackgroundBrush();
    // Colours one control as its kind asks (the stand-in of the control-colour message).
    void PaintControl(QWidget* w);
    static CtlType ControlType(const QWidget* w);

    bool IsCreated() const { return m_created; }
    // The window id the switch exchanges to make a view the frame's pane.
    int WindowId() const { return m_windowId; }
    void SetWindowId(int id) { m_windowId = id; }

protected:
    void paintEvent(QPaintEvent* e) override;
    // Smaller than its form the view scrolls in the frame's scroll area, from the top-left.
    void ScrollFromTopLeft(int minWidth, int minHeight);

private:
    void paintControls();

    int m_templateId;
    QFont m_viewFont;
    bool m_hasViewFont = false;
    QBrush m_ctlBrush;
    QBrush m_editBrush;
    QBrush m_staticBrush;
    QBrush m_patternBrush[4];
    bool m_patternMade[4] = {false, false, false, false};
    int m_windowId = 0;
    bool m_created = false;
};

// Writes "<RecordPosition> of <count>" into the record pane. recount: walks the set from the
// first row to the end to count it (and goes back to the first row); otherwise the count is
// the rows the set has visited so far.
void ShowRecordPosition(mv::db::RecordSet* set, bool recount);
// "0 of 0": what a view whose set has no row writes.
void ShowNoRecordPosition();

// The frame's font command (33002): the font dialog, a preview on the active view, then the
// question whether to keep it; kept fonts are saved, others dropped for the view's own.
void RunFontCommand();
