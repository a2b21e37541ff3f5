/*
 * Checks the mail store library at three levels: whole stores on disk, single cards and messages
 * given as bytes, and a store built in memory. The corpus tests open a folder tree, find folders
 * by name, read their items into a hash keyed by source, and compare chosen properties with a
 * table of expected values. Other tests write damaged or huge files to a temporary folder and
 * check which problems become a note on an item and which a note on the listing. Stores, folders
 * and items are counted from 1, and a null pointer stands for one that does not exist. Folder
 * pointers are borrowed, so each test keeps its store open while it uses them.
 */
#include <QtTest>

#include "platform/mailstore/FolderStore.h"
#include "platform/mailstore/MailReader.h"
#include "platform/mailstore/MemoryStore.h"
#include "platform/mailstore/MimeModule.h"
#include "platform/mailstore/VCard.h"

using namespace mv::mailstore;

namespace {

// The path is made absolute and cleaned because readAll() cuts this many characters, plus one for
// the slash, from the front of each source. A trailing slash or a ".." left in it would shift the
// cut, and the keys would no longer match the sources in the data tables.
const QString kCorpus =
    QDir::cleanPath(QFileInfo(QStringLiteral(MV_IMPORT_CORPUS)).absoluteFilePath());

// The store whose one store is the corpus folder "import": folders "mail" (with "maildir"
// and "mbox" below) and "vcard".
std::unique_ptr<FolderStore> corpusStore() { return FolderStore::open(kCorpus + "/.."); }

// Looks only at direct subfolders, counting from 1. A null folder gives null, so lookups can be
// nested, as in child(child(import, "mail"), "mbox"), and a missing level shows up in the final
// result.
Folder* child(Folder* f, const QString& name) {
    for (int i = 1; f && i <= f->folderCount(); ++i)
        if (f->folder(i)->name() == name) return f->folder(i);
    return nullptr;
}

Folder* storeNamed(MailStore& s, const QString& name) {
    for (int i = 1; i <= s.storeCount(); ++i)
        if (s.store(i)->name() == name) return s.store(i);
    return nullptr;
}

// The first line that is not blank, with spaces and any "\r" left by a CRLF ending trimmed off.
// Text with no such line gives an empty string.
QString firstLine(const QString& text) {
    for (const QString& l : text.split(u'\n'))
        if (!l.trimmed().isEmpty()) return l.trimmed();
    return {};
}

// Every item of the folder, read whole, by its source (file, with the place in it).
QHash<QString, Item> readAll(Folder* folder) {
    QHash<QString, Item> out;
    auto items = folder->items();
    for (int i = 1; i <= items->count(); ++i) {
        // The second argument asks for the whole item. With false, a mail item comes without its
        // body, which the corpus tests need.
        const auto item = items->item(i, true);
        // The item is copied into the hash, so the result stays usable after the listing and the
        // store are gone. That lets the corpus tests keep it in a static.
        out.insert(item->source.mid(kCorpus.size() + 1), *item);
    }
    return out;
}

// Creates missing parent folders first, as opening a file for writing does not. The file is closed
// on return, so its bytes are on disk before a store is opened over them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot named like another with
// "_data" added fills the table for it, and the test then runs once for each row.
class TestMailStore : public QObject {
    Q_OBJECT
private slots:
    void corpusTree();
    void corpusContacts_data();
    void corpusContacts();
    void corpusMail_data();
    void corpusMail();
    void corpusCounts();
    void vcardDecoding_data();
    void vcardDecoding();
    void mimeRules();
    void readerModuleFromTheProgramsPlace();
    void badInput();
    void largeFiles();
    void progressStops();
    void memoryStore();
};

void TestMailStore::corpusTree() {
    auto store = corpusStore();
    QVERIFY(store);
    Folder* import = storeNamed(*store, "import");
    QVERIFY(import);
    Folder* mail = child(import, "mail");
    Folder* vcard = child(import, "vcard");
    QVERIFY(mail && vcard);
    QVERIFY(vcard->holdsContacts());
    QVERIFY(!mail->holdsContacts());
    // A Maildir's cur/ and new/ are its messages, not folders of their own.
    Folder* maildir = child(mail, "maildir");
    QVERIFY(maildir);
    QCOMPARE(maildir->folderCount(), 0);
    QVERIFY(child(mail, "mbox"));
    // A path that cannot be opened, or an empty one, gives a null store, not a store with no
    // folders.
    QVERIFY(!FolderStore::open(kCorpus + "/no-such-folder"));
    QVERIFY(!FolderStore::open(QString()));
}

void TestMailStore::corpusContacts_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("note");
    const QString noName = "This card has no name.";
    // The source serves both as the row's name in the test output and as the key looked up in the
    // hash. A card's key is its file and its place there: "vcard/v21-android-multi.vcf @94" is the
    // second card of that file. The note defaults to empty, so a row without one also demands that
    // the reader had nothing to report.
    auto row = [](const char* src, QString fn, QString first, QString org, QString mail,
                  QString tel, QString note = {}) {
        QTest::newRow(src) << QString::fromUtf8(src) << fn << first << org << mail << tel << note;
    };
    row("vcard/v21-android-multi.vcf @0", "", "", "", "john.doe@company.com", "", noName);
    row("vcard/v21-android-multi.vcf @94", "", "", "", "jane.doe@company.com", "", noName);
    row("vcard/v21-android-multi.vcf @188", u"Ñ Ñ Ñ Ñ Ñ"_qs, "", "", "", "123456789");
    row("vcard/v21-android-multi.vcf @448", u"Ñ Ñ Ñ Ñ Ñ Ñ Ñ Ñ Ñ Ñ Ñ"_qs, "", "", "", "123456");
    row("vcard/v21-android-multi.vcf @1348", u"Ñ Ñ Ñ Ñ"_qs, u"Ñ Ñ Ñ"_qs, u"ÑÑÑÑÑÑÑÑÑÑÑÑ"_qs,
        "bob@company.com", "123456");
    row("vcard/v21-android-multi.vcf @3333", u"ÑÑÑÑ"_qs, "", QString(44, QChar(0xD1)),
        "henry@company.com", "55556666");
    row("vcard/v21-complicated.vcf @0", "Joe Due", "Forrest", "Gump Shrimp Co.",
        "forrestgump@walladalla.com", "(111) 555-1212");
    row("vcard/v21-lowercase.vcf @0", "ian geiser", "ian", "Source eXtreme", "geiseri@yahoo.com",
        "");
    row("vcard/v21-outlook2007.vcf @0", "Mr. Michael Angstadt Jr.", "Michael", "TheCompany",
        "mike.angstadt@gmail.com", "(111) 555-1111");
    // Both names are empty, as in the first two rows, yet no note is expected here. This card has
    // a company, while those two have none.
    row("vcard/v21-qp-utf8-multi.vcf @0", "", "", "Bike Shop", "", "");
    row("vcard/v21-qp-utf8-multi.vcf @345", "Field after Address broken", "Broken", "", "", "");
    row("vcard/v21-qp-utf8-multi.vcf @789", "Field after Address not broken", "Broken", "", "", "");
    row("vcard/v21-qp-utf8-multi.vcf @1225", "Dr. med. Surname Name", "Surname", "", "", "");
    row("vcard/v21-qp-utf8-multi.vcf @1842", "Second Doctor", "Second", "", "", "");
    row("vcard/v21-sjis-multi.vcf @0", u"安藤ロイド3"_qs, "", "", "", "9");
    row("vcard/v21-sjis-multi.vcf @205", u"安藤ロイド4"_qs, "", "", "", "13");
    row("vcard/v21-sjis-multi.vcf @400", u"安藤ロイド5"_qs, "", "", "", "17");
    row("vcard/v30-evolution.vcf @0", "Mr. John Richter, James Doe Sr.", "John", "IBM",
        "john.doe@ibm.com", "905-666-1234");
    row("vcard/v30-gmail.vcf @0", "Mr. John Richter, James Doe Sr.", "John", "IBM",
        "john.doe@ibm.com", "905-555-1234");
    row("vcard/v30-rfc2426-two.vcf @0", "Frank Dawson", "", "Lotus Development Corporation",
        "Frank_Dawson@Lotus.com", "+1-919-676-9515");
    row("vcard/v30-rfc2426-two.vcf @370", "Tim Howes", "", "Netscape Communications Corp.",
        "howes@netscape.com", "+1-415-937-3419");
    // Nine characters repeated 11 times make 99 characters. The eight Greek letters take two bytes
    // each, so the value is 17 * 11 = 187 bytes in UTF-8, too long for one vCard line of 75
    // octets.
    row("vcard/v30-utf8-foldsplit.vcf @0", QString(u"βγδεαβγδ1"_qs).repeated(11), "", "", "", "");
    row("vcard/v40-full.vcf @0", "Dr. John Q. Public, III", "John", "Example Corp.",
        "john.public@example.com", "+1-555-555-5555");
    row("vcard/v40-group.vcf @0", "The Doe Family", "", "", "", "");
    // The ";ext=102" belongs to the number and must survive, although a semicolon separates parts
    // in other vCard values.
    row("vcard/v40-rfc6350.vcf @0", "Simon Perreault", "Simon", "Viagenie",
        "simon.perreault@viagenie.ca", "+1-418-656-9254;ext=102");
    row("vcard/v40-sortas-ja.vcf @0", u"安藤 ロイド"_qs, u"ロイド"_qs, u"グーグル"_qs, "", "");
}

