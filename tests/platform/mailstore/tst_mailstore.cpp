#include <QtTest>

#include "platform/mailstore/FolderStore.h"
#include "platform/mailstore/MailReader.h"
#include "platform/mailstore/VCard.h"

using namespace mv::mailstore;

class TestMailStore : public QObject {
    Q_OBJECT
private slots:
    void dump();
};

static void dumpFolder(Folder* f, int depth) {
    qInfo().noquote() << QString(depth * 2, ' ') + "[" + f->name() + "] contacts=" << f->holdsContacts();
    auto items = f->items();
    for (int i = 1; i <= items->count(); ++i) {
        auto it = items->item(i, true);
        QStringList parts;
        for (auto k = it->text.begin(); k != it->text.end(); ++k)
            parts << QString::number(k.key(), 16) + "=" + k.value().left(60).replace('\n', "|").replace('\r', "~");
        parts.sort();
        qInfo().noquote() << QString(depth * 2 + 2, ' ') << it->source << it->receivedTime.toString(Qt::ISODate) << it->note << parts.join(" ; ");
    }
    for (const QString& n : items->notes()) qInfo().noquote() << "  NOTE" << n;
    for (int i = 1; i <= f->folderCount(); ++i) dumpFolder(f->folder(i), depth + 1);
}

void TestMailStore::dump() {
    auto store = FolderStore::open(QStringLiteral(MV_IMPORT_CORPUS "/.."));
    QVERIFY(store);
    for (int i = 1; i <= store->storeCount(); ++i) dumpFolder(store->store(i), 0);
}

QTEST_GUILESS_MAIN(TestMailStore)
#include "tst_mailstore.moc"
