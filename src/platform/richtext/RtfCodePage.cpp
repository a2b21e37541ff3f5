#include "platform/richtext/RtfCodePage.h"

#include <QStringDecoder>

namespace mv::richtext::detail {

namespace {

// cp1252 0x80..0x9F. The five bytes cp1252 leaves undefined map to the C1 control of the
// same value, as Windows' MultiByteToWideChar does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

void decodeCp1252(const QByteArray& bytes, QString& out) {
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b)));
    }
}

// Qt/ICU names of the Windows code pages RTF documents use.
QByteArray nameForCodePage(int cp) {
    switch (cp) {
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        case 852:
            return "IBM852";
        case 866:
            return "IBM866";
        case 874:
            return "windows-874";
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "windows-949";
        case 950:
            return "Big5";
        case 1361:
            return "johab";
        case 10000:
            return "macintosh";
        case 10006:
            return "x-mac-greek";
        case 10007:
            return "x-mac-cyrillic";
        case 10029:
            return "x-mac-centraleurroman";
        case 10081:
            return "x-mac-turkish";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 20932:
            return "EUC-JP";
        case 51932:
            return "EUC-JP";
        case 51949:
            return "EUC-KR";
        case 54936:
            return "GB18030";
        case 65001:
            return "UTF-8";
        default:
            break;
    }
    if (cp >= 1250 && cp <= 1258) return "windows-" + QByteArray::number(cp);
    if (cp >= 28592 && cp <= 28605) return "ISO-8859-" + QByteArray::number(cp - 28590);
    return {};
}

// The Mac code pages that Qt's codecs (ICU) have no table for, read through the code page of
// the same script and encoding that they have: the letters come out right, a few of the Mac
// page's own punctuation and symbol bytes may not. 0 when cp is not one of them.
int standInFor(int cp) {
    switch (cp) {
        case 10001:
            return 932;  // Japanese: Shift-JIS (Apple's own single bytes: see decodeMacJapanese)
        case 10002:
            return 950;  // Traditional Chinese: Big5
        case 10003:
            return 949;  // Korean: EUC-KR (KS X 1001)
        case 10004:
            return 28596;  // Arabic: its letters stand where ISO-8859-6 has them
        case 10005:
            return 1255;  // Hebrew: its letters stand where cp1255 has them
        case 10008:
            return 936;    // Simplified Chinese: GB2312 (EUC-CN), GBK being its superset
        case 10010:        // Romanian
        case 10079:        // Icelandic
        case 10082:        // Croatian
            return 10000;  // Mac Roman with a few letters of their own
        case 10017:
            return 10007;  // Ukrainian: Mac Cyrillic
        case 10021:
            return 874;  // Thai: TIS-620
        default:
            return 0;
    }
}

bool isShiftJisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Apple's single bytes of Mac Japanese, where Shift-JIS has none.
char16_t macJapaneseSingle(unsigned char b) {
    switch (b) {
        case 0x80:
            return u'\\';
        case 0xA0:
            return 0x00A0;
        case 0xFD:
            return 0x00A9;
        case 0xFE:
            return 0x2122;
        case 0xFF:
            return 0x2026;
        default:
            return 0;
    }
}

}  // namespace

int codePageForCharset(int charset) {
    switch (charset) {
        case 0:
            return 1252;  // ANSI_CHARSET, as the rich-edit control reads it
        case 77:
            return 10000;  // MAC_CHARSET: Mac Roman
        case 78:
            return 10001;  // Mac Shift-JIS
        case 79:
            return 10003;  // Mac Hangul
        case 80:
            return 10008;  // Mac GB2312
        case 81:
            return 10002;  // Mac Big5
        case 83:
            return 10005;  // Mac Hebrew
        case 84:
            return 10004;  // Mac Arabic
        case 85:
            return 10006;  // Mac Greek
        case 86:
            return 10081;  // Mac Turkish
        case 87:
            return 10021;  // Mac Thai
        case 88:
            return 10029;  // Mac East Europe
        case 89:
            return 10007;  // Mac Russian
        case 128:
            return 932;  // SHIFTJIS_CHARSET
        case 129:
            return 949;  // HANGUL_CHARSET
        case 130:
            return 1361;  // JOHAB_CHARSET
        case 134:
            return 936;  // GB2312_CHARSET
        case 136:
            return 950;  // CHINESEBIG5_CHARSET
        case 161:
            return 1253;  // GREEK_CHARSET
        case 162:
            return 1254;  // TURKISH_CHARSET
        case 163:
            return 1258;  // VIETNAMESE_CHARSET
        case 177:
            return 1255;  // HEBREW_CHARSET
        case 178:
            return 1256;  // ARABIC_CHARSET
        case 186:
            return 1257;  // BALTIC_CHARSET
        case 204:
            return 1251;  // RUSSIAN_CHARSET
        case 222:
            return 874;  // THAI_CHARSET
        case 238:
            return 1250;  // EASTEUROPE_CHARSET
        case 254:
            return 437;  // PC437
        case 255:
            return 850;  // OEM_CHARSET
        default:
            return 0;  // 1 DEFAULT, 2 SYMBOL and the rest
    }
}

int cp1252ByteFor(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i) {
        // The C1 controls that cp1252 leaves undefined get no fallback.
        if (kCp1252High[i] == c && c >= 0x100) return 0x80 + i;
    }
    return -1;
}

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

QStringDecoder* CodePageDecoder::decoderFor(int cp) {
    auto it = decoders_.constFind(cp);
    if (it != decoders_.constEnd()) return it->get();
    std::shared_ptr<QStringDecoder> dec;
    const QByteArray name = nameForCodePage(cp);
    if (!name.isEmpty()) {
        dec = std::make_shared<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        if (!dec->isValid()) dec.reset();
    }
    // Bounded: the code pages come from control-word parameters, so cap what is remembered.
    if (decoders_.size() < 64) decoders_.insert(cp, dec);
    return dec.get();
}

void CodePageDecoder::decodeMacJapanese(const QByteArray& bytes, QString& out) {
    // Shift-JIS, except for the bytes that are neither a character nor a lead byte there.
    qsizetype from = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isShiftJisLead(b)) {
            ++i;  // its trail byte, whatever it is
            continue;
        }
        if (const char16_t c = macJapaneseSingle(b)) {
            decode(932, bytes.sliced(from, i - from), out);
            out.append(QChar(c));
            from = i + 1;
        }
    }
    if (from < n) decode(932, bytes.sliced(from), out);
}

void CodePageDecoder::decode(int cp, const QByteArray& bytes, QString& out) {
    if (bytes.isEmpty()) return;
    if (cp == 10001) {
        decodeMacJapanese(bytes, out);
        return;
    }
    if (const int standIn = standInFor(cp)) cp = standIn;
    if (cp == 28591) {  // ISO-8859-1
        out.append(QString::fromLatin1(bytes));
        return;
    }
    if (cp != 1252 && cp != 0) {
        if (QStringDecoder* dec = decoderFor(cp)) {
            out.append(QString(dec->decode(bytes)));
            return;
        }
    }
    decodeCp1252(bytes, out);
}

}  // namespace mv::richtext::detail