void TestMailStore::corpusContacts() {
    QFETCH(QString, source);
    auto store = corpusStore();
    // Static, because this function runs anew for each row: the first row reads the whole folder
    // and the later ones reuse the copies.
    static QHash<QString, Item> all;
    if (all.isEmpty()) all = readAll(child(storeNamed(*store, "import"), "vcard"));
    // On failure the keys found are printed, which shows at once whether a file is missing or a
    // card was found at another offset.
    QVERIFY2(all.contains(source), qPrintable(QStringList(all.keys()).join(", ")));
    const Item& c = all[source];
    QCOMPARE(c.kind, ItemKind::Contact);
    QTEST(c.get(prop::FullName), "fullName");
    QTEST(c.get(prop::FirstName), "firstName");
    QTEST(c.get(prop::CompanyName), "company");
    QTEST(c.get(prop::Email1Address), "email");
    QTEST(c.get(prop::PrimaryTelephoneNumber), "phone");
    QTEST(c.note, "note");
}

void TestMailStore::corpusMail_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("firstLine");
    // As with the contacts, the source is both row name and key. An .eml or Maildir source is the
    // path alone, while a message in an mbox file also has its offset, as in "magick-45.mbox @72".
    // The last column is the start of the first line that is not blank.
    auto row = [](const char* src, QString subject, QString from, QString to, QString line) {
        QTest::newRow(src) << QString::fromUtf8(src) << subject << from << to << line;
    };
    row("mail/alt-netscape.eml", u"Die Hasen und die Frösche (Netscape Communicator 4.7)"_qs,
        "Doug Sauder", u"Heinz Müller"_qs, u"Die Hasen und die Frösche"_qs);
    row("mail/alt-utf8-8bit.eml", u"Tack alla trafikanter och fotgängare!"_qs, "malmoborg",
        "boende.malmoborg", "<http://malmoborg.se/2016/07/tack-alla-trafikanter-och-fotgangare/>");
    // Its text part is empty; the story is an attachment, never the body.
    row("mail/attach-pine.eml", u"Die Hasen und die Frösche"_qs, "Doug Sauder",
        u"Joe Blow; Heinz Müller"_qs, "");
    row("mail/bad-8bit-subject.eml",
        u"Formação FrenetikPolis: Mega Campanha Final Verão | Cursos de Setembro"_qs,
        u"Formação Frenetikpolis"_qs, "martin@internet.ao; iris@internet.ao; support@maxnet.ao",
        "TEST");
    row("mail/bad-missing-body.eml", "REDACTED", "SCS_2", "", "");
    row("mail/base64-outlook-8bithdr.eml", u"Die Hasen und die Frösche (Microsoft Outlook 00)"_qs,
        "Doug Sauder", u"Jürgen Schmürgen"_qs, u"Die Hasen und die Frösche"_qs);
    row("mail/euckr-base64-fromline.eml", u"NOTE: 한국말로 하는 것"_qs, "Jamis Buck",
        "willard15georgina@jamis.backpackit.com",
        u"대부분의 마찬가지로, 우리는 하나님을 믿습니다."_qs);
    row("mail/html-only-eudora.eml", u"Die Hasen und die Frösche"_qs, "Doug Sauder",
        u"Heinz Müller"_qs, u"Die Hasen und die Frösche"_qs);
    row("mail/iso2022jp.eml", u"まみむめも"_qs, "Mikel Lindsaar", u"みける"_qs, u"すみません。"_qs);
    row("mail/koi8r-base64-tb.eml", u"Алфавит"_qs, "Bug Reporter", "", u"Вопрос"_qs);
    row("mail/utf8-raw-headers.eml", u"Säying Hello"_qs, u"Jöhn Doe"_qs, u"Märy Smith"_qs, "body");
    row("mail/maildir/cur/1305664394.2171_402.cthulhu:2,", u"Motörhead"_qs, u"Mü"_qs,
        u"Helmut Kröger"_qs, "Test for issue #38, where apparently searching for accented");
    row("mail/maildir/cur/52:2,", "Re: [aur-general] Guidelines: cp, mkdir vs install",
        u"François Boulogne"_qs, "Allan McRae; Discussion about the Arch User Repository (AUR)",
        u"Le 29/12/2011 11:13, Allan McRae a écrit :"_qs);
    row("mail/maildir/cur/53:2,", u"Essai accentué"_qs, "Olivier Berger",
        "olivier.berger@it-sudparis.eu", u"Du texte accentué pour ça ..."_qs);
    row("mail/maildir/new/27:2,", "[notmuch] New to the list", "Keith Packard",
        "notmuch@notmuchmail.org", "On Tue, 17 Nov 2009 23:57:18 +0100, Israel Herraiz");
    row("mail/mbox/magick-45.mbox @72", "Re: File Conversion From HTML to PS and TIFF",
        "William Park", "Mark Sappol", "On Wed, Feb 09, 2000 at 07:53:50AM +0000, Mark Sappol");
    // A body whose type is only "text".
    row("mail/mbox/magick-45.mbox @65099", "Re: Annotate problems (PR#298)",
        "magick-bugs@simple.dallas.tx.us", "markov@ATComputing.nl",
        "Thank you for submitting an ImageMagick bug report to");
    row("mail/mbox/magick-45.mbox @132593", "Font metrics", "cristy@mystic.es.dupont.com",
        "magick-developer@imagemagick.org",
        "The problem with general font metrics in ImageMagick is that there are");
    // "From time to time" in the body is no separator.
    row("mail/mbox/unquoted-from.mbox @55", "unquoted From in body; extra info on From line", "foo",
        "", "Hello");
}

