#include "addressbook/CAddressBookView.h"
#include "categories/CCategoryManager.h"
#include "categories/CategoryFilters.h"
#include "data/CurrentIds.h"
#include "reports/ReportSequence.h"

// The address book's two reports, the shown entry and the list under the category filter,
// both on the card template.

namespace {

constexpr int kModule = 1;

const QString kTemplate = QStringLiteral("nameaddr.rpt");
const QString kTitle = QStringLiteral("Address Book Entry");

// The template's columns in its order; an entry without a state or a country row is not
// reported (inner joins).
const QString kBase = QStringLiteral(
    "SELECT AB.`cID`, AB.`NameF`, AB.`NameM`, AB.`NameL`, AB.`Adr1`, AB.`Adr2`, AB.`Adr3`, "
    "AB.`City`, AB.`Zip`, AB.`Company`, AB.`Title`, AB.`PWExt`, AB.`EMAIL`, AB.`Login`, "
    "AB.`Password`, AB.`URL`, AB.`Notes`, AB.`FTP`, AB.`HAC`, AB.`PH`, AB.`WAC`, AB.`PW`, "
    "AB.`MAC`, AB.`PM`, AB.`PAC`, AB.`PP`, AB.`OAC`, AB.`PO`, AB.`FH`, AB.`FW`, AB.`FO`, "
    "AB.`AcctNbr`, AB.`IdNumber`, Countries.`cName`, States.`sName` FROM (`AB` AB INNER JOIN "
    "`Countries` Countries ON AB.`countryID` = Countries.`countryID`) INNER JOIN `States` "
    "States ON AB.`stateID` = States.`stateID`");

}  // namespace

QString CAddressBookView::EntryReportQuery(long entryId) {
    // The id is a number written as one; no text of the user reaches the statement.
    return kBase + QStringLiteral(" WHERE AB.`cID` = %1").arg(qint32(entryId));
}

QString CAddressBookView::ListReportQuery(long primaryId, long secondaryId) {
    return AttachCategoryCondition(
        kBase, QStringLiteral("WHERE"),
        ReportCategoryCondition(QStringLiteral("AB"), primaryId, secondaryId, kModule));
}

void CAddressBookView::PrintEntry() {
    mv::reports::RunModuleReport(kTemplate, kTitle, EntryReportQuery(CurrentEntryID));
}

void CAddressBookView::PrintList() {
    // The categories as they are when the report is made.
    const CCategoryManager* m = CategoryManagerForModule(kModule);
    mv::reports::RunModuleReport(
        kTemplate, kTitle,
        ListReportQuery(m ? m->CurrentPrimaryID : 0, m ? m->CurrentSecondaryID : 0));
}
