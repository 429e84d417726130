// Compiles Vantrel.rc (written by the build from res/Vantrel.rc.in) with the
// MinGW resource compiler, as the Windows build does, and reads the compiled
// resources back byte by byte.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr quint16 RT_ICON = 3;
constexpr quint16 RT_GROUP_ICON = 14;
constexpr quint16 RT_VERSION = 16;
constexpr quint16 RT_MANIFEST = 24;
constexpr quint16 kGermanAustria = 0x0C07;
constexpr quint16 kNeutral = 0x0000;
// Packs two 16-bit parts into one word, the first in the upper half: major 1 and minor 2 give
// 0x00010002. Each part must stay below 65536, or it would spill into its neighbour or be cut off.
constexpr quint32 kVersionHigh = quint32(VERSION_MAJOR) << 16 | VERSION_MINOR;
constexpr quint32 kVersionLow = quint32(VERSION_PATCH) << 16 | VERSION_TWEAK;

// Little-endian read, and the one place where offsets are checked: u32, i32, readId and the
// parsers come through here, so a malformed length ends in an exception rather than a read outside
// the array.
quint16 u16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        throw std::out_of_range("u16 past the end");
    // The quint8 casts matter because char may be signed: without them a byte such as 0xE4 would
    // be sign-extended and overwrite the high byte.
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

qint32 i32(const QByteArray& b, qsizetype at)
{
    return qint32(u32(b, at));
}

// A resource type or name: a number, or a text.
struct ResId {
    // When set, the entry is known by number and text stays empty; when unset, text holds the
    // name. The defaulted comparison looks at both members, so this convention is what lets ids
    // made by num and str match parsed ones.
    std::optional<quint16> number;
    QString text;
    bool operator==(const ResId&) const = default;
    // Texts are put in quotes so that a resource named "1" can't be mistaken for number 1 in the
    // resource list.
    QString toString() const { return number ? QString::number(*number) : '"' + text + '"'; }
};

struct Resource {
    ResId type;
    ResId name;
    quint16 language = 0;
    QByteArray data;
};

// Reads one type or name and moves at past it, so that consecutive calls walk the header. It
// doesn't skip the padding that may follow a text; the caller aligns once both ids are read.
ResId readId(const QByteArray& b, qsizetype& at)
{
    ResId id;
    // 0xFFFF marks a number in the next two bytes, four bytes in all. Any other first word is
    // already the first character of a zero-terminated UTF-16 text.
    if (u16(b, at) == 0xFFFF) {
        id.number = u16(b, at + 2);
        at += 4;
        return id;
    }
    for (quint16 c; (c = u16(b, at)) != 0; at += 2)
        id.text += QChar(c);
    // Steps over the terminating zero, at which the loop stopped.
    at += 2;
    return id;
}

// The .res file: a list of entries, each a header (sizes, type, name,
// language) and its data, both aligned to four bytes. The first entry is an
// empty marker.
QList<Resource> parseRes(const QByteArray& b)
{
    QList<Resource> out;
    qsizetype at = 0;
    bool first = true;
    while (at < b.size()) {
        const quint32 dataSize = u32(b, at);
        const quint32 headerSize = u32(b, at + 4);
        qsizetype p = at + 8;
        Resource r;
        r.type = readId(b, p);
        r.name = readId(b, p);
        // Names have varying length, so the fixed header fields start at the next multiple of
        // four. With the name "MAINICON" and a numeric type the ids end 30 bytes into the entry,
        // and the fields start at 32.
        p = (p + 3) & ~qsizetype(3);
        // A 4-byte data version and 2 bytes of memory flags come before the language.
        r.language = u16(b, p + 6);
        // mid would silently shorten data that runs past the end, so a truncated file has to be
        // caught before it.
        if (qsizetype(at + headerSize + dataSize) > b.size())
            throw std::out_of_range("resource data past the end");
        r.data = b.mid(at + headerSize, dataSize);
        at = (at + headerSize + dataSize + 3) & ~qsizetype(3);
        // Only the leading entry may be dropped for having no data; a later empty resource is kept
        // and would show up in resourceList.
        if (first && dataSize == 0) {
            first = false;
            continue;
        }
        first = false;
        out.append(r);
    }
    return out;
}

