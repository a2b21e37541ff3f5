#pragma once

#include <QDialog>
#include <QString>

class CPPCountry;
class CPPInetFav;
class CPPRegion;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;

// The address book's options: the states, the countries and the internet favourites, one
// page each, run modally by the frame. A page is filled the first time it is shown. OK and
// Apply apply every page shown so far (the list pages tell the address book what changed);
// whatever closes the sheet, a page with changes not yet applied tells the address book too,
// so its lists never stay behind the tables.
class CVeyOptions : public QDialog {
    Q_OBJECT
public:
    CVeyOptions(const QString& caption, QWidget* parent = nullptr, int startPage = 0);
    ~CVeyOptions() override;

    CPPRegion* RegionPage() const { return m_region; }
    CPPCountry* CountryPage() const { return m_country; }
    CPPInetFav* InetFavPage() const { return m_inetFav; }
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;
    QPushButton* ApplyButton() const;
    // Shows page 0, 1 or 2 as a click on its tab does.
    void SetActivePage(int page);
    // A page changed something: Apply becomes available.
    void SetModified();
    // OK and Apply: every page shown so far applies.
    void ApplyPages();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void activate(int page);
    // The list pages with changes not yet applied tell the active view.
    void tellPending();

    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    CPPRegion* m_region = nullptr;
    CPPCountry* m_country = nullptr;
    CPPInetFav* m_inetFav = nullptr;
};