void TestMailStore::corpusMail() {
    QFETCH(QString, source);
    // This local hides the helper of the same name, so the helper is called as ::firstLine below.
    QFETCH(QString, firstLine);
    auto store = corpusStore();
    Folder* mail = child(storeNamed(*store, "import"), "mail");
    static QHash<QString, Item> all;
    if (all.isEmpty()) {
        // A folder's items do not include those of its subfolders, so all three folders are read.
        // Their keys cannot clash, since each holds the path below the corpus.
        all = readAll(mail);
        all.insert(readAll(child(mail, "maildir")));
        all.insert(readAll(child(mail, "mbox")));
    }
    QVERIFY2(all.contains(source), qPrintable(QStringList(all.keys()).join(", ")));
    const Item& m = all[source];
    QCOMPARE(m.kind, ItemKind::Mail);
    QTEST(m.get(prop::Subject), "subject");
    QTEST(m.get(prop::SenderName), "sender");
    QTEST(m.get(prop::To), "to");
    // An empty expectation means that the body must be blank. Otherwise the expected text need
    // only begin the line, so the table can hold shortened lines.
    if (firstLine.isEmpty())
        QVERIFY(m.get(prop::Body).trimmed().isEmpty());
    else
        QVERIFY2(::firstLine(m.get(prop::Body)).startsWith(firstLine),
                 qPrintable(::firstLine(m.get(prop::Body))));
    // Holds for the damaged messages too: each one in the table must yield a usable time and no
    // note.
    QVERIFY(m.receivedTime.isValid());
    QVERIFY(m.note.isEmpty());
}