// Returns the first match whatever its language, or null. The pointer refers into the list, so it
// holds only while the list is unchanged; m_res is filled once in initTestCase and then left
// alone. Types given as text never match, since their number is unset.
const Resource* find(const QList<Resource>& list, quint16 type, const ResId& name)
{
    for (const Resource& r : list)
        if (r.type.number == type && r.name == name)
            return &r;
    return nullptr;
}

ResId num(quint16 n)
{
    return ResId{n, {}};
}
ResId str(const char* s)
{
    return ResId{std::nullopt, QString::fromLatin1(s)};
}

// One node of the version block: wLength, wValueLength, wType, a key in
// UTF-16, then the value and the children, each aligned to four bytes.
struct VersionNode {
    QString key;
    quint16 type = 0;
    QByteArray value;  // raw bytes of the value
    QList<VersionNode> children;
};

// Parses the node at the given offset and, by recursion, its children. Alignment is computed from
// the start of b, not from the node, so b must be the whole version block. valueInWords tells how
// the value length of text nodes (type 1) is counted: true for characters, false for bytes.
VersionNode parseVersionNode(const QByteArray& b, qsizetype at, bool valueInWords)
{
    VersionNode node;
    const quint16 length = u16(b, at);
    const quint16 valueLength = u16(b, at + 2);
    node.type = u16(b, at + 4);
    // wLength covers the header, key, value and children of the node, but not the padding after
    // it, which is why the step to the next sibling rounds up.
    const qsizetype end = at + length;
    // Six bytes is the size of the three leading words. This check also keeps the child loop
    // finite: a child of length 0 throws here before the loop could step by nothing.
    if (length < 6 || end > b.size())
        throw std::out_of_range("version node length");
    qsizetype p = at + 6;
    for (quint16 c; (c = u16(b, p)) != 0; p += 2)
        node.key += QChar(c);
    // p stands on the key's terminator; this skips it and aligns. For the root, "VS_VERSION_INFO"
    // starts at 6 and its terminator is at 36, so the value begins at (36 + 5) & ~3 = 40.
    p = (p + 2 + 3) & ~qsizetype(3);
    // String values count their length in characters, binary ones in bytes.
    const qsizetype valueBytes = (valueInWords && node.type == 1) ? valueLength * 2 : valueLength;
    node.value = b.mid(p, valueBytes);
    p = (p + valueBytes + 3) & ~qsizetype(3);
    while (p < end) {
        node.children.append(parseVersionNode(b, p, valueInWords));
        // Moves on by the child's own wLength, rounded up. After the last child the rounding may
        // take p beyond end, which just ends the loop.
        p = (p + u16(b, p) + 3) & ~qsizetype(3);
    }
    return node;
}

// Takes the text up to the first zero character or the end of the value, so terminators and
// padding don't reach the comparison. An empty value gives an empty string.
QString utf16Value(const QByteArray& value)
{
    QString s;
    for (qsizetype i = 0; i + 1 < value.size(); i += 2) {
        const QChar c(u16(value, i));
        if (c.isNull())
            break;
        s += c;
    }
    return s;
}

// An unreadable file and an empty one both give an empty array; callers that need content must
// check for that.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Expected directory entry of one square image. colours is a single byte in the icon directory, so
// 256 and more colours are written as 0.
struct IconImage {
    int size;
    int colours;
    int bits;
};
// The order is part of the expectation: the entry at index i belongs to the icon resource numbered
// i + 1.
const IconImage kIconImages[] = {
    {32, 16, 4}, {16, 16, 4}, {48, 0, 8}, {32, 0, 8}, {16, 0, 8}, {48, 0, 32}, {32, 0, 32}, {16, 0, 32},
};

