#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class CVeyOptions;
class QListWidget;
class QPushButton;

// The internet favourites: the address-book entries filed under the built-in primary
// category 2 of the address book that have a company and a web address, or an FTP address,
// by company. The open button hands the chosen one's address to the desktop. Changes no data.
class CPPInetFav : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 386;
    static constexpr int ListId = 1346;
    static constexpr int OpenId = 1000;

    // One line of the list.
    struct Favourite {
        int position = 0;
        QString text;    // the company
        QString target;  // the web address, else the FTP address, as stored
    };

    explicit CPPInetFav(CVeyOptions* sheet);
    ~CPPInetFav() override;

    // Called by the sheet the first time the page is shown.
    void OnInitDialog();
    bool Initialised() const { return m_initialised; }
    void OnOpenFavourite();

    // What a stored address opens: a value that names no scheme gets the one its start
    // implies, as the desktop shell guessed it ("www." http, "ftp." ftp); anything else is
    // the value as stored.
    static QString OpenTarget(const QString& stored);

    QListWidget* List() const { return m_list; }
    QPushButton* OpenButton() const { return m_open; }
    const std::vector<Favourite>& Favourites() const { return m_favourites; }

private:
    bool m_initialised = false;
    std::vector<Favourite> m_favourites;
    QListWidget* m_list = nullptr;
    QPushButton* m_open = nullptr;
};