void TestMailStore::corpusCounts() {
    auto store = corpusStore();
    Folder* import = storeNamed(*store, "import");
    Folder* mail = child(import, "mail");
    // The 11 of "mail" are its own messages; the 4 and 46 below it are counted separately. The
    // table for corpusContacts() has a row for each of the 26 cards, so a changed corpus needs
    // both places updated.
    struct {
        Folder* folder;
        int count;
    } const expected[] = {{child(import, "vcard"), 26},
                          {mail, 11},
                          {child(mail, "maildir"), 4},
                          {child(mail, "mbox"), 46}};
    for (const auto& e : expected) {
        auto items = e.folder->items();
        QCOMPARE(items->count(), e.count);
        QVERIFY(items->notes().isEmpty());
        // Indexes outside 1 to count give null. For "maildir", with 4 messages, both item(0) and
        // item(5) must be null.
        QVERIFY(!items->item(0));
        QVERIFY(!items->item(e.count + 1));
        // Listing reads the headers alone; the body comes with the whole item.
        const auto listed = items->item(1, false);
        QVERIFY(listed);
        if (listed->kind == ItemKind::Mail) QVERIFY(!listed->text.contains(prop::Body));
    }
}

void TestMailStore::vcardDecoding_data() {
    QTest::addColumn<QByteArray>("card");
    // Holds one of the prop constants, so each row can check a different property through the same
    // test.
    QTest::addColumn<int>("property");
    QTest::addColumn<QString>("value");
    // The fold falls between the two bytes of "é", C3 and A9. Lines must be joined as bytes before
    // they are decoded, since neither half is valid UTF-8 alone.
    QTest::newRow("3.0 fold inside a UTF-8 character")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jos\xC3\r\n \xA9 X\r\nEND:VCARD\r\n")
        << prop::FullName << u"José X"_qs;
    // The "=" at the end of the line joins "M=FC" and "ller", though the second line has no
    // leading space as a fold would. FC is then "ü" in the charset the property names; read as
    // UTF-8 it would be invalid.
    QTest::newRow("2.1 quoted-printable soft break, then charset")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:2.1\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:M=FC=\n"
               "ller\nEND:VCARD\n")
        << prop::FullName << u"Müller"_qs;
    // The value must be split at plain semicolons before escapes are removed. "Smith\, Jones\;
    // Co;Unit" splits into the company "Smith\, Jones\; Co" and the unit "Unit". Unescaping first
    // would end the company at "Jones".
    QTest::newRow("escapes in a structured value")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:A\nORG:Smith\\, Jones\\; Co;Unit\nEND:VCARD\n")
        << prop::CompanyName << u"Smith, Jones; Co"_qs;
    QTest::newRow("note newline escape")
        << QByteArray("BEGIN:VCARD\nVERSION:4.0\nFN:A\nNOTE:one\\ntwo\nEND:VCARD\n") << prop::Body
        << u"one\ntwo"_qs;
    // TYPE=home selects the property, and the "tel:" scheme is dropped from the value.
    QTest::newRow("4.0 tel uri")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:4.0\nFN:A\nTEL;VALUE=uri;TYPE=home:tel:+1-555\nEND:VCARD\n")
        << prop::HomeTelephoneNumber << u"+1-555"_qs;
    // The group prefix "item1." must be removed before the property name is matched.
    QTest::newRow("grouped property")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:3.0\nFN:A\nitem1.EMAIL;TYPE=INTERNET:a@b.c\nEND:VCARD\n")
        << prop::Email1Address << u"a@b.c"_qs;
    // N lists family name, given name, middle names, prefix and suffix. The full name is put
    // together as prefix, given and family name, and the empty parts leave no extra spaces.
    QTest::newRow("no FN: the name from N")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN:Doe;Jane;;Dr.;\nEND:VCARD\n") << prop::FullName
        << u"Dr. Jane Doe"_qs;
    // ADR has seven parts and the country is the last. The two empty ones in front, post office
    // box and extended address, must still be counted, or the values would land in the wrong
    // properties.
    QTest::newRow("work address and country")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:3.0\nFN:A\nADR;TYPE=WORK:;;1 Main St;Town;ST;12345;"
               "United States of America\nEND:VCARD\n")
        << prop::BusinessAddressCountry << u"United States of America"_qs;
}