// Pixel of an icon DIB: straight RGBA, alpha from the 32-bit data or the AND
// mask. Rows are stored bottom-up.
struct Rgba {
    int r, g, b, a;
};
// Expects a complete square DIB with a 40-byte header and 4, 8 or 32 bits per pixel, and x and y
// inside the image. The data follow in this order: header, palette, colour rows, mask rows. The
// width serves as the height too, because the header's height counts the mask as well.
Rgba dibPixel(const QByteArray& dib, int x, int y)
{
    const int w = i32(dib, 4);
    const int bits = u16(dib, 14);
    // Four bytes per palette entry: 64 bytes for 4-bit images, 1024 for 8-bit ones, none for
    // 32-bit.
    const int paletteSize = bits <= 8 ? (1 << bits) * 4 : 0;
    const qsizetype pixels = 40 + paletteSize;
    // Rows are padded to 32 bits. At 4 bits a 16-pixel row takes 8 bytes; its mask row, at one bit
    // per pixel, needs 2 bytes but takes 4.
    const int stride = ((w * bits + 31) / 32) * 4;
    const int maskStride = ((w + 31) / 32) * 4;
    const int row = w - 1 - y;
    // The mask begins after all w colour rows. Its highest bit is the leftmost pixel, and a set
    // bit means transparent.
    const bool masked = (quint8(dib[pixels + stride * w + row * maskStride + x / 8]) >> (7 - x % 8)) & 1;
    if (bits == 32) {
        const qsizetype p = pixels + row * stride + x * 4;
        // Stored as blue, green, red, alpha. The mask is not consulted for 32-bit images.
        return {quint8(dib[p + 2]), quint8(dib[p + 1]), quint8(dib[p]), quint8(dib[p + 3])};
    }
    int index = quint8(dib[pixels + row * stride + x * bits / 8]);
    // Two pixels share a byte, the left one in the high half: x = 5 reads byte 2 and takes its low
    // half.
    if (bits == 4)
        index = x % 2 ? index & 0xF : index >> 4;
    const qsizetype e = 40 + index * 4;
    return {quint8(dib[e + 2]), quint8(dib[e + 1]), quint8(dib[e]), masked ? 0 : 255};
}

}  // namespace

// Qt Test runs initTestCase first and skips the tests if it fails, so they can rely on the members
// being filled.
class TestWinRes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scriptIsPlainAscii();
    void resourceList();
    void iconGroup();
    void iconImagesMatchIcoFile();
    void iconPixels();
    void manifest();
    void versionFixedPart();
    void versionStrings();
    void objectFileHoldsTheSameResources();

private:
    QByteArray compile(const QStringList& extra, const QString& output);

    // Holds the compiled files and dumps, and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
    QList<Resource> m_res;
    QByteArray m_objectDump;
    QByteArray m_resDump;
};

// Runs windres and returns the content of output, which must be the path that args name after -o.
// A failed start, a timeout of 60 seconds, a crash or a non-zero exit code gives an empty array,
// with the tool's error text in the log, so callers only test for emptiness.
QByteArray TestWinRes::compile(const QStringList& args, const QString& output)
{
    QProcess windres;
    windres.start(QStringLiteral(WINDRES), args);
    if (!windres.waitForFinished(60000) || windres.exitStatus() != QProcess::NormalExit || windres.exitCode() != 0) {
        qWarning("%s %s\n%s", WINDRES, qPrintable(args.join(' ')), windres.readAllStandardError().constData());
        return {};
    }
    return readFile(output);
}

