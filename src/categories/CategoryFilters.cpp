/*
 * Builds the SQL conditions that narrow a module's records to the chosen primary and secondary
 * category, where an id of 0 means no choice. Views get bracketed names and reports get backquoted
 * names behind a table alias, each through its own pair of helpers. The two functions ending in
 * For read the current ids from the module's manager and pass them to the plain builders.
 */
#include "categories/CategoryFilters.h"

#include "categories/CCategoryManager.h"

namespace {

QString viewPrimary(long p, long m) {
    return QString::asprintf(
        "[cID] IN (SELECT Primary_Relation.ownerID FROM Primary_Relation WHERE [primaryID] = %ld "
        "AND [dialogID] = %ld)",
        p, m);
}

QString viewSecondary(long p, long s, long m) {
    return QString::asprintf(
        "[cID] IN (SELECT Secondary_Relation.ownerID FROM Secondary_Relation WHERE [primaryID] = "
        "%ld AND [secondaryID] = %ld AND [dialogID] = %ld)",
        p, s, m);
}

QString reportPrimary(const QString& alias, long p, long m) {
    return alias + QString::asprintf(
                       ".`cID` IN (SELECT Primary_Relation.`ownerID` FROM `Primary_Relation` "
                       "Primary_Relation WHERE Primary_Relation.`primaryID` = %ld AND "
                       "Primary_Relation.`dialogID` = %ld)",
                       p, m);
}

QString reportSecondary(const QString& alias, long s, long m) {
    // The alias is joined on outside the format string, so a percent sign in it is not read as a
    // format. Unlike viewSecondary, this condition does not test primaryID.
    return alias + QString::asprintf(
                       ".`cID` IN (SELECT Secondary_Relation.`ownerID` FROM `Secondary_Relation` "
                       "Secondary_Relation WHERE Secondary_Relation.`secondaryID` = %ld AND "
                       "Secondary_Relation.`dialogID` = %ld)",
                       s, m);
}

}  // namespace

QString ViewCategoryFilter(long p, long s, long m) {
    if (p == 0 && s == 0) return {};
    if (s == 0) return viewPrimary(p, m);
    // With no primary chosen, the 0 is still compared: p = 0, s = 7, m = 6 matches only relation
    // rows whose primaryID is 0, secondaryID 7 and dialogID 6.
    if (p == 0) return viewSecondary(0, s, m);
    // Both relations must hold: for p = 4, s = 9 a record needs a secondary filing under 4 and 9
    // and also a primary filing under 4, both for module m.
    return viewSecondary(p, s, m) + QStringLiteral(" AND ") + viewPrimary(p, m);
}

QString CommunicationsCategoryFilter(long e, long p, long s, long m) {
    const QString owner = QString::asprintf("[ownerID] = %ld", e);
    const QString categories = ViewCategoryFilter(p, s, m);
    return categories.isEmpty() ? owner : owner + QStringLiteral(" AND ") + categories;
}

QString ReportCategoryCondition(const QString& alias, long p, long s, long m) {
    if (p == 0 && s == 0) return {};
    if (s == 0) return reportPrimary(alias, p, m);
    if (p == 0) return reportSecondary(alias, s, m);
    return reportSecondary(alias, s, m) + QStringLiteral(" AND ") + reportPrimary(alias, p, m);
}

QString AttachCategoryCondition(const QString& query, const QString& joiner,
                                const QString& condition) {
    // An empty condition leaves the query as it was, without a dangling joiner.
    if (condition.isEmpty()) return query;
    return query + u' ' + joiner + u' ' + condition;
}

QString ViewCategoryFilterFor(int moduleId) {
    const CCategoryManager* m = CategoryManagerForModule(moduleId);
    return m ? ViewCategoryFilter(m->CurrentPrimaryID, m->CurrentSecondaryID, moduleId) : QString();
}

QString CommunicationsCategoryFilterFor(long ownerId) {
    constexpr int kCommunications = 6;
    const CCategoryManager* m = CategoryManagerForModule(kCommunications);
    // No manager gives 0 and 0, which leaves just the owner condition.
    return CommunicationsCategoryFilter(ownerId, m ? m->CurrentPrimaryID : 0,
                                        m ? m->CurrentSecondaryID : 0, kCommunications);
}