// Hands ReadCard() the raw bytes of one card, with no file or store involved, so a failure here
// points to the decoding itself.
void TestMailStore::vcardDecoding() {
    QFETCH(QByteArray, card);
    QFETCH(int, property);
    QFETCH(QString, value);
    QCOMPARE(ReadCard(card).get(property), value);
}

void TestMailStore::readerModuleFromTheProgramsPlace() {
    // A program of the build tree (this test) uses the build's module; it is there.
    const QString here = QCoreApplication::applicationDirPath();
    const QString built = MimeModulePath(here);
    QVERIFY2(QFileInfo(built).isFile(), qPrintable(built));
    QCOMPARE(QFileInfo(built).fileName(), QLatin1String(kMimeModuleName));

    // Any other program: <prefix>/lib/morvane, also for a folder whose name only begins like
    // the build tree's.
    QCOMPARE(MimeModulePath(u"/opt/morvane/bin"_qs),
             u"/opt/morvane/lib/morvane/"_qs + kMimeModuleName);
    // Two levels up from the module's folder is the top of the build tree. The path is cleaned
    // before "-copy" is added, because added to a path ending in "/.." it would name a folder
    // "..-copy". With a build in /b the sibling is /b-copy/bin, which a bare prefix comparison
    // would take for part of /b.
    const QString buildDir = QFileInfo(built).absoluteDir().absoluteFilePath(u"../.."_qs);
    const QString sibling = QDir::cleanPath(buildDir) + u"-copy/bin"_qs;
    QCOMPARE(MimeModulePath(sibling),
             QDir::cleanPath(buildDir) + u"-copy/lib/morvane/"_qs + kMimeModuleName);

    // An installed layout loads and has the entry the reader calls.
    QTemporaryDir prefix;
    // lib/morvane must exist before the copy, as QFile::copy() does not create folders.
    QVERIFY(QDir(prefix.path()).mkpath(u"bin"_qs) && QDir(prefix.path()).mkpath(u"lib/morvane"_qs));
    const QString installed = MimeModulePath(prefix.filePath(u"bin"_qs));
    QCOMPARE(installed, prefix.filePath(u"lib/morvane/"_qs + kMimeModuleName));
    QVERIFY(QFile::copy(built, installed));
    QLibrary module(installed);
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    // The entry is found by name at run time, so the compiler cannot check the cast.
    // ReadMessageEntry has to match the function in the module exactly.
    auto read = reinterpret_cast<ReadMessageEntry>(module.resolve(kReadMessageEntry));
    QVERIFY(read);
    // The caller owns the item and the module fills it in.
    Item item;
    read("Subject: hello\r\nFrom: a@b.c\r\n\r\nbody\r\n", false, item);
    QCOMPARE(item.get(prop::Subject), u"hello"_qs);
    QCOMPARE(item.get(prop::Body), u"body\r\n"_qs);
}