void TestWinRes::initTestCase()
{
    // A missing tool counts as a failure, not as a skipped test.
    if (QByteArray(WINDRES).isEmpty())
        QFAIL("x86_64-w64-mingw32-windres was not found (Debian package binutils-mingw-w64-x86-64)");
    QVERIFY(m_dir.isValid());
    // windres has no preprocessor of its own; the host compiler serves.
    const QStringList common = {
        QStringLiteral("--preprocessor=" CXX_COMPILER),
        QStringLiteral("--preprocessor-arg=-E"),
        QStringLiteral("--preprocessor-arg=-xc"),
        QStringLiteral("--preprocessor-arg=-DRC_INVOKED"),
        QStringLiteral("-I"),
        QStringLiteral(RES_DIR),
        QStringLiteral(RC_FILE),
    };
    const QString res = m_dir.filePath(QStringLiteral("Vantrel.res"));
    const QByteArray bytes = compile(common + QStringList{"-O", "res", "-o", res}, res);
    QVERIFY(!bytes.isEmpty());
    m_res = parseRes(bytes);

    // The object file is what a Windows link takes; windres dumps it and the
    // .res as resource scripts, to be compared.
    const QString obj = m_dir.filePath(QStringLiteral("Vantrel.o"));
    QVERIFY(!compile(common + QStringList{"-O", "coff", "-o", obj}, obj).isEmpty());
    const QString fromObj = m_dir.filePath(QStringLiteral("FromObject.rc"));
    const QString fromRes = m_dir.filePath(QStringLiteral("FromRes.rc"));
    // The inputs are already compiled here, so the preprocessor options are left out; -J names the
    // input format instead.
    m_objectDump = compile({"-J", "coff", "-i", obj, "-O", "rc", "-o", fromObj}, fromObj);
    m_resDump = compile({"-J", "res", "-i", res, "-O", "rc", "-o", fromRes}, fromRes);
    QVERIFY(!m_objectDump.isEmpty() && !m_resDump.isEmpty());
}

void TestWinRes::scriptIsPlainAscii()
{
    for (const char* name : {RC_FILE, RES_DIR "/Vantrel.manifest"}) {
        const QByteArray text = readFile(QLatin1String(name));
        QVERIFY2(!text.isEmpty(), name);
        // The cast comes first because a plain char above 0x7F may be negative or positive
        // depending on the platform. Besides printable characters only line ends and tabs pass.
        for (char c : text)
            QVERIFY2(quint8(c) < 0x80 && (c >= 0x20 || c == '\n' || c == '\r' || c == '\t'), name);
    }
}

// Exactly our own resources, each with its language.
void TestWinRes::resourceList()
{
    QStringList got;
    // The language is written as four hex digits with leading zeros, so 0x0C07 becomes "0c07" and
    // neutral becomes "0000".
    for (const Resource& r : m_res)
        got << QStringLiteral("%1/%2/%3").arg(r.type.toString(), r.name.toString()).arg(r.language, 4, 16, QChar('0'));
    QStringList expected;
    for (int i = 1; i <= 8; ++i)
        expected << QStringLiteral("3/%1/0c07").arg(i);
    expected << QStringLiteral("14/\"MAINICON\"/0c07") << QStringLiteral("16/1/0c07") << QStringLiteral("24/1/0000");
    // Sorting both sides leaves the order in the .res file open, while a missing, extra or
    // duplicate entry still makes the lists differ.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

// Checks the icon directory, a 6-byte header with 14 bytes per image, and follows each entry's id
// to the image it names, so that directory and image headers must agree with kIconImages and with
// each other.
void TestWinRes::iconGroup()
{
    const Resource* group = find(m_res, RT_GROUP_ICON, str("MAINICON"));
    QVERIFY(group);
    QCOMPARE(group->language, kGermanAustria);
    const QByteArray& g = group->data;
    QCOMPARE(u16(g, 0), quint16(0));
    QCOMPARE(u16(g, 2), quint16(1));  // icons, not cursors
    QCOMPARE(u16(g, 4), quint16(8));
    QCOMPARE(g.size(), 6 + 8 * 14);
    for (int i = 0; i < 8; ++i) {
        const qsizetype e = 6 + i * 14;
        const IconImage& want = kIconImages[i];
        const QByteArray where = QByteArray("image ") + QByteArray::number(i + 1);
        QVERIFY2(quint8(g[e]) == want.size && quint8(g[e + 1]) == want.size, where);
        QVERIFY2(quint8(g[e + 2]) == want.colours, where);
        QVERIFY2(u16(g, e + 4) == 1 && u16(g, e + 6) == want.bits, where);
        const quint16 id = u16(g, e + 12);
        QCOMPARE(id, quint16(i + 1));
        const Resource* image = find(m_res, RT_ICON, num(id));
        QVERIFY2(image, where);
        QCOMPARE(image->language, kGermanAustria);
        // The size in the directory must be that of the image resource itself.
        QCOMPARE(quint32(image->data.size()), u32(g, e + 8));
        // Each image is a DIB with its AND mask: twice the height in the header.
        QCOMPARE(u32(image->data, 0), 40u);
        QCOMPARE(i32(image->data, 4), want.size);
        QCOMPARE(i32(image->data, 8), 2 * want.size);
        QCOMPARE(int(u16(image->data, 14)), want.bits);
        const int stride = ((want.size * want.bits + 31) / 32) * 4;
        const int maskStride = ((want.size + 31) / 32) * 4;
        const int palette = want.bits <= 8 ? (1 << want.bits) * 4 : 0;
        // For the first image, 32 pixels at 4 bits: 40 + 64 + (16 + 4) * 32 = 744 bytes. An exact
        // match shows that nothing is missing or appended, and that the offsets used by dibPixel
        // stay inside the data.
        QCOMPARE(image->data.size(), 40 + palette + (stride + maskStride) * want.size);
    }
}

// The compiled images are the committed .ico's, byte for byte, in its order.
void TestWinRes::iconImagesMatchIcoFile()
{
    const QByteArray ico = readFile(QStringLiteral(RES_DIR "/Vantrel.ico"));
    QCOMPARE(u16(ico, 4), quint16(8));
    for (int i = 0; i < 8; ++i) {
        // Entries in an .ico file take 16 bytes, not 14: they end in a 32-bit file offset where
        // the compiled group has a 16-bit id.
        const qsizetype e = 6 + i * 16;
        const Resource* image = find(m_res, RT_ICON, num(quint16(i + 1)));
        QVERIFY(image);
        QCOMPARE(image->data, ico.mid(u32(ico, e + 12), u32(ico, e + 8)));
    }
}

// A disc: transparent corners and centre hole, opaque surface; the 16-colour
// images carry the green, cyan and yellow sectors and the black outline, the
// 32-bit ones soft edges.
void TestWinRes::iconPixels()
{
    for (int i = 0; i < 8; ++i) {
        const IconImage& want = kIconImages[i];
        const QByteArray& dib = find(m_res, RT_ICON, num(quint16(i + 1)))->data;
        const int s = want.size;
        const QByteArray where = QByteArray("image ") + QByteArray::number(i + 1);
        QVERIFY2(dibPixel(dib, 0, 0).a == 0 && dibPixel(dib, s - 1, s - 1).a == 0, where);
        // With an even size the centre lies between pixels, so the two diagonal neighbours are
        // tested: (8, 8) and (7, 7) at size 16.
        QVERIFY2(dibPixel(dib, s / 2, s / 2).a == 0 && dibPixel(dib, s / 2 - 1, s / 2 - 1).a == 0, where + " hole");
        // A fifth of the way in from the top and left edges, on the middle lines: (8, 3) and (3,
        // 8) at size 16.
        QVERIFY2(dibPixel(dib, s / 2, s / 5).a == 255 && dibPixel(dib, s / 5, s / 2).a == 255, where + " surface");

        bool green = false, cyan = false, yellow = false, blackLowerRight = false, partial = false;
        int pink = 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const Rgba p = dibPixel(dib, x, y);
                // Transparent pixels still have a colour in the data, often black, which must not
                // count as a drawn one.
                if (p.a == 0)
                    continue;
                partial |= p.a != 255;
                green |= p.r == 0 && p.g == 255 && p.b == 0;
                cyan |= p.r == 0 && p.g == 255 && p.b == 255;
                yellow |= p.r == 255 && p.g == 255 && p.b == 0;
                blackLowerRight |= p.r == 0 && p.g == 0 && p.b == 0 && x > s / 2 && y > s / 2;
                // Counts reddish pixels with more blue than green: (255, 150, 200) counts, while a
                // yellow (255, 255, 0) does not.
                pink += p.r > 200 && p.r - p.g > 35 && p.b > p.g;
            }
        // The 4-bit images are held to exact palette colours; the 8-bit and 32-bit ones show a
        // pink ring instead, of which a few pixels are enough.
        if (want.bits == 4)
            QVERIFY2(green && cyan && yellow && blackLowerRight, where);
        else
            QVERIFY2(pink >= 4, where + " pink ring");
        // Works both ways: 32-bit images must have a half-transparent pixel somewhere. For the
        // others dibPixel yields only 0 or 255, so partial stays false.
        QVERIFY2(partial == (want.bits == 32), where + " edges");
    }
}