void TestMailStore::mimeRules() {
    // An attachment is never the body, whatever comes first; encoded words and a legacy
    // charset are decoded.
    const QByteArray msg =
        "From: =?ISO-8859-1?Q?J=F6rg?= <j@x.de>\r\nTo: a@b.c, \"Bee\" <b@c.d>\r\n"
        "Subject: =?UTF-8?B?w4RyZ2Vy?=\r\nDate: Tue, 1 Feb 2000 10:00:00 +0000\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=XX\r\n\r\n"
        "--XX\r\nContent-Type: text/plain; name=a.txt\r\nContent-Disposition: attachment\r\n\r\n"
        "attached\r\n--XX\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\nGr=FC=DFe\r\n--XX--\r\n";
    // The first part is text/plain but marked as an attachment, so the body must come from the
    // second.
    const Item m = ReadMessage(msg, false);
    // F6 is "ö" in ISO-8859-1, the charset named inside the encoded word.
    QCOMPARE(m.get(prop::SenderName), u"Jörg"_qs);
    // A recipient with a display name is shown by that name, one without by its address, and they
    // are joined with "; ".
    QCOMPARE(m.get(prop::To), u"a@b.c; Bee"_qs);
    QCOMPARE(m.get(prop::Subject), u"Ärger"_qs);
    // Two decodings in turn: quoted-printable turns "Gr=FC=DFe" into bytes, then the part's
    // charset makes FC "ü" and DF "ß".
    QCOMPARE(m.get(prop::Body).trimmed(), u"Grüße"_qs);
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    QCOMPARE(m.receivedTime.toUTC(), QDateTime(QDate(2000, 2, 1), QTime(10, 0), Qt::UTC));
    // True reads the headers alone. The body property must then be absent, not just empty, hence
    // the check on text.contains().
    const Item headers = ReadMessage(msg, true);
    QCOMPARE(headers.get(prop::Subject), u"Ärger"_qs);
    QVERIFY(!headers.text.contains(prop::Body));
    // Text without a single header reads, with a note.
    QVERIFY(ReadMessage("just some words\r\nand more\r\n", false).note.contains("mail message"));
    QVERIFY(ReadMessage(msg, false).note.isEmpty());
    // Only an attachment: no body at all.
    const QByteArray onlyAttachment =
        "Subject: s\r\nContent-Type: text/plain\r\nContent-Disposition: attachment\r\n\r\nx\r\n";
    QCOMPARE(ReadMessage(onlyAttachment, false).get(prop::Body), QString());
}