void TestWinRes::manifest()
{
    const Resource* m = find(m_res, RT_MANIFEST, num(1));
    QVERIFY(m);
    QCOMPARE(m->language, kNeutral);
    // The file must be embedded unchanged; the XML checks below therefore hold for the source file
    // too.
    QCOMPARE(m->data, readFile(QStringLiteral(RES_DIR "/Vantrel.manifest")));

    QXmlStreamReader xml(m->data);
    QStringList elements;
    QList<QXmlStreamAttributes> identities;
    // atEnd also becomes true on a parse error, so the loop ends on broken XML and hasError has to
    // be asked afterwards.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            QCOMPARE(xml.documentVersion(), QStringLiteral("1.0"));
            QCOMPARE(xml.documentEncoding(), QStringLiteral("UTF-8"));
            QVERIFY(xml.isStandaloneDocument());
            break;
        case QXmlStreamReader::StartElement:
            elements << xml.name().toString();
            // Collected in document order, which the comparison of elements then confirms: the
            // first is the program's own identity, the second that of the dependency.
            if (xml.name() == QLatin1String("assemblyIdentity"))
                identities << xml.attributes();
            QCOMPARE(xml.namespaceUri(), QStringLiteral("urn:schemas-microsoft-com:asm.v1"));
            if (xml.name() == QLatin1String("assembly"))
                QCOMPARE(xml.attributes().value("manifestVersion"), QStringLiteral("1.0"));
            break;
        default: break;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Nothing but the identity and the one dependency.
    QCOMPARE(elements,
             (QStringList{"assembly", "assemblyIdentity", "dependency", "dependentAssembly", "assemblyIdentity"}));
    // Guards the two index accesses that follow.
    QCOMPARE(identities.size(), 2);
    const QXmlStreamAttributes& own = identities[0];
    QCOMPARE(own.size(), 4);
    QCOMPARE(own.value("type"), QStringLiteral("win32"));
    QCOMPARE(own.value("version"), QStringLiteral("1.0.0.0"));
    QCOMPARE(own.value("processorArchitecture"), QStringLiteral("*"));
    QVERIFY(!own.value("name").isEmpty());
    const QXmlStreamAttributes& dep = identities[1];
    QCOMPARE(dep.size(), 6);
    QCOMPARE(dep.value("type"), QStringLiteral("win32"));
    QCOMPARE(dep.value("name"), QStringLiteral("Microsoft.Windows.Common-Controls"));
    QCOMPARE(dep.value("version"), QStringLiteral("6.0.0.0"));
    QCOMPARE(dep.value("processorArchitecture"), QStringLiteral("*"));
    QCOMPARE(dep.value("publicKeyToken"), QStringLiteral("6595b64144ccf1df"));
    QCOMPARE(dep.value("language"), QStringLiteral("*"));
}

// Checks the binary value of the root node, whose numbers are stored apart from the strings that
// versionStrings compares.
void TestWinRes::versionFixedPart()
{
    const Resource* v = find(m_res, RT_VERSION, num(1));
    QVERIFY(v);
    QCOMPARE(v->language, kGermanAustria);
    const VersionNode root = parseVersionNode(v->data, 0, true);
    QCOMPARE(root.key, QStringLiteral("VS_VERSION_INFO"));
    // Thirteen 32-bit numbers; with the size settled, the reads up to offset 48 stay inside the
    // value.
    QCOMPARE(root.value.size(), 52);
    struct Field {
        const char* name;
        int offset;
        quint32 value;
    };
    // Offsets count from the start of the root's value. The word at offset 4 is not compared.
    const Field fields[] = {
        {"signature", 0, 0xFEEF04BD},
        // The project's version, four numbers of 16 bits, as two words each.
        {"file version high", 8, kVersionHigh},
        {"file version low", 12, kVersionLow},
        {"product version high", 16, kVersionHigh},
        {"product version low", 20, kVersionLow},
        {"flag mask", 24, 0x3F},
        {"flags", 28, 0},
        {"operating system", 32, 0x4},  // 32-bit Windows
        {"file type", 36, 1},           // application
        {"subtype", 40, 0},
        {"date high", 44, 0},
        {"date low", 48, 0},
    };
    for (const Field& f : fields)
        QVERIFY2(u32(root.value, f.offset) == f.value,
                 qPrintable(QStringLiteral("%1: 0x%2").arg(f.name).arg(u32(root.value, f.offset), 0, 16)));
}

void TestWinRes::versionStrings()
{
    const VersionNode root = parseVersionNode(find(m_res, RT_VERSION, num(1))->data, 0, true);
    QCOMPARE(root.children.size(), 2);
    const VersionNode& strings = root.children[0];
    QCOMPARE(strings.key, QStringLiteral("StringFileInfo"));
    QCOMPARE(strings.children.size(), 1);
    const VersionNode& table = strings.children[0];
    // The key joins language and code page in hex: 0C07 and 04E4, which is 1252. The Translation
    // value at the end must name the same pair.
    QCOMPARE(table.key, QStringLiteral("0C0704E4"));

    // Compared as a list, so the order of the strings counts as well. FileVersion follows the
    // build's VERSION, while ProductVersion is a fixed text.
    const QList<QPair<QString, QString>> expected = {
        {"CompanyName", "Vantrel"},
        {"FileDescription", "Kopiert Files randomly mit max size in ein Verzeichnis"},
        {"FileVersion", VERSION},
        {"InternalName", "Vantrel"},
        {"LegalCopyright", ""},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Vantrel.exe"},
        {"ProductName", "Vantrel"},
        {"ProductVersion", "1.0.0.0"},
        {"Comments", ""},
    };
    QList<QPair<QString, QString>> got;
    for (const VersionNode& s : table.children) {
        // Type 1 means text, the case in which parseVersionNode takes two bytes per counted
        // character.
        QCOMPARE(s.type, quint16(1));
        got.append({s.key, utf16Value(s.value)});
    }
    QCOMPARE(got, expected);

    const VersionNode& vars = root.children[1];
    QCOMPARE(vars.key, QStringLiteral("VarFileInfo"));
    QCOMPARE(vars.children.size(), 1);
    const VersionNode& translation = vars.children[0];
    QCOMPARE(translation.key, QStringLiteral("Translation"));
    QCOMPARE(translation.type, quint16(0));
    QCOMPARE(translation.value.size(), 4);
    QCOMPARE(u16(translation.value, 0), kGermanAustria);
    QCOMPARE(u16(translation.value, 2), quint16(1252));
}

// A COFF object keeps no memory flags (a 16-bit relic); everything else,
// the languages included, must come through unchanged.
void TestWinRes::objectFileHoldsTheSameResources()
{
    // Takes the dump by value because replace works in place, and the members must keep their
    // text.
    const auto normalise = [](QByteArray dump) {
        for (const char* flag : {" MOVEABLE", " PURE", " DISCARDABLE"})
            dump.replace(flag, "");
        return dump;
    };
    // 0x0C07 splits into primary language 7 in the low ten bits and sublanguage 3 above them. Both
    // languages are looked for first, since two dumps that lacked them alike would still compare
    // equal.
    QVERIFY(m_objectDump.contains("LANGUAGE 7, 3"));
    QVERIFY(m_objectDump.contains("LANGUAGE 0, 0"));
    QCOMPARE(normalise(m_objectDump), normalise(m_resDump));
}

// No window system is needed: the icons are decoded from raw bytes, without QImage or QPixmap.
QTEST_GUILESS_MAIN(TestWinRes)
#include "tst_winres.moc"