void TestMailStore::badInput() {
    QTemporaryDir dir;
    // Folders directly below the opened one are stores, and those below them are mail folders.
    // Here that gives one store with "folder" and "cards".
    const QString f = dir.path() + "/store/folder";
    QByteArray binary(4096, '\0');
    // As 37 is odd, i * 37 modulo 256 takes each byte value once in 256 steps, so the 4096 bytes
    // hold each value 16 times. The data is the same on each run.
    for (int i = 0; i < binary.size(); ++i) binary[i] = char((i * 37) & 0xFF);
    writeFile(f + "/binary.eml", binary);
    // The closing "--Q--" is missing and the text stops in mid-word. What is there, "hal", must
    // still become the body, without a note.
    writeFile(f + "/truncated.eml",
              "Subject: cut\r\nFrom: a@b.c\r\nContent-Type: multipart/mixed; "
              "boundary=Q\r\n\r\n--Q\r\nContent-Type: text/plain\r\n\r\nhal");
    writeFile(f + "/bad-charset.eml",
              "Subject: =?x-no-such?Q?abc?=\r\nContent-Type: text/plain; charset=x-no-such\r\n\r\n"
              "caf\xE9\r\n");
    const QString c = dir.path() + "/store/cards";
    writeFile(c + "/cut.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:Cut Off\nEMAIL:c@d.e\n");
    writeFile(c + "/noname.vcf", "BEGIN:VCARD\nVERSION:3.0\nEMAIL:x@y.z\nEND:VCARD\n");
    writeFile(c + "/binary.vcf", binary);
    auto store = FolderStore::open(dir.path());
    QVERIFY(store);
    Folder* mail = child(store->store(1), "folder");
    Folder* cards = child(store->store(1), "cards");
    QVERIFY(mail && cards && cards->holdsContacts());
    auto items = mail->items();
    QCOMPARE(items->count(), 3);
    QHash<QString, Item> byName;
    for (int i = 1; i <= 3; ++i) {
        const auto item = items->item(i, true);
        QVERIFY(item);
        // Keyed by file name, so the checks do not depend on the order in which the folder lists
        // its files.
        byName.insert(QFileInfo(item->source).fileName(), *item);
    }
    QVERIFY(byName["binary.eml"].note.contains("mail message"));
    QCOMPARE(byName["truncated.eml"].get(prop::Subject), u"cut"_qs);
    QVERIFY(byName["truncated.eml"].note.isEmpty());
    QCOMPARE(firstLine(byName["truncated.eml"].get(prop::Body)), u"hal"_qs);
    // With an unknown charset the text must still be readable: the byte E9 is expected to come out
    // as "é", as it would in ISO-8859-1.
    QCOMPARE(firstLine(byName["bad-charset.eml"].get(prop::Body)), u"café"_qs);
    auto contacts = cards->items();
    // Three files but two contacts. Unlike binary.eml, which stays in the listing as a message
    // with a note, binary.vcf yields no item, so its note is on the listing.
    QCOMPARE(contacts->count(), 2);
    QCOMPARE(contacts->notes().size(), 1);
    QVERIFY(contacts->notes()[0].contains("binary.vcf"));
    QHash<QString, Item> cardByName;
    for (int i = 1; i <= 2; ++i) {
        const auto item = contacts->item(i, true);
        // A card's source ends in its offset, so "cut.vcf @0" is cut at the first space to leave
        // the file name.
        cardByName.insert(QFileInfo(item->source.section(' ', 0, 0)).fileName(), *item);
    }
    QCOMPARE(cardByName["cut.vcf"].get(prop::FullName), u"Cut Off"_qs);
    QCOMPARE(cardByName["cut.vcf"].note, u"This card is cut off."_qs);
    QCOMPARE(cardByName["noname.vcf"].note, u"This card has no name."_qs);
    QCOMPARE(cardByName["noname.vcf"].get(prop::Email1Address), u"x@y.z"_qs);
}

void TestMailStore::largeFiles() {
    QTemporaryDir dir;
    const qint64 size = 50ll * 1024 * 1024;
    // A 50 MB message: its headers are listed, its text is not read.
    {
        // The inner block closes the file before the store reads it.
        QDir().mkpath(dir.path() + "/s/m");
        QFile f(dir.path() + "/s/m/huge.eml");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Subject: huge\r\nFrom: Big <b@g.h>\r\n\r\n");
        const QByteArray line(1000, 'x');
        while (f.size() < size) f.write(line + "\r\n");
    }
    {
        QDir().mkpath(dir.path() + "/s/c");
        QFile f(dir.path() + "/s/c/huge.vcf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCARD\nFN:x\n");
        // Growing the file by resize() reaches the size without writing 50 MB of data.
        f.resize(size);
    }
    auto store = FolderStore::open(dir.path());
    auto items = child(store->store(1), "m")->items();
    QCOMPARE(items->count(), 1);
    const auto message = items->item(1, true);
    QCOMPARE(message->get(prop::Subject), u"huge"_qs);
    QCOMPARE(message->get(prop::SenderName), u"Big"_qs);
    // A message too large to read whole stays in the list with its headers and carries the note
    // itself. An oversized card file gives no items, so its note is on the listing.
    QVERIFY(message->note.contains("too large"));
    auto cards = child(store->store(1), "c")->items();
    QCOMPARE(cards->count(), 0);
    QCOMPARE(cards->notes().size(), 1);
    QVERIFY(cards->notes()[0].contains("too large"));
}

void TestMailStore::progressStops() {
    auto store = corpusStore();
    Folder* mbox = child(child(storeNamed(*store, "import"), "mail"), "mbox");
    int calls = 0;
    // The callback returns true at the first call (1 < 2) and false at the second (2 < 2). A false
    // must end the listing with a null result and no further call, so the count stays at 2.
    QVERIFY(!mbox->items([&](qint64, qint64) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
    // Starting at -1 lets a first report of 0 count as ordered. It also makes the last check fail
    // if the callback is never called, since -1 differs from the total of 0.
    qint64 last = -1, total = 0;
    bool ordered = true;
    QVERIFY(mbox->items([&](qint64 d, qint64 t) -> bool {
        ordered = ordered && d >= last;
        last = d;
        total = t;
        return true;
    }));
    QVERIFY(ordered);
    // The final report must reach the total, so that a progress display ends full.
    QCOMPARE(last, total);
}

void TestMailStore::memoryStore() {
    MemoryStore store;
    MemoryFolder& s = store.addStore("S");
    // Folders keep the order in which they are added, so "Inbox" is folder 1 and "Contacts" folder
    // 2. The second argument of addFolder() makes it a contacts folder.
    s.addFolder("Inbox").addMail("Hi", "Ann", "Bob", QDateTime(QDate(2020, 1, 2), QTime(3, 4)),
                                 "b");
    s.addFolder("Contacts", true).addContact({{prop::FullName, "Ann"}});
    QCOMPARE(store.storeCount(), 1);
    QVERIFY(!store.store(2));
    QCOMPARE(s.folderCount(), 2);
    QVERIFY(s.folder(2)->holdsContacts());
    auto items = s.folder(1)->items();
    QCOMPARE(items->count(), 1);
    QCOMPARE(items->item(1)->get(prop::Subject), u"Hi"_qs);
    QVERIFY(!items->item(2));
}

// Runs with a QCoreApplication and no GUI. An application object is needed because
// applicationDirPath() is used above.
QTEST_GUILESS_MAIN(TestMailStore)
#include "tst_mailstore.moc"
